#pragma once

// Which chat tool a message asks for: image generation, picture search, web search or book
// search. Each gives the prompt or query (in the user's own letter case), or nothing.

#include <optional>
#include <string>
#include <string_view>

namespace kivoro {

std::optional<std::string> detect_image_generation_prompt(std::string_view message);
std::optional<std::string> detect_live_image_search_query(std::string_view message);
std::optional<std::string> detect_live_web_search_query(std::string_view message);
// Only for messages that mention "ebook" or "e-book"; without a trigger, the message with its
// filler words taken out (lower case).
std::optional<std::string> detect_ebook_search_query(std::string_view message);

}  // namespace kivoro
