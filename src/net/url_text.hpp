#pragma once

// Address texts: form encoding of query pairs and the query-free forms used in error texts.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kivoro {

// application/x-www-form-urlencoded: letters, digits and "*-._" stay, a space becomes "+",
// every other byte becomes "%XX" (upper-case hex).
std::string form_urlencode(std::string_view text);

// "k1=v1&k2=v2" with both sides form-encoded; empty for no pairs.
std::string form_urlencode_pairs(const std::vector<std::pair<std::string, std::string>>& pairs);

// The address without its query and fragment ("https://h/p?key=x#f" -> "https://h/p").
std::string url_without_query(std::string_view url);

// The text with the query and fragment removed from every http(s) address in it, so that a
// key sent as a query parameter never reaches a log or a message.
std::string redact_url_queries(std::string_view text);

}  // namespace kivoro
