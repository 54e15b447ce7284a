/*
 * Turns the outcomes of image generation, image search, web search and ebook lookup into a
 * ToolReply: text in the configured language, a mood, and a log line when the call failed. The
 * four functions that take a Result test for failure first and only then read the value; the
 * searches also answer an empty list with a line of its own. Hits are numbered and formatted into
 * one block of text, which goes into the fixed bilingual line as a single placeholder value. No
 * state is kept between calls.
 */
#include "ai/text/search_replies.hpp"

#include <algorithm>

#include "records/bilingual.hpp"
#include "records/text.hpp"

namespace kivoro {

namespace {

// {0} is the prompt and {1} the generated result. One value list fills whichever language is
// chosen, so both twins must give an index the same meaning.
constexpr BilingualLine kImageGenerated = {
    .en =
        "Done, I generated this image for \"{0}\":\n{1}\n\nYou can click the link. If you want, I "
        "can regenerate with another style.",
    .id =
        "Siap, aku sudah bikin gambar untuk \"{0}\":\n{1}\n\nLinknya bisa langsung kamu klik. "
        "Kalau mau, aku bisa regenerate dengan style lain.",
    .mood = "excited"};
// Failure lines carry no placeholders, because failure_reply passes no values to fill them.
constexpr BilingualLine kImageGenerationFailed = {
    .en =
        "Image generation failed right now. Check your OPENAI_API_KEY, model access, and internet "
        "connection.",
    .id =
        "Generate gambar gagal sekarang. Cek OPENAI_API_KEY, akses model, dan koneksi internet "
        "kamu.",
    .mood = "confused"};

constexpr BilingualLine kImagesFound = {
    .en =
        "Done, here are live image results for \"{0}\":\n{1}\n\nOpen any link, and I can refine "
        "style (cute, realistic, neon, minimal).",
    .id =
        "Siap, ini hasil gambar real-time untuk \"{0}\":\n{1}\n\nBuka link mana saja, nanti aku "
        "bisa refine stylenya (imut, realistis, neon, minimal).",
    .mood = "excited"};
constexpr BilingualLine kNoImages = {
    .en = "I could not find matching images right now. Try a more specific keyword.",
    .id = "Aku belum nemu gambar yang cocok sekarang. Coba kata kunci yang lebih spesifik.",
    .mood = "confused"};
constexpr BilingualLine kImageSearchFailed = {
    .en =
        "Image search is temporarily unavailable. Please check your internet connection and try "
        "again.",
    .id = "Pencarian gambar sedang bermasalah sementara. Cek internet kamu lalu coba lagi.",
    .mood = "confused"};

constexpr BilingualLine kWebFound = {
    .en =
        "Here are live web search results for \"{0}\":\n{1}\n\nIf you want, I can summarize and "
        "compare the top sources.",
    .id =
        "Ini hasil web search real-time untuk \"{0}\":\n{1}\n\nKalau mau, aku bisa ringkas dan "
        "bandingkan sumber terbaiknya.",
    .mood = "curious"};
constexpr BilingualLine kNoWebResults = {
    .en = "I could not get web results yet. Try another keyword or be more specific.",
    .id = "Aku belum dapat hasil web-nya. Coba kata kunci lain atau lebih spesifik.",
    .mood = "confused"};
constexpr BilingualLine kWebSearchFailed = {
    .en = "Web search is temporarily unavailable. Please check your internet connection and retry.",
    .id = "Web search sedang tidak tersedia sementara. Cek koneksi internet lalu coba lagi.",
    .mood = "confused"};

// Here {0} is the user's address and {1} the query, while kNoEbooks has them the other way round;
// the value lists in build_ebook_reference_reply follow each order.
constexpr BilingualLine kEbooksFound = {
    .en =
        "Sure {0}, I found ebook references for \"{1}\":\n\n{2}\n\nIf you want, I can narrow this "
        "list by level (beginner/intermediate/advanced).",
    .id =
        "Siap {0}, aku nemuin referensi ebook untuk \"{1}\":\n\n{2}\n\nKalau mau, aku bisa saring "
        "lagi berdasarkan level (pemula/menengah/lanjutan).",
    .mood = "focused"};
constexpr BilingualLine kNoEbooks = {
    .en =
        "I could not find a strong ebook match for \"{0}\" yet, {1}. Try a more specific topic or "
        "add author name.",
    .id =
        "Aku belum nemu hasil ebook yang kuat untuk \"{0}\", {1}. Coba topik lebih spesifik atau "
        "tambahkan nama penulis ya.",
    .mood = "confused"};
constexpr BilingualLine kEbookLookupFailed = {
    .en =
        "I could not fetch ebook references right now. Please check internet and try again in a "
        "moment.",
    .id =
        "Aku belum bisa ambil referensi ebook sekarang. Coba cek internet dulu lalu ulangi "
        "sebentar lagi.",
    .mood = "confused"};

// {5} follows the catalogue link with no separator, so the entry ends cleanly when there is no
// archive link; kEbookArchive brings its own " | ".
constexpr std::string_view kEbookEntry = "{0}. {1} — {2} ({3})\nOpen Library: {4}{5}";
constexpr std::string_view kEbookArchive = " | Archive: {0}";

// Puts the separator only between parts: "a" and "b" with "\n" give "a\nb", a single part comes
// back unchanged, and an empty list gives an empty string.
std::string join(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += separator;
        out += parts[i];
    }
    return out;
}

// Picks the language from the config and fills the placeholders by position, so the order of
// `values` must match the indexes in the line. The empty last member means there is no failure to
// log.
ToolReply line_reply(const BilingualLine& line, const AppConfig& config,
                     std::initializer_list<std::string_view> values = {}) {
    return {fill_placeholders(line.text(is_english(config.language)), values),
            std::string(line.mood), std::nullopt};
}

// The error detail goes only into failure_log; the user sees just the fixed line. The prefix is
// joined as it stands, so callers end it with ": ".
ToolReply failure_reply(const BilingualLine& line, const AppConfig& config,
                        std::string_view log_prefix, const std::string& error) {
    ToolReply reply = line_reply(line, config);
    reply.failure_log = std::string(log_prefix) + error;
    return reply;
}

}  // namespace

// `start` is the number of hits already shown, so numbering can carry on over pages: with start 5
// the first line is "6. ". It shifts only the numbers; reading still begins at hits[0], so the
// caller must pass the hits of that page.
std::vector<std::string> web_result_lines(const std::vector<LiveWebSearchResult>& hits,
                                          std::size_t max_count, std::size_t start) {
    std::vector<std::string> lines;
    const std::size_t count = std::min(max_count, hits.size());
    for (std::size_t i = 0; i < count; ++i) {
        const LiveWebSearchResult& hit = hits[i];
        std::string line = std::to_string(start + i + 1) + ". " + hit.title + " — " + hit.url;
        // The trimmed copy only decides whether there is anything to show; a snippet of mere
        // whitespace adds no line, and any other is appended untrimmed.
        if (!trim_unicode(hit.snippet).empty()) line += "\n   " + hit.snippet;
        lines.push_back(std::move(line));
    }
    return lines;
}

// Numbers from 1 and returns at most max_count entries, fewer when there are fewer hits. The
// source line appears only for a hit that has a source page.
std::vector<std::string> image_result_lines(const std::vector<LiveImageSearchResult>& hits,
                                            std::size_t max_count) {
    std::vector<std::string> lines;
    const std::size_t count = std::min(max_count, hits.size());
    for (std::size_t i = 0; i < count; ++i) {
        const LiveImageSearchResult& hit = hits[i];
        std::string line = std::to_string(i + 1) + ". " + hit.title + ": " + hit.image_url;
        if (hit.source_page) line += "\n   source: " + *hit.source_page;
        lines.push_back(std::move(line));
    }
    return lines;
}

// Lists every reference it is given, with no cap such as the image and web replies have, so the
// caller controls the length.
ToolReply build_ebook_reference_reply(const AppConfig& config, std::string_view query,
                                      const std::vector<EbookReference>& references) {
    const std::string address = user_address(config);
    if (references.empty()) return line_reply(kNoEbooks, config, {query, address});
    std::vector<std::string> entries;
    for (std::size_t i = 0; i < references.size(); ++i) {
        const EbookReference& ref = references[i];
        // These strings are named locals because the value list holds only string_views, which
        // need their text to outlive the fill_placeholders call.
        const std::string number = std::to_string(i + 1);
        // An unknown year shows as "(-)" in the entry.
        const std::string year =
            ref.first_publish_year ? std::to_string(*ref.first_publish_year) : "-";
        const std::string archive =
            ref.archive_url ? fill_placeholders(kEbookArchive, {*ref.archive_url}) : "";
        entries.push_back(fill_placeholders(
            kEbookEntry, {number, ref.title, ref.author, year, ref.catalogue_url, archive}));
    }
    return line_reply(kEbooksFound, config, {address, query, join(entries, "\n\n")});
}

// An outcome that is ok goes into the reply as it is, with no check for an empty string.
ToolReply generated_image_reply(const Result<std::string>& outcome, const AppConfig& config,
                                std::string_view prompt) {
    if (!outcome.ok()) {
        return failure_reply(kImageGenerationFailed, config,
                             "image generation failed: ", outcome.error());
    }
    return line_reply(kImageGenerated, config, {prompt, outcome.value()});
}

ToolReply image_search_reply(const Result<std::vector<LiveImageSearchResult>>& outcome,
                             const AppConfig& config, std::string_view query) {
    if (!outcome.ok()) {
        return failure_reply(kImageSearchFailed, config,
                             "live image search failed: ", outcome.error());
    }
    // No hits is not a failure: the reply asks for a better keyword and leaves failure_log empty.
    if (outcome.value().empty()) return line_reply(kNoImages, config);
    // Shows at most four images. The joined temporary lives until the end of this full expression,
    // so the view of it stays valid while the line is filled.
    return line_reply(kImagesFound, config,
                      {query, join(image_result_lines(outcome.value(), 4), "\n")});
}

ToolReply web_search_reply(const Result<std::vector<LiveWebSearchResult>>& outcome,
                           const AppConfig& config, std::string_view query) {
    if (!outcome.ok()) {
        return failure_reply(kWebSearchFailed, config, "live web search failed: ", outcome.error());
    }
    if (outcome.value().empty()) return line_reply(kNoWebResults, config);
    // Shows at most five hits, numbered from 1 because start is 0.
    return line_reply(kWebFound, config,
                      {query, join(web_result_lines(outcome.value(), 5, 0), "\n")});
}

ToolReply ebook_reply(const Result<std::vector<EbookReference>>& outcome, const AppConfig& config,
                      std::string_view query) {
    if (!outcome.ok()) {
        return failure_reply(kEbookLookupFailed, config, "ebook lookup failed: ", outcome.error());
    }
    // An empty list is handled in the callee, which needs the query for its no-match line too.
    return build_ebook_reference_reply(config, query, outcome.value());
}

}  // namespace kivoro
