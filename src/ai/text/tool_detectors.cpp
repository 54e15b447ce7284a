#include "ai/text/tool_detectors.hpp"

#include <span>
#include <vector>

#include "ai/text/text_edit.hpp"
#include "records/text.hpp"

namespace kivoro {

namespace {

struct TriggerList {
    std::size_t min_chars;
    std::span<const std::string_view> triggers;
};

constexpr std::string_view kImageGenerationTriggers[] = {
    "buat gambar ",    "bikinin gambar ", "generate gambar ", "gambarin ",
    "buat ilustrasi ", "generate image ", "create image ",    "make image ",
};

constexpr std::string_view kImageSearchTriggers[] = {
    "cari gambar ",    "cariin gambar ", "carikan gambar ", "cari foto ",
    "cariin foto ",    "search image ",  "search images ",  "show me image ",
    "show me images ", "/image ",        "/img ",
};

constexpr std::string_view kWebSearchTriggers[] = {
    "/search ",        "/web ",
    "cari di web ",    "cari di internet ",
    "cariin di web ",  "cariin di internet ",
    "search web ",     "search internet ",
    "find on web ",    "find in web ",
    "berita terbaru ", "news terbaru ",
    "latest news ",    "harga terbaru ",
    "harga hari ini ", "price today ",
    "update terbaru ",
};

constexpr std::string_view kEbookTriggers[] = {
    "cariin ebook tentang ", "cariin ebook ",          "cari ebook tentang ",
    "cari ebook ",           "recommend ebook about ", "find ebook about ",
    "find ebook ",           "ebook tentang ",         "ebook about ",
};

// Taken out, in this order, by the book fallback (also inside longer words).
constexpr std::string_view kEbookFillers[] = {
    "cariin", "cari", "ebook", "e-book", "dong",    "please",
    "tolong", "ya",   "nih",   "about",  "tentang",
};

constexpr TriggerList kImageGeneration{3, kImageGenerationTriggers};
constexpr TriggerList kImageSearch{2, kImageSearchTriggers};
constexpr TriggerList kWebSearch{2, kWebSearchTriggers};
constexpr TriggerList kEbookSearch{2, kEbookTriggers};

// The rest after the first occurrence of the first trigger that leaves at least `min_chars`
// characters. The rest is cut from the trimmed message itself at the character where the
// trigger ends in the lower-cased copy, so it keeps the user's letter case.
std::optional<std::string> rest_after_trigger(std::string_view trimmed,
                                              const MappedLowercase& lower,
                                              const TriggerList& list) {
    for (std::string_view trigger : list.triggers) {
        const std::size_t at = lower.text.find(trigger);
        if (at == std::string::npos) continue;
        const std::size_t end = lower.source[at + trigger.size()];
        std::string rest = trim_unicode(trimmed.substr(std::min(end, trimmed.size())));
        if (char_count(rest) >= list.min_chars) return rest;
    }
    return std::nullopt;
}

std::optional<std::string> detect_with(std::string_view message, const TriggerList& list) {
    const std::string trimmed = trim_unicode(message);
    if (trimmed.empty()) return std::nullopt;
    return rest_after_trigger(trimmed, lowercase_mapped(trimmed), list);
}

}  // namespace

std::optional<std::string> detect_image_generation_prompt(std::string_view message) {
    return detect_with(message, kImageGeneration);
}

std::optional<std::string> detect_live_image_search_query(std::string_view message) {
    return detect_with(message, kImageSearch);
}

std::optional<std::string> detect_live_web_search_query(std::string_view message) {
    return detect_with(message, kWebSearch);
}

std::optional<std::string> detect_ebook_search_query(std::string_view message) {
    const std::string trimmed = trim_unicode(message);
    if (trimmed.empty()) return std::nullopt;
    const std::string lower = lowercase_full(trimmed);
    if (lower.find("ebook") == std::string::npos && lower.find("e-book") == std::string::npos) {
        return std::nullopt;
    }
    if (auto query = rest_after_trigger(trimmed, lowercase_mapped(trimmed), kEbookSearch)) {
        return query;
    }
    std::string rest = lower;
    for (std::string_view filler : kEbookFillers) rest = replace_all(rest, filler, " ");
    std::string joined;
    for (const std::string& word : split_white_space(rest)) {
        if (!joined.empty()) joined += ' ';
        joined += word;
    }
    if (char_count(joined) < 2) return std::nullopt;
    return joined;
}

}  // namespace kivoro
