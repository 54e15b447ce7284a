/*
 * Checks and normalises the attachments of a chat message, then words them for labels and for the
 * stored message text. Sanitising is all or nothing for count, kind and size: one breach rejects
 * the whole list. Descriptive fields are repaired instead, by cutting, dropping or clamping. The
 * label functions compare kinds exactly, so they rely on the trimmed, lowercase kinds that
 * sanitising writes.
 */
#include "ai/text/chat_attachments.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "records/bilingual.hpp"
#include "records/text.hpp"

namespace kivoro {

namespace {

struct KindLimit {
    std::string_view kind;
    std::uint64_t max_bytes;
};

// In MiB: 8 for an image, 25 for a video, 10 for a file.
constexpr KindLimit kKindLimits[] = {
    {"image", 8'388'608},
    {"video", 26'214'400},
    {"file", 10'485'760},
};

// 32 MiB for the whole message. A 25 MiB video and an 8 MiB image each pass their own limit but
// fail together at 33 MiB.
constexpr std::uint64_t kMaxTotalBytes = 33'554'432;
constexpr std::size_t kMaxIdChars = 80;
constexpr std::size_t kMaxNameChars = 120;
constexpr std::size_t kMaxMimeChars = 120;
constexpr std::size_t kMaxExcerptChars = 6000;
constexpr std::string_view kPreviewPrefix = "data:image/";
// Counts the bytes of the data URL's text, not of the picture: in Base64, 12,000,000 characters
// hold about 9,000,000 bytes.
constexpr std::size_t kMaxPreviewBytes = 12'000'000;
constexpr double kMaxVideoSeconds = 60000.0;
constexpr std::uint32_t kMaxVideoSide = 8192;

// Points into the constant table, so the result stays valid; null means an unknown kind. The match
// is exact, so callers lowercase first.
const KindLimit* limit_of(std::string_view kind) {
    for (const KindLimit& limit : kKindLimits) {
        if (limit.kind == kind) return &limit;
    }
    return nullptr;
}

// Trims before cutting, so leading spaces do not use up the limit.
std::string cut(std::string_view text, std::size_t chars) {
    return take_chars(trim_unicode(text), chars);
}

// A blank excerpt becomes absent, so an excerpt that is present has text in it.
std::optional<std::string> cleaned_excerpt(const std::optional<std::string>& excerpt) {
    if (!excerpt) return std::nullopt;
    std::string trimmed = trim_unicode(*excerpt);
    if (trimmed.empty()) return std::nullopt;
    return take_chars(trimmed, kMaxExcerptChars);
}

std::optional<std::string> cleaned_preview(const std::optional<std::string>& preview) {
    if (!preview) return std::nullopt;
    std::string trimmed = trim_unicode(*preview);
    // An oversized preview is dropped and not cut, because a shortened data URL would no longer
    // hold the whole picture. The prefix is case-sensitive.
    if (!trimmed.starts_with(kPreviewPrefix) || trimmed.size() < kPreviewPrefix.size() ||
        trimmed.size() > kMaxPreviewBytes) {
        return std::nullopt;
    }
    return trimmed;
}

std::optional<double> cleaned_duration(std::optional<double> seconds) {
    if (!seconds) return std::nullopt;
    // Written as a negation because every comparison with NaN is false: `*seconds < 0.0` would let
    // NaN through to std::min. Negative values become 0 as well.
    if (!(*seconds >= 0.0)) return 0.0;  // NaN counts as 0
    // Infinity also ends up at the maximum.
    return std::min(*seconds, kMaxVideoSeconds);
}

std::optional<std::uint32_t> cleaned_side(std::optional<std::uint32_t> side) {
    if (!side) return std::nullopt;
    // Each side is clamped on its own: 10000 by 5000 becomes 8192 by 5000.
    return std::min(*side, kMaxVideoSide);
}

}  // namespace

// Expects a lowercase kind; anything other than "image" or "video" reads as "file". Only the image
// word differs between the languages.
std::string_view attachment_kind_word(std::string_view kind, bool english) {
    if (kind == "image") return english ? "image" : "gambar";
    if (kind == "video") return "video";
    return "file";
}

Result<std::vector<ChatAttachmentInput>> sanitize_chat_attachments(
    std::vector<ChatAttachmentInput> attachments) {
    // Comes first because the sum below relies on this bound.
    if (attachments.size() > kMaxChatAttachments) {
        return fail("too many attachments, maximum is " + std::to_string(kMaxChatAttachments));
    }
    std::uint64_t total = 0;
    std::vector<ChatAttachmentInput> cleaned;
    cleaned.reserve(attachments.size());
    for (ChatAttachmentInput& a : attachments) {
        // " Image " becomes "image". This form is used for the lookup and is also the one stored.
        const std::string kind = lowercase_full(trim_unicode(a.kind));
        const KindLimit* limit = limit_of(kind);
        if (limit == nullptr) return fail("invalid attachment kind");
        if (a.size_bytes == 0) return fail("attachment size cannot be zero");
        // The limit is inclusive: an image of exactly 8,388,608 bytes passes.
        if (a.size_bytes > limit->max_bytes) {
            return fail("attachment '" + a.name + "' exceeds size limit for " + kind);
        }
        total += a.size_bytes;  // each at most 25 MiB, at most four: no overflow
        if (total > kMaxTotalBytes) return fail("total attachment size exceeds limit");

        ChatAttachmentInput c;
        c.id = cut(a.id, kMaxIdChars);
        c.name = cut(a.name, kMaxNameChars);
        // Keeps labels readable: without it an unnamed image would be listed as "image:" with
        // nothing after the colon.
        if (c.name.empty()) c.name = "attachment";
        c.kind = kind;
        c.mime_type = cut(a.mime_type, kMaxMimeChars);
        c.size_bytes = a.size_bytes;
        c.text_excerpt = cleaned_excerpt(a.text_excerpt);
        c.preview_image_data_url = cleaned_preview(a.preview_image_data_url);
        c.video_duration_sec = cleaned_duration(a.video_duration_sec);
        c.video_width = cleaned_side(a.video_width);
        c.video_height = cleaned_side(a.video_height);
        cleaned.push_back(std::move(c));
    }
    return cleaned;
}

std::vector<std::string> attachment_kind_labels(const std::vector<ChatAttachmentInput>& attachments,
                                                std::string_view language) {
    const bool english = is_english(language);
    std::vector<std::string> labels;
    labels.reserve(attachments.size());
    for (const ChatAttachmentInput& a : attachments) {
        labels.push_back(std::string(attachment_kind_word(a.kind, english)) + ":" + a.name);
    }
    return labels;
}

// "Look" with an image a.png and a file b.txt gives, in English, "Look", a line break and
// "[attachments] image:a.png, file:b.txt". Without attachments only the trimmed message is stored.
std::string compose_user_storage_content(std::string_view message,
                                         const std::vector<ChatAttachmentInput>& attachments,
                                         const AppConfig& config) {
    std::string text = trim_unicode(message);
    if (attachments.empty()) return text;
    std::string line(BilingualText{.en = "[attachments] ", .id = "[lampiran] "}.text(
        is_english(config.language)));
    bool first = true;
    for (const std::string& label : attachment_kind_labels(attachments, config.language)) {
        if (!first) line += ", ";
        first = false;
        line += label;
    }
    // Attachments sent without text stand alone, with no leading line break.
    if (text.empty()) return line;
    return text + "\n" + line;
}

}  // namespace kivoro
