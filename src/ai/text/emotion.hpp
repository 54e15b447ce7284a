#pragma once

// The shared mood vocabulary and the mood the pet takes from its needs.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kivoro {

// The 17 mood words the core stores and the web user interface animates.
inline constexpr std::array<std::string_view, 17> kMoodWords = {
    "idle",     "listening", "thinking",  "speaking", "angry", "happy",
    "confused", "sleepy",    "excited",   "sad",      "calm",  "curious",
    "playful",  "focused",   "surprised", "worried",  "proud"};

// The word trimmed and lower-cased when it is a mood word, else "idle".
std::string normalize_emotion(std::string_view word);

// Mood from the food reserve (`hunger`, 100 = full) and `energy`: "angry" below a reserve of 5,
// or below 11 with energy under 21; "worried" below 13; "sad" below 21; otherwise "curious" with
// energy of at least 31, else "calm".
std::string_view needs_mood(std::uint32_t hunger, std::uint32_t energy);

}  // namespace kivoro
