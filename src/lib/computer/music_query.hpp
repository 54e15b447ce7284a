#pragma once

// Music search queries from chat requests: request words, play phrases, fillers and trailing
// phrases stripped (English and Indonesian), artist put before title.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "lib/computer/phrase_text.hpp"

namespace kivoro {

// The search query of a request, possibly empty.
std::string normalize_spotify_query(std::string_view text);

// The text without quotes, filler words and trailing phrases.
std::string trim_spotify_filler(std::string_view text);

// The parts before and after the earliest of the phrases (equal positions: the earlier phrase in
// the list), both trimmed; nothing when none occurs.
std::optional<std::pair<std::string, std::string>> split_on_first_phrase(
    const LoweredText& text, std::span<const std::string_view> phrases);

}  // namespace kivoro
