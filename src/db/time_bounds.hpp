#pragma once

// Ends and stamps of the profile held near the present. An activity end or a cool-down end
// further ahead of now than the longest its activity or cool-down lasts is moved back to now
// plus that length, and the stamps the remark spacing counts from are never ahead of now: a
// clock that once ran ahead never locks the pet. Times that lie in the past, times within
// their bound and unreadable texts are kept as they are.

#include <chrono>
#include <string>
#include <string_view>

#include "records/clock.hpp"
#include "records/records.hpp"

namespace kivoro {

// The text of a time at most `longest` ahead of now: unchanged when it is unreadable or within
// that bound, else now + longest.
std::string bounded_time(const std::string& text, TimePoint now, std::chrono::seconds longest);

// The longest the activity lasts; an unknown activity word gets the longest of them all.
std::chrono::seconds longest_activity(std::string_view activity);

// Holds activity_until, both cool-down ends, last_nudge_at and last_wellness_nudge_at to their
// bounds as of `now`.
void bound_profile_times(BexoProfile& profile, TimePoint now);

}  // namespace kivoro
