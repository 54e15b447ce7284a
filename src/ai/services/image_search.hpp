#pragma once

// Picture search through the Wikimedia Commons API.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "ai/services/search_records.hpp"
#include "records/result.hpp"

namespace kivoro {

inline constexpr std::size_t kImageSearchMaxHits = 5;

// Image files among the first 10 search pages, in the order of their page keys; at most 5,
// no file twice. A blank query, or a reply without pages, gives no hits. Failures:
// "wikimedia status {status}", the client's text, or the JSON reader's text.
Result<std::vector<LiveImageSearchResult>, std::string> live_image_search(std::string_view query);

}  // namespace kivoro
