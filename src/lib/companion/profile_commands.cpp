#include "lib/companion/profile_commands.hpp"

#include <string_view>

#include "db/challenge_outcome.hpp"
#include "db/reaction_penalty.hpp"

namespace kivoro {

Result<BexoProfile, std::string> apply_challenge_outcome(AppState& state, bool success,
                                                         std::optional<std::uint32_t> energy_gain,
                                                         std::optional<std::uint32_t> xp_gain,
                                                         std::optional<std::uint32_t> bond_gain) {
    return with_db(state, [&](Database& db) {
        return apply_challenge_outcome(db, success, energy_gain.value_or(0), xp_gain.value_or(0),
                                       bond_gain.value_or(0));
    });
}

Result<BexoProfile, std::string> apply_companion_reaction_penalty(
    AppState& state, std::int32_t bond_delta, const std::optional<std::string>& mood_override) {
    std::optional<std::string_view> mood;
    if (mood_override) mood = *mood_override;
    return with_db(state, [&](Database& db) {
        return apply_companion_reaction_penalty(db, bond_delta, mood);
    });
}

Result<BexoProfile, std::string> merge_cloud_profile_progress(
    AppState& state, const CloudProfileProgress& progress) {
    return with_db(state, [&](Database& db) { return merge_cloud_profile_progress(db, progress); });
}

}  // namespace kivoro
