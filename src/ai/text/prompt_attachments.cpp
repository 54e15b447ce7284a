/*
 * Describes attachments to the model as plain text in two forms. The prompt summary gives the
 * message, a count and a detail line per attachment, with optional fields added only where
 * present; the turn text gives a shorter list framed by the user's words. Both pick their language
 * from the same setting and trim the message first. Neither includes the preview image data
 * itself.
 */
#include "ai/text/prompt_attachments.hpp"

#include <charconv>
#include <system_error>

#include "ai/text/chat_attachments.hpp"
#include "records/bilingual.hpp"
#include "records/text.hpp"

namespace kivoro {

namespace {

// Limits the share of a text excerpt that goes into the summary, so a long file cannot fill the
// system prompt.
constexpr std::size_t kExcerptPreviewChars = 180;

constexpr BilingualText kNoAttachments = {.en = "No attachments in latest message.",
                                          .id = "Tidak ada lampiran di pesan terakhir."};
constexpr BilingualText kUserMessageLine = {.en = "User message: {0}", .id = "Pesan user: {0}"};
constexpr BilingualText kCountLine = {.en = "Attachment count: {0}", .id = "Jumlah lampiran: {0}"};
// Slot 0 is the message and slot 1 the list, whereas the frame for attachments alone has the list
// in slot 0.
constexpr BilingualText kNotesWithMessage = {
    .en = "{0}\n\nPlease use these attachments as context:\n{1}",
    .id = "{0}\n\nTolong gunakan lampiran ini sebagai konteks:\n{1}"};
constexpr BilingualText kNotesAlone = {
    .en = "Please analyze the attachments I uploaded.\nAttachment list:\n{0}",
    .id = "Tolong analisa lampiran yang aku kirim.\nDaftar lampiran:\n{0}"};

// Fixed notation with one decimal, independent of the process locale.
std::string one_decimal(double value) {
    // to_chars writes no terminator, so the string is built from the buffer up to result.ptr.
    // 12.34 gives "12.3"; a value too large for the buffer in fixed notation gives "0.0".
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1);
    if (result.ec != std::errc()) return "0.0";
    return std::string(buffer, result.ptr);
}

std::string summary_line(const ChatAttachmentInput& attachment, bool english) {
    std::string line =
        fill_placeholders("- {0} | name={1} | mime={2} | size={3} bytes",
                          {attachment_kind_word(attachment.kind, english), attachment.name,
                           attachment.mime_type, std::to_string(attachment.size_bytes)});
    // Tests whether a duration is present, not its value, so a duration of zero is still written.
    if (attachment.video_duration_sec) {
        line +=
            fill_placeholders(" | duration={0}s", {one_decimal(*attachment.video_duration_sec)});
    }
    // A resolution needs both sides; with one of them missing the field is left out.
    if (attachment.video_width && attachment.video_height) {
        line += fill_placeholders(
            " | resolution={0}x{1}",
            {std::to_string(*attachment.video_width), std::to_string(*attachment.video_height)});
    }
    // Only the fact is noted, because the data URL would put the encoded image into the prompt
    // text.
    if (attachment.preview_image_data_url) line += " | has_preview_image=true";
    if (attachment.text_excerpt) {
        line += fill_placeholders(" | excerpt_preview={0}",
                                  {take_chars(*attachment.text_excerpt, kExcerptPreviewChars)});
    }
    return line;
}

}  // namespace

std::string attachment_summary_for_prompt(const std::vector<ChatAttachmentInput>& attachments,
                                          std::string_view language, std::string_view message) {
    const bool english = is_english(language);
    // This returns before the message line is built, so without attachments the block does not
    // quote the user.
    if (attachments.empty()) return std::string(kNoAttachments.text(english));

    std::string out = fill_placeholders(kUserMessageLine.text(english), {trim_unicode(message)});
    out += '\n';
    out += fill_placeholders(kCountLine.text(english), {std::to_string(attachments.size())});
    for (const ChatAttachmentInput& attachment : attachments) {
        // The break comes before each detail line, so the block ends without one.
        out += '\n';
        out += summary_line(attachment, english);
    }
    return out;
}

std::string user_text_with_attachment_notes(std::string_view message,
                                            const std::vector<ChatAttachmentInput>& attachments,
                                            std::string_view language) {
    std::string trimmed = trim_unicode(message);
    if (attachments.empty()) return trimmed;

    const bool english = is_english(language);
    std::string notes;
    for (const ChatAttachmentInput& attachment : attachments) {
        // Each note starts with "- ", so `notes` is empty only before the first one and no break
        // leads the list.
        if (!notes.empty()) notes += '\n';
        notes +=
            fill_placeholders("- {0}: {1} ({2})", {attachment_kind_word(attachment.kind, english),
                                                   attachment.name, attachment.mime_type});
    }
    // A message of nothing but white space counts as absent here, and the frame asks for an
    // analysis in the user's place.
    if (trimmed.empty()) return fill_placeholders(kNotesAlone.text(english), {notes});
    return fill_placeholders(kNotesWithMessage.text(english), {trimmed, notes});
}

}  // namespace kivoro
