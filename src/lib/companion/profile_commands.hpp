#pragma once

// The three commands that change the pet's profile directly: a challenge result, the reaction
// to pestering, and progress pulled from the cloud. Each takes the database lock and hands its
// arguments to the store, which holds every rule and limit.

#include <cstdint>
#include <optional>
#include <string>

#include "db/cloud_merge.hpp"
#include "lib/app/app_state.hpp"
#include "records/records.hpp"
#include "records/result.hpp"

namespace kivoro {

// An absent gain counts as 0.
Result<BexoProfile, std::string> apply_challenge_outcome(AppState& state, bool success,
                                                         std::optional<std::uint32_t> energy_gain,
                                                         std::optional<std::uint32_t> xp_gain,
                                                         std::optional<std::uint32_t> bond_gain);

Result<BexoProfile, std::string> apply_companion_reaction_penalty(
    AppState& state, std::int32_t bond_delta, const std::optional<std::string>& mood_override);

// Absent values leave their fields alone.
Result<BexoProfile, std::string> merge_cloud_profile_progress(AppState& state,
                                                              const CloudProfileProgress& progress);

}  // namespace kivoro
