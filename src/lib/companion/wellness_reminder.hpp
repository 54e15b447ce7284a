#pragma once

// The reminder to take a break after two hours of use, at most every 75 minutes, and only in
// the first two minutes of each five-minute step of the local clock.

#include <optional>
#include <string>
#include <vector>

#include "lib/companion/proactive_candidate.hpp"
#include "records/records.hpp"

namespace kivoro {

// A fresh reminder for the present (clock_now(), local time of the system zone), or none when
// the pet is busy, the session is shorter than 120 minutes, the last reminder is less than 75
// minutes old, or the local minute is not 0 or 1 of its five-minute step. The recent lines are
// the pet's turns, newest first.
std::optional<ProactiveCandidate> select_wellness_break_line(
    const AppConfig& config, const BexoProfile& profile,
    const std::vector<std::string>& recent_assistant_lines);

}  // namespace kivoro
