#pragma once

// A short phrase for the present local time ("this morning", "at 9:05 right now", ...), one of
// three chosen by the seed.

#include <string>
#include <string_view>

#include "records/local_time.hpp"

namespace kivoro {

// "this {part}", "at {h}:{mm} right now" or "in this {part}" with the part of the day
// ("morning" 4-10, "afternoon" 11-16, "evening" 17-20, "night" otherwise).
std::string now_phrase_en(std::string_view seed);
std::string now_phrase_en(std::string_view seed, LocalClockReading at);

// "{part} ini", "jam {h}.{mm} ini" or "di {part} ini" ("pagi" 4-10, "siang" 11-14, "sore" 15-17,
// "malam" 18-22, "dini hari" otherwise).
std::string now_phrase_id(std::string_view seed);
std::string now_phrase_id(std::string_view seed, LocalClockReading at);

// The minute with two digits.
std::string two_digit_minute(int minute);

}  // namespace kivoro
