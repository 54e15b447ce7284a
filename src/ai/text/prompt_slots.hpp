#pragma once

// The directive and time texts that fill the slots of the system prompt. All texts are static
// unless a value is filled in.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/local_time.hpp"

namespace kivoro {

std::string_view language_directive(bool english);

// "work", "heart", or the balanced directive for any other style; the same in both languages.
std::string_view personality_directive(std::string_view personality_style);

// "formal", "slang", or the everyday directive for any other style.
std::string_view communication_directive(std::string_view communication_style, bool english);

// The tone of the five robot voices, or the generic cute robot tone.
std::string_view voice_tone_hint(std::string_view voice_profile, bool english);

// The emotional-signal hint of a detected feeling, or the no-disclosure line without one.
std::string_view emotional_signal_line(std::optional<std::string_view> signal, bool english);

// The line for the user's attempt to lift the companion's mood ("sad", "angry", "worried", any
// other kind); without one, the no-attempt line naming the companion.
std::string mood_support_line(std::optional<std::string_view> intent,
                              std::string_view companion_name, bool english);

// "morning"/"afternoon"/"evening"/"night", or "pagi"/"siang"/"sore"/"malam"/"dini hari".
std::string_view part_of_day(int hour, bool english);

// The time personalisation rule with the part of day, the time and a later-time word.
std::string time_rule(LocalClockReading time, bool english);

// The number with a leading zero below 10 ("07").
std::string two_digits(int value);

// One "- {text}" line per memory, or "(none)".
std::string memory_lines(const std::vector<std::string>& memories);

}  // namespace kivoro
