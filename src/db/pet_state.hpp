#pragma once

// The pet's lazy clock: brings the stored profile from its time stamps up to the present, and
// the pure rules it uses (level curve, growth stages, milestones, moods).
//
// Every operation that reads or changes the pet calls refresh_profile first; the cloud progress
// merge is the one exception.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/sqlite.hpp"
#include "records/clock.hpp"
#include "records/records.hpp"

namespace kivoro {

inline constexpr std::string_view kActivityIdle = "idle";
inline constexpr std::string_view kActivityFeeding = "feeding";
inline constexpr std::string_view kActivityResting = "resting";
inline constexpr std::string_view kActivityForcedSleep = "forced_sleep";

// How long each activity lasts, and the cool-downs counted from the end of a meal or a rest.
inline constexpr std::chrono::seconds kMealDuration{60};
inline constexpr std::chrono::seconds kRestDuration{140};
inline constexpr std::chrono::seconds kForcedSleepDuration{200};
inline constexpr std::chrono::seconds kFeedCooldown{140};
inline constexpr std::chrono::seconds kRestCooldown{260};

// Experience needed from `level` to the next: 120 + 28 x (level - 1), saturating at the
// unsigned 32-bit maximum; level 0 counts as 1.
std::uint32_t level_xp_required(std::uint32_t level);

// Adds a signed change to the experience and re-levels: losses take levels away down to level 1
// (experience stops at 0 there), gains raise as many levels as they cover.
void apply_level_xp_delta(BexoProfile& profile, std::int64_t delta);

// Normalises level, level_xp and level_xp_required (the level rule with no change).
void sync_level_fields(BexoProfile& profile);

// "forced_sleep" until now + 200 s, mood "sleepy"; nothing else.
void start_forced_sleep(BexoProfile& profile, TimePoint now);

// last_seen_at, last_hunger_at, last_energy_at and last_level_decay_at = now: restarts the idle
// decay from this moment.
void stamp_profile_clocks(BexoProfile& profile, TimePoint now);

// The mood that activity, needs and bond give (one of nine words).
std::string derive_profile_mood(const BexoProfile& profile);

// The trimmed, lower-cased text when it is one of the fourteen profile moods.
std::optional<std::string> normalize_profile_mood(std::string_view text);

// Whole seconds from now until the (trimmed) time; 0 for a past, empty or unreadable time.
// Saturates at the unsigned 32-bit maximum.
std::uint32_t seconds_until(std::string_view time_text, TimePoint now);

// "newborn", "infant", "growing", "companion" or "legend".
std::string growth_stage_for(std::uint32_t days_alive);

// Appends the "alive_{N}d" keys that days_alive has reached and the list lacks.
void add_due_milestones(BexoProfile& profile);

// The time step in memory: ended activities, need decay, neglect, forced sleep, session, age,
// stage, mood, milestones and level fields, all as of `now`.
void advance_profile(BexoProfile& profile, TimePoint now);

// Loads the profile, advances it to clock_now() and persists it, committed without a disk sync
// (write_without_sync); a step that changes no stored value (the clock has not moved) writes
// nothing. On failure nothing is written and no profile
// is returned.
DbResult<BexoProfile> refresh_profile(Database& db);

// refresh_profile for a command that only reads: when the disk refuses the write (full,
// read-only, an I/O error) the advanced profile is still returned and the failure logged; the
// next refresh redoes the step from what is stored. Inside a transaction it is refresh_profile.
DbResult<BexoProfile> refresh_profile_for_reading(Database& db);

}  // namespace kivoro
