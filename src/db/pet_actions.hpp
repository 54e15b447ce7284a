#pragma once

// The care actions (feed, rest, play) with their refusals, cool-downs and the hourly play
// window. The caller holds the database lock; database errors come back unchanged.

#include <cstdint>
#include <string>
#include <string_view>

#include "db/sqlite.hpp"
#include "records/clock.hpp"
#include "records/records.hpp"

namespace kivoro {

inline constexpr std::string_view kOutcomeStartedFeed = "started_feed";
inline constexpr std::string_view kOutcomeStartedRest = "started_rest";
inline constexpr std::string_view kOutcomePlayOk = "play_ok";
inline constexpr std::string_view kOutcomeRejectBusy = "reject_busy";
inline constexpr std::string_view kOutcomeRejectForcedSleep = "reject_forced_sleep";
inline constexpr std::string_view kOutcomeRejectFeedCooldown = "reject_feed_cooldown";
inline constexpr std::string_view kOutcomeRejectNotHungry = "reject_not_hungry";
inline constexpr std::string_view kOutcomeRejectRestCooldown = "reject_rest_cooldown";
inline constexpr std::string_view kOutcomeRejectTooEnergetic = "reject_too_energetic";
inline constexpr std::string_view kOutcomeRejectPlayLimit = "reject_play_limit";
inline constexpr std::string_view kOutcomeNoop = "noop";

struct PetActionResult {
    BexoProfile profile;        // as written, or as refreshed when the action wrote nothing
    std::string outcome;        // one of the kOutcome codes
    std::uint32_t seconds = 0;  // time left of a refusal, or the length of what started
};

// Refreshes the pet, then feeds, rests or plays ("feed", "rest", "play", compared exactly).
// Refusals are normal results. Any other word persists the refreshed pet and gives "noop".
DbResult<PetActionResult> apply_pet_action(Database& db, std::string_view action);

// Stores the rate window of one action key (insert or overwrite).
DbStatus write_action_window_state(Database& db, std::string_view action, TimePoint window_start,
                                   std::uint32_t window_count);

}  // namespace kivoro
