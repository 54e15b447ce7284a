/*
 * Covers the two ways attachments are put into words for a prompt: a detailed summary with one
 * line per attachment, and the user's own text followed by a short list of notes. Both trim the
 * message, choose their wording by language and share the kind labels, but only the summary
 * carries sizes, media details and excerpts. Expected texts are compared whole, so separators and
 * the missing final newline are part of the contract.
 */
#include "ai/text/prompt_attachments.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kivoro {
namespace {

// Sets the four values that a summary line prints in any case; the optional details stay unset
// until a test fills them in.
ChatAttachmentInput attachment(std::string kind, std::string name, std::string mime,
                               std::uint64_t size) {
    ChatAttachmentInput a;
    a.kind = std::move(kind);
    a.name = std::move(name);
    a.mime_type = std::move(mime);
    a.size_bytes = size;
    return a;
}

TEST(AttachmentSummary, NoAttachmentsInEitherLanguage) {
    // With an empty list the fixed sentence replaces the whole summary, and the message "hi" is
    // not repeated in it.
    EXPECT_EQ(attachment_summary_for_prompt({}, "en", "hi"), "No attachments in latest message.");
    EXPECT_EQ(attachment_summary_for_prompt({}, "id", "hi"),
              "Tidak ada lampiran di pesan terakhir.");
}

TEST(AttachmentSummary, OneLinePerAttachmentWithOnlyThePresentDetails) {
    // Has the full set of video details. The duration is printed with one decimal, so 12.34
    // becomes 12.3s, and the preview image shows up only as a flag, which keeps its data URL out
    // of the prompt.
    ChatAttachmentInput clip = attachment("video", "clip.mp4", "video/mp4", 1000);
    clip.video_duration_sec = 12.34;
    clip.video_width = 1920;
    clip.video_height = 1080;
    clip.preview_image_data_url = "data:image/jpeg;base64,AA";
    ChatAttachmentInput half_sized = attachment("video", "w.mov", "video/quicktime", 5);
    // Width without height must print no resolution at all, not a half-filled one.
    half_sized.video_width = 640;
    half_sized.video_duration_sec = 3.0;
    ChatAttachmentInput notes = attachment("file", "notes.txt", "text/plain", 42);
    notes.text_excerpt = "line one";
    const std::vector<ChatAttachmentInput> all = {attachment("image", "cat.png", "image/png", 2048),
                                                  clip, half_sized, notes,
                                                  attachment("audio", "a.mp3", "audio/mpeg", 7)};

    // The audio attachment is listed as "file": a kind without a label of its own falls back to
    // that word, though its mime type stays visible.
    EXPECT_EQ(attachment_summary_for_prompt(all, "en", "  look at these \n"),
              "User message: look at these\n"
              "Attachment count: 5\n"
              "- image | name=cat.png | mime=image/png | size=2048 bytes\n"
              "- video | name=clip.mp4 | mime=video/mp4 | size=1000 bytes | duration=12.3s | "
              "resolution=1920x1080 | has_preview_image=true\n"
              "- video | name=w.mov | mime=video/quicktime | size=5 bytes | duration=3.0s\n"
              "- file | name=notes.txt | mime=text/plain | size=42 bytes | excerpt_preview=line "
              "one\n"
              "- file | name=a.mp3 | mime=audio/mpeg | size=7 bytes");
    // An empty message still keeps its line, including the blank after the colon.
    EXPECT_EQ(attachment_summary_for_prompt({all[0]}, "id", ""),
              "Pesan user: \n"
              "Jumlah lampiran: 1\n"
              "- gambar | name=cat.png | mime=image/png | size=2048 bytes");
}

TEST(AttachmentSummary, ExcerptPreviewIsCutByCharacters) {
    std::string excerpt;
    for (int i = 0; i < 500; ++i) excerpt += "é";  // two bytes each
    ChatAttachmentInput doc = attachment("file", "d.txt", "text/plain", 1);
    doc.text_excerpt = excerpt;
    const std::string summary = attachment_summary_for_prompt({doc}, "en", "x");
    const std::string marker = "excerpt_preview=";
    // Reading to the end of the summary works because there is one attachment and the excerpt is
    // the last detail on its line.
    const std::string preview = summary.substr(summary.find(marker) + marker.size());
    std::string expected;
    // 180 letters are 360 bytes. A cut at 180 bytes would leave only 90 of them.
    for (int i = 0; i < 180; ++i) expected += "é";
    EXPECT_EQ(preview, expected);
}

TEST(AttachmentNotes, MessageAloneWithoutAttachments) {
    EXPECT_EQ(user_text_with_attachment_notes("  hello  ", {}, "en"), "hello");
    EXPECT_EQ(user_text_with_attachment_notes("   ", {}, "id"), "");
}

TEST(AttachmentNotes, NoteListInsideTheLanguageFrame) {
    ChatAttachmentInput excerpted = attachment("file", "r.pdf", "application/pdf", 9);
    // Present only to show that the notes leave it out; the summary would print it.
    excerpted.text_excerpt = "never listed";
    const std::vector<ChatAttachmentInput> two = {attachment("image", "cat.png", "image/png", 1),
                                                  excerpted};
    EXPECT_EQ(user_text_with_attachment_notes(" what is this? ", two, "en"),
              "what is this?\n\nPlease use these attachments as context:\n"
              "- image: cat.png (image/png)\n- file: r.pdf (application/pdf)");
    // A message of blanks counts as none, so a request to analyse the files takes its place and
    // the list gets a different heading.
    EXPECT_EQ(user_text_with_attachment_notes("   ", two, "en"),
              "Please analyze the attachments I uploaded.\nAttachment list:\n"
              "- image: cat.png (image/png)\n- file: r.pdf (application/pdf)");
    EXPECT_EQ(user_text_with_attachment_notes("ini apa?", two, "id"),
              "ini apa?\n\nTolong gunakan lampiran ini sebagai konteks:\n"
              "- gambar: cat.png (image/png)\n- file: r.pdf (application/pdf)");
    EXPECT_EQ(user_text_with_attachment_notes("", {attachment("video", "v", "video/mp4", 1)}, "id"),
              "Tolong analisa lampiran yang aku kirim.\nDaftar lampiran:\n- video: v (video/mp4)");
}

}  // namespace
}  // namespace kivoro
