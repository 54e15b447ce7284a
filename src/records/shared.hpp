#pragma once

// Small shared functions of the records module. None of them fails.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "records/clock.hpp"

namespace kivoro {

// The current time (clock_now) as RFC 3339 UTC text with "+00:00" and a 0/3/6/9-digit fraction.
std::string now_iso();
std::string format_iso(TimePoint at);

// Age in UTC calendar days of an RFC 3339 time, the first day counting as 1; an unreadable
// time counts as the present.
std::uint32_t days_since(std::string_view time_text);

// RFC 3339 date-time with any offset ("Z" or numeric), fraction optional.
std::optional<TimePoint> parse_iso(std::string_view time_text);

std::string normalize_language(std::string_view value);
std::string normalize_voice_profile(std::string_view value);
std::string normalize_personality_style(std::string_view value);
std::string normalize_communication_style(std::string_view value);

}  // namespace kivoro
