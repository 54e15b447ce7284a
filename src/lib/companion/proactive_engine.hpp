#pragma once

// The web UI's poll for an unprompted remark: the wake greeting, a milestone celebration, a
// wellness reminder or a catalogue remark, each stored as the pet's turn and marked on the
// profile so the next one waits.

#include <cstdint>
#include <optional>
#include <string>

#include "lib/app/app_state.hpp"
#include "records/records.hpp"
#include "records/result.hpp"

namespace kivoro {

inline constexpr std::int64_t kRemarkCooldownMinutes = 2;

// Refreshes the pet and, under one database lock, stays quiet (event null, the refreshed
// profile) before onboarding, while the pet is busy or asleep (except for the greeting after a
// forced sleep) and within two minutes of the last remark; otherwise it always speaks. The
// store steps are not one transaction: a stored line stays when a later mark fails.
Result<ProactiveEventPayload, std::string> generate_proactive_event(
    AppState& state, const std::optional<std::string>& language_override);

}  // namespace kivoro
