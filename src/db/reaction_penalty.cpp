#include "db/reaction_penalty.hpp"
#include "db/meter.hpp"

#include <algorithm>
#include <string>

#include "db/pet_state.hpp"
#include "db/profile_store.hpp"
#include "records/clock.hpp"
#include "records/text.hpp"

namespace kivoro {

namespace {

constexpr std::string_view kReactionMoods[] = {"sad",   "calm",    "idle",   "angry",
                                               "happy", "worried", "playful"};

}  // namespace

DbResult<BexoProfile> apply_companion_reaction_penalty(Database& db, std::int32_t bond_change,
                                                       std::optional<std::string_view> mood) {
    auto refreshed = refresh_profile(db);
    if (!refreshed.ok()) return refreshed;
    BexoProfile p = std::move(refreshed).value();

    if (bond_change != 0) {
        const std::int64_t d =
            std::clamp(bond_change, kReactionMinBondChange, kReactionMaxBondChange);
        p.bond_level = add_to_meter(p.bond_level, d);
    }
    if (mood) {
        const std::string word = lowercase_full(trim_unicode(*mood));
        if (std::find(std::begin(kReactionMoods), std::end(kReactionMoods), word) !=
            std::end(kReactionMoods)) {
            p.mood = word;
        }
    }
    const std::string now = now_iso();
    p.last_seen_at = now;
    p.last_level_decay_at = now;
    sync_level_fields(p);
    if (auto stored = persist_profile(db, p); !stored.ok()) return fail(std::move(stored).error());
    return p;
}

}  // namespace kivoro
