/*
 * Checks two steps applied to user input before it is used: picking a search or image request out
 * of a message, and validating attachments. The detectors share one signature, so a single table
 * drives them all and an empty optional means that the message holds no usable request.
 * Attachments pass through sanitize_chat_attachments, which either rejects the whole list with one
 * error text or returns cleaned copies in the order given.
 */
#include "ai/text/tool_detectors.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ai/text/chat_attachments.hpp"

namespace kivoro {
namespace {

using Detector = std::optional<std::string> (*)(std::string_view);

// The detector is stored as a function pointer, so rows for different detectors can share one
// loop.
struct DetectorCase {
    Detector detect;
    const char* message;
    std::optional<std::string> expected;
};

// What counts is the text after the trigger. A trigger may sit inside a longer word, as "search
// web" does in "research web", and the remainder keeps the user's capitals although matching
// ignores case. "ab" is long enough for an image search but too short for image generation.
TEST(ToolDetectors, TriggersMinimumLengthsAndTheUsersCase) {
    const DetectorCase cases[] = {
        {detect_live_image_search_query, "Tolong cari gambar kucing lucu", "kucing lucu"},
        {detect_image_generation_prompt, "cari gambar lalu buat gambar naga biru", "naga biru"},
        {detect_image_generation_prompt, "buat gambar ab", std::nullopt},  // minimum 3
        {detect_live_image_search_query, "cari gambar ab", "ab"},          // minimum 2
        {detect_live_web_search_query, "tell me /search", std::nullopt},   // no space after it
        {detect_live_web_search_query, "/search    x", std::nullopt},      // one character
        {detect_live_web_search_query, "research web Rust Async", "Rust Async"},
        {detect_live_web_search_query, "BERITA TERBARU Jakarta", "Jakarta"},
        // The rest is cut by character, not by a byte offset of the lower-cased copy.
        {detect_live_web_search_query, "İİİ /search Kota Tua", "Kota Tua"},
        {detect_ebook_search_query, "tolong cariin e-book sejarah dong", "sejarah"},
        {detect_ebook_search_query, "Find ebook about Machine Learning", "Machine Learning"},
        {detect_ebook_search_query, "ebook saya", "sa"},  // "ya" goes even inside "saya"
        {detect_ebook_search_query, "cari buku sejarah", std::nullopt},
    };
    for (const DetectorCase& c : cases) {
        EXPECT_EQ(c.detect(c.message), c.expected) << c.message;
    }
}

// The id and MIME type are fixed fillers, so a case differs just in name, kind and size.
ChatAttachmentInput attachment(std::string name, std::string kind, std::uint64_t size) {
    ChatAttachmentInput a;
    a.id = "id";
    a.name = std::move(name);
    a.kind = std::move(kind);
    a.mime_type = "x/y";
    a.size_bytes = size;
    return a;
}

// Kind is checked before size: "audio" with 0 bytes reports the kind, while " IMAGE " is accepted
// after trimming and lower-casing and then fails on its size. Limits are inclusive, so an image of
// exactly 8 MiB passes and one byte more fails. The total of 20 + 8 + 4 = 32 MiB passes, and 33
// MiB is rejected although each item is within its own limit.
TEST(ChatAttachments, LimitsAndTheirTexts) {
    constexpr std::uint64_t MiB = 1'048'576;
    struct Case {
        std::vector<ChatAttachmentInput> list;
        const char* error;  // "" when accepted
    };
    const Case cases[] = {
        {std::vector<ChatAttachmentInput>(5, attachment("a", "file", 1)),
         "too many attachments, maximum is 4"},
        {std::vector<ChatAttachmentInput>(4, attachment("a", "file", 1)), ""},
        {{attachment("a", "audio", 0)}, "invalid attachment kind"},
        {{attachment("a", " IMAGE ", 0)}, "attachment size cannot be zero"},
        {{attachment("a", "image", 8 * MiB)}, ""},
        {{attachment(" a.png ", "image", 8 * MiB + 1)},
         "attachment ' a.png ' exceeds size limit for image"},
        {{attachment("v", "video", 20 * MiB), attachment("i", "image", 8 * MiB),
          attachment("f", "file", 5 * MiB)},
         "total attachment size exceeds limit"},
        {{attachment("v", "video", 20 * MiB), attachment("i", "image", 8 * MiB),
          attachment("f", "file", 4 * MiB)},
         ""},
    };
    for (const Case& c : cases) {
        auto cleaned = sanitize_chat_attachments(c.list);
        if (*c.error == '\0') {
            EXPECT_TRUE(cleaned.ok()) << cleaned.error();
        } else {
            // Asserted because error() is read next and is meaningful only for a failed result.
            ASSERT_FALSE(cleaned.ok());
            EXPECT_EQ(cleaned.error(), c.error);
        }
    }
}

// Values out of range are clamped instead of rejected, while unusable optional text is dropped.
// The first attachment covers fallbacks and upper limits, the second covers truncation and the
// lower limit.
TEST(ChatAttachments, FieldsAreCleaned) {
    ChatAttachmentInput a = attachment("   ", " Video ", 10);
    a.text_excerpt = " \n ";
    // The scheme is in capitals, so the preview is dropped; the other attachment's lower-case one
    // is kept after trimming.
    a.preview_image_data_url = "DATA:image/png;base64,AA";
    a.video_duration_sec = 90000.0;
    a.video_width = 10000;
    ChatAttachmentInput b = attachment(std::string(200, 'n'), "image", 10);
    // The duration is cleaned even on an image: the negative value becomes 0 and the field stays
    // set.
    b.video_duration_sec = -3.0;
    b.preview_image_data_url = " data:image/png;base64,AA ";
    auto cleaned = sanitize_chat_attachments({a, b});
    ASSERT_TRUE(cleaned.ok()) << cleaned.error();
    EXPECT_EQ((*cleaned)[0].name, "attachment");
    EXPECT_EQ((*cleaned)[0].kind, "video");
    EXPECT_FALSE((*cleaned)[0].text_excerpt.has_value());
    EXPECT_FALSE((*cleaned)[0].preview_image_data_url.has_value());
    EXPECT_EQ((*cleaned)[0].video_duration_sec, 60000.0);
    EXPECT_EQ((*cleaned)[0].video_width, 8192u);
    EXPECT_EQ((*cleaned)[1].name, std::string(120, 'n'));
    EXPECT_EQ((*cleaned)[1].video_duration_sec, 0.0);
    EXPECT_EQ((*cleaned)[1].preview_image_data_url, "data:image/png;base64,AA");
}

}  // namespace
}  // namespace kivoro
