#include "db/challenge_outcome.hpp"
#include "db/meter.hpp"

#include <algorithm>

#include "db/pet_state.hpp"
#include "db/profile_store.hpp"

namespace kivoro {

namespace {

constexpr std::uint32_t kExcitedFromEnergy = 70;

}  // namespace

DbResult<BexoProfile> apply_challenge_outcome(Database& db, bool success, std::uint32_t energy_gain,
                                              std::uint32_t xp_gain, std::uint32_t bond_gain) {
    auto refreshed = refresh_profile(db);
    if (!refreshed.ok()) return refreshed;
    BexoProfile p = std::move(refreshed).value();
    const TimePoint now = clock_now();

    if (success) {
        if (energy_gain > 0) {
            p.energy = add_to_meter(p.energy, std::min(energy_gain, kChallengeMaxEnergyGain));
        }
        if (xp_gain > 0) apply_level_xp_delta(p, std::min(xp_gain, kChallengeMaxXpGain));
        if (bond_gain > 0) {
            p.bond_level = add_to_meter(p.bond_level, std::min(bond_gain, kChallengeMaxBondGain));
        }
        p.mood = p.energy < kExcitedFromEnergy ? "happy" : "excited";
    } else {
        p.energy = add_to_meter(p.energy, -1);
        p.mood = "sad";
    }
    if (p.energy == 0) start_forced_sleep(p, now);
    stamp_profile_clocks(p, now);
    sync_level_fields(p);
    if (auto stored = persist_profile(db, p); !stored.ok()) return fail(std::move(stored).error());
    return p;
}

}  // namespace kivoro
