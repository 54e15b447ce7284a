#pragma once

// The pet's replies to the four chat tools (image generation, picture, web and book search):
// the outcome of the tool, in the configured language, with its mood.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ai/services/search_records.hpp"
#include "records/records.hpp"
#include "records/result.hpp"

namespace kivoro {

struct ToolReply {
    std::string reply;
    std::string mood;
    // For a failed tool: the warn line to log ("live web search failed: ...").
    std::optional<std::string> failure_log;

    bool operator==(const ToolReply&) const = default;
};

// "{n}. {title} — {url}", plus "\n   {snippet}" when the snippet is not blank; the first
// `max_count` hits numbered from `start` + 1.
std::vector<std::string> web_result_lines(const std::vector<LiveWebSearchResult>& hits,
                                          std::size_t max_count, std::size_t start);

// "{n}. {title}: {image}", plus "\n   source: {page}" when known; the first `max_count` hits
// numbered from 1.
std::vector<std::string> image_result_lines(const std::vector<LiveImageSearchResult>& hits,
                                            std::size_t max_count);

// The numbered book list, or the no-match text for an empty list.
ToolReply build_ebook_reference_reply(const AppConfig& config, std::string_view query,
                                      const std::vector<EbookReference>& references);

// One reply per tool outcome; `text` is the prompt or query as detected.
ToolReply generated_image_reply(const Result<std::string>& outcome, const AppConfig& config,
                                std::string_view prompt);
ToolReply image_search_reply(const Result<std::vector<LiveImageSearchResult>>& outcome,
                             const AppConfig& config, std::string_view query);
ToolReply web_search_reply(const Result<std::vector<LiveWebSearchResult>>& outcome,
                           const AppConfig& config, std::string_view query);
ToolReply ebook_reply(const Result<std::vector<EbookReference>>& outcome, const AppConfig& config,
                      std::string_view query);

}  // namespace kivoro
