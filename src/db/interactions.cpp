#include "db/interactions.hpp"
#include "db/meter.hpp"

#include <algorithm>
#include <cstdint>

#include "db/pet_state.hpp"
#include "db/profile_store.hpp"

namespace kivoro {

namespace {

constexpr std::uint32_t kBondEveryTurns = 20;
constexpr std::uint32_t kFedHunger = 26;
constexpr std::uint32_t kRestedEnergy = 25;

// How a reply's emotion (compared exactly) moves the bond and the experience.
struct EmotionEffect {
    std::string_view emotion;
    int bond;
    int xp;
};

constexpr EmotionEffect kEmotionEffects[] = {
    {"playful", 1, 1},  {"focused", 1, 1}, {"happy", 1, 1},  {"proud", 1, 1},
    {"worried", -1, 0}, {"sad", -1, 0},    {"angry", -2, 0},
};

EmotionEffect effect_of(std::optional<std::string_view> emotion) {
    if (emotion) {
        for (const EmotionEffect& e : kEmotionEffects) {
            if (*emotion == e.emotion) return e;
        }
    }
    return EmotionEffect{"", 0, 0};
}

bool fed_and_rested(const BexoProfile& p) {
    return p.hunger >= kFedHunger && p.energy >= kRestedEnergy;
}

}  // namespace

DbResult<BexoProfile> register_interaction(Database& db, std::optional<std::string_view> emotion) {
    auto refreshed = refresh_profile(db);
    if (!refreshed.ok()) return refreshed;
    BexoProfile p = std::move(refreshed).value();
    if (p.activity_state != kActivityIdle) return p;

    const EmotionEffect effect = effect_of(emotion);
    if (p.conversation_count < UINT32_MAX) ++p.conversation_count;
    const std::int64_t bond_change = (p.conversation_count % kBondEveryTurns == 0 ? 1 : 0) +
                                     (fed_and_rested(p) ? 1 : 0) + effect.bond;
    p.bond_level = add_to_meter(p.bond_level, bond_change);

    p.hunger = add_to_meter(p.hunger, -1);
    p.energy = add_to_meter(p.energy, -1);
    apply_level_xp_delta(p, (fed_and_rested(p) ? 2 : 1) + effect.xp);

    const TimePoint now = clock_now();
    if (p.energy == 0) start_forced_sleep(p, now);
    p.mood = derive_profile_mood(p);
    if (emotion) {
        if (auto mood = normalize_profile_mood(*emotion); mood && *mood != "idle") p.mood = *mood;
    }
    stamp_profile_clocks(p, now);
    sync_level_fields(p);
    if (auto stored = persist_profile(db, p); !stored.ok()) return fail(std::move(stored).error());
    return p;
}

}  // namespace kivoro
