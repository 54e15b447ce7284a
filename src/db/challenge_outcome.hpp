#pragma once

// The result of a challenge or mini-game. The caller holds the database lock; database errors
// come back unchanged.

#include <cstdint>

#include "db/sqlite.hpp"
#include "records/records.hpp"

namespace kivoro {

inline constexpr std::uint32_t kChallengeMaxEnergyGain = 40;
inline constexpr std::uint32_t kChallengeMaxXpGain = 180;
inline constexpr std::uint32_t kChallengeMaxBondGain = 20;

// Refreshes, whatever the activity. Success adds the gains (each capped, 0 = none) and sets
// "happy" below energy 70, else "excited"; failure costs 1 energy and sets "sad". Energy 0
// starts a forced sleep. Clocks restart; always persists.
DbResult<BexoProfile> apply_challenge_outcome(Database& db, bool success, std::uint32_t energy_gain,
                                              std::uint32_t xp_gain, std::uint32_t bond_gain);

}  // namespace kivoro
