#pragma once

// Web search through the DuckDuckGo instant-answer API.

#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "ai/services/search_records.hpp"
#include "records/result.hpp"

namespace kivoro {

inline constexpr std::size_t kWebSearchMaxHits = 6;

// The abstract hit first, then related topics; at most 6 hits, no address twice. A blank
// query gives no hits and sends nothing. Failures: "duckduckgo status {status}", the client's
// text, or the JSON reader's text.
Result<std::vector<LiveWebSearchResult>, std::string> live_web_search(std::string_view query);

// Adds hits from a "RelatedTopics" array while `results` holds fewer than `limit`: nested
// "Topics" arrays are descended into; an entry needs non-blank "FirstURL" and "Text", an
// address not yet in `seen`; its text splits at the first " - " into title and snippet.
void collect_duckduckgo_related_topics(const nlohmann::json& items, std::set<std::string>& seen,
                                       std::vector<LiveWebSearchResult>& results,
                                       std::size_t limit);

}  // namespace kivoro
