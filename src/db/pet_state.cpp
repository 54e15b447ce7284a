#include "db/pet_state.hpp"
#include "db/meter.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <limits>

#include "db/profile_store.hpp"
#include "db/schema.hpp"
#include "records/clock.hpp"
#include "records/preferences.hpp"
#include "records/saturating.hpp"
#include "records/text.hpp"

namespace kivoro {

namespace {

using std::chrono::days;
using std::chrono::floor;
using std::chrono::seconds;

constexpr std::uint32_t kU32Max = std::numeric_limits<std::uint32_t>::max();
constexpr std::int64_t kI64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kNoLimit = kI64Max;

constexpr std::uint32_t kLevelBaseXp = 120;
constexpr std::uint32_t kLevelStepXp = 28;

// A pause this long (or longer) starts a new session.
constexpr std::int64_t kSessionPauseSeconds = 1200;

// Idle decay: one point per period, at most `cap` points per refresh.
constexpr std::int64_t kHungerPeriod = 1800;
constexpr std::int64_t kHungerCap = 40;
constexpr std::int64_t kEnergyPeriod = 2400;
constexpr std::int64_t kEnergyCap = 35;
// Absence since the last refresh costs both needs one point per period, at most the cap.
constexpr std::int64_t kAbsencePeriod = 7200;
constexpr std::int64_t kAbsenceCap = 20;
// Neglect: experience per period of the decay mark, bond per its own period.
constexpr std::int64_t kXpDecayPeriod = 7200;
constexpr std::int64_t kBondDecayPeriod = 10800;

// What an activity leaves behind when it ends. Need changes add up to 100 or down to 0; a bond
// point comes when hunger or energy was below its limit before the end (0: no such test).
struct ActivityEnding {
    std::string_view activity;
    int hunger_change;
    int energy_change;
    std::uint32_t energy_floor;
    std::uint32_t bond_if_hunger_below;
    std::uint32_t bond_if_energy_below;
    int xp_change;
    std::string BexoProfile::*cooldown;
    seconds cooldown_length;
    bool wakes;
};

const ActivityEnding kActivityEndings[] = {
    {kActivityFeeding, 42, 20, 0, 71, 0, 3, &BexoProfile::feed_cooldown_until, kFeedCooldown,
     false},
    {kActivityResting, -6, 52, 0, 0, 76, 3, &BexoProfile::rest_cooldown_until, kRestCooldown,
     false},
    {kActivityForcedSleep, -8, 0, 55, 0, 0, -8, nullptr, seconds{0}, true},
};

struct ActivityMood {
    std::string_view activity;
    std::string_view mood;
};

constexpr ActivityMood kActivityMoods[] = {
    {kActivityForcedSleep, "sleepy"},
    {kActivityFeeding, "happy"},
    {kActivityResting, "sleepy"},
};

// Both limits must hold (kNoLimit: no test).
struct NeedsMood {
    std::int64_t hunger_below;
    std::int64_t energy_below;
    std::string_view mood;
};

constexpr NeedsMood kNeedsMoods[] = {
    {3, kNoLimit, "angry"}, {6, 15, "angry"},         {6, kNoLimit, "worried"},
    {15, kNoLimit, "sad"},  {kNoLimit, 13, "sleepy"}, {kNoLimit, 29, "calm"},
};

struct BondMood {
    std::uint32_t bond_at_least;
    std::string_view mood;
};

constexpr BondMood kBondMoods[] = {{85, "playful"}, {70, "happy"}, {45, "curious"}};
constexpr std::string_view kDefaultMood = "idle";

constexpr std::string_view kProfileMoods[] = {
    "idle",    "curious", "happy", "playful", "calm",    "sleepy",   "sad",
    "worried", "angry",   "proud", "excited", "focused", "confused", "surprised",
};

struct GrowthStage {
    std::uint32_t up_to_days;
    std::string_view stage;
};

constexpr GrowthStage kGrowthStages[] = {
    {1, "newborn"}, {7, "infant"}, {30, "growing"}, {100, "companion"}, {kU32Max, "legend"}};

constexpr std::uint32_t kMilestoneDays[] = {1, 7, 30, 100, 365};

TimePoint parsed_or(std::string_view text, TimePoint fallback) {
    return parse_iso(text).value_or(fallback);
}

bool same_utc_date(TimePoint a, TimePoint b) {
    return floor<days>(a) == floor<days>(b);
}

std::int64_t indicator(bool condition) {
    return condition ? 1 : 0;
}

// Step 4: an ended activity's effects; the decay marks restart at its end.
void finish_activity(BexoProfile& p, TimePoint end) {
    for (const ActivityEnding& e : kActivityEndings) {
        if (p.activity_state != e.activity) continue;
        const std::uint32_t hunger_before = p.hunger;
        const std::uint32_t energy_before = p.energy;
        p.hunger = add_to_meter(p.hunger, e.hunger_change);
        p.energy = std::max(add_to_meter(p.energy, e.energy_change), e.energy_floor);
        if (hunger_before < e.bond_if_hunger_below || energy_before < e.bond_if_energy_below) {
            p.bond_level = add_to_meter(p.bond_level, 1);
        }
        apply_level_xp_delta(p, e.xp_change);
        if (e.cooldown != nullptr) p.*e.cooldown = format_iso(add_seconds(end, e.cooldown_length));
        if (e.wakes) p.wake_pending = true;
        break;
    }
    p.activity_state = std::string(kActivityIdle);
    p.activity_until.clear();
    const std::string mark = format_iso(end);
    p.last_hunger_at = mark;
    p.last_energy_at = mark;
    p.last_level_decay_at = mark;
}

// Loses one point per whole period since the mark, at most `cap`; the mark moves by the
// periods counted, or to now when the cap cut the loss short.
void decay_need(std::uint32_t& need, TimePoint& mark, TimePoint now, std::int64_t period,
                std::int64_t cap) {
    const std::int64_t elapsed = std::max<std::int64_t>(0, whole_seconds_between(mark, now));
    if (elapsed < period) return;
    const std::int64_t periods = elapsed / period;
    const std::int64_t k = std::min(periods, cap);
    need = add_to_meter(need, -k);
    mark = periods > cap ? now : add_seconds(mark, seconds{k * period});
}

// Step 5: decay of an idle pet from its marks; `seen` stands in for unreadable marks.
void decay_idle(BexoProfile& p, TimePoint seen, TimePoint now, std::int64_t gap) {
    TimePoint hunger_mark = parsed_or(p.last_hunger_at, seen);
    TimePoint energy_mark = parsed_or(p.last_energy_at, seen);
    TimePoint decay_mark = parsed_or(p.last_level_decay_at, seen);

    decay_need(p.hunger, hunger_mark, now, kHungerPeriod, kHungerCap);
    decay_need(p.energy, energy_mark, now, kEnergyPeriod, kEnergyCap);

    if (gap >= kAbsencePeriod) {
        const std::int64_t a = std::min(gap / kAbsencePeriod, kAbsenceCap);
        p.hunger = add_to_meter(p.hunger, -a);
        p.energy = add_to_meter(p.energy, -a);
    }

    const std::int64_t d = std::max<std::int64_t>(0, whole_seconds_between(decay_mark, now));
    const std::int64_t periods_xp = d / kXpDecayPeriod;
    const std::int64_t periods_bond = d / kBondDecayPeriod;
    const bool both_low = p.hunger < 7 && p.energy < 7;
    if (periods_xp > 0) {
        const std::int64_t weight = 1 + indicator(gap >= 21600) + indicator(gap >= 86400) +
                                    indicator(p.hunger < 13) + indicator(p.energy < 11) +
                                    indicator(both_low);
        apply_level_xp_delta(p, -periods_xp * weight);
    }
    if (periods_bond > 0) {
        const std::int64_t weight = 1 + indicator(gap >= 43200) + indicator(gap >= 172800) +
                                    indicator(p.hunger < 11 || p.energy < 11) + indicator(both_low);
        p.bond_level = add_to_meter(p.bond_level, -periods_bond * weight);
    }
    const std::int64_t moved =
        std::max(kXpDecayPeriod * periods_xp, kBondDecayPeriod * periods_bond);
    if (moved > 0) decay_mark = add_seconds(decay_mark, seconds{moved});

    p.last_hunger_at = format_iso(hunger_mark);
    p.last_energy_at = format_iso(energy_mark);
    p.last_level_decay_at = format_iso(decay_mark);

    if (p.energy == 0) start_forced_sleep(p, now);
}

}  // namespace

std::uint32_t level_xp_required(std::uint32_t level) {
    const std::uint32_t l = std::max(level, 1u);
    return saturating_add(kLevelBaseXp, saturating_mul(kLevelStepXp, l - 1));
}

void apply_level_xp_delta(BexoProfile& p, std::int64_t delta) {
    const std::int64_t xp = static_cast<std::int64_t>(p.level_xp);
    std::int64_t x = delta > kI64Max - xp ? kI64Max : xp + delta;
    std::uint32_t level = p.level;
    if (delta < 0) {
        while (level >= 2 && x < 0) {
            --level;
            x += level_xp_required(level);
        }
        x = std::max<std::int64_t>(x, 0);
    }
    level = std::max(level, 1u);
    while (level < kU32Max && x >= level_xp_required(level)) {
        x -= level_xp_required(level);
        ++level;
    }
    p.level = level;
    p.level_xp = static_cast<std::uint32_t>(std::min<std::int64_t>(x, kU32Max));
    p.level_xp_required = level_xp_required(level);
}

void sync_level_fields(BexoProfile& profile) {
    apply_level_xp_delta(profile, 0);
}

void start_forced_sleep(BexoProfile& profile, TimePoint now) {
    profile.activity_state = std::string(kActivityForcedSleep);
    profile.activity_until = format_iso(add_seconds(now, kForcedSleepDuration));
    profile.mood = "sleepy";
}

void stamp_profile_clocks(BexoProfile& profile, TimePoint now) {
    const std::string stamp = format_iso(now);
    profile.last_seen_at = stamp;
    profile.last_hunger_at = stamp;
    profile.last_energy_at = stamp;
    profile.last_level_decay_at = stamp;
}

std::string derive_profile_mood(const BexoProfile& p) {
    for (const ActivityMood& rule : kActivityMoods) {
        if (p.activity_state == rule.activity) return std::string(rule.mood);
    }
    for (const NeedsMood& rule : kNeedsMoods) {
        if (p.hunger < rule.hunger_below && p.energy < rule.energy_below) {
            return std::string(rule.mood);
        }
    }
    for (const BondMood& rule : kBondMoods) {
        if (p.bond_level >= rule.bond_at_least) return std::string(rule.mood);
    }
    return std::string(kDefaultMood);
}

std::optional<std::string> normalize_profile_mood(std::string_view text) {
    std::string word = lowercase_full(trim_unicode(text));
    for (std::string_view mood : kProfileMoods) {
        if (word == mood) return word;
    }
    return std::nullopt;
}

std::uint32_t seconds_until(std::string_view time_text, TimePoint now) {
    const auto at = parse_iso(trim_unicode(time_text));
    if (!at) return 0;
    const std::int64_t s = whole_seconds_between(now, *at);
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(s, 0, kU32Max));
}

std::string growth_stage_for(std::uint32_t days_alive) {
    for (const GrowthStage& g : kGrowthStages) {
        if (days_alive <= g.up_to_days) return std::string(g.stage);
    }
    return std::string(kGrowthStages[std::size(kGrowthStages) - 1].stage);
}

void add_due_milestones(BexoProfile& p) {
    for (std::uint32_t n : kMilestoneDays) {
        if (n > p.days_alive) break;
        const std::string key = "alive_" + std::to_string(n) + "d";
        if (std::find(p.milestone_data.begin(), p.milestone_data.end(), key) ==
            p.milestone_data.end()) {
            p.milestone_data.push_back(key);
        }
    }
}

void advance_profile(BexoProfile& p, TimePoint now) {
    const TimePoint seen = parsed_or(p.last_seen_at, now);
    if (!same_utc_date(seen, now)) p.active_days = saturating_add(p.active_days, 1);

    const std::int64_t gap = whole_seconds_between(seen, now);
    TimePoint session_start = parsed_or(p.active_session_started_at, seen);
    if (gap >= kSessionPauseSeconds || session_start > now) session_start = now;
    p.active_session_started_at = format_iso(session_start);

    bool idle = p.activity_state == kActivityIdle;
    if (!idle) {
        const TimePoint end = parsed_or(p.activity_until, now);
        if (now < end) {
            stamp_profile_clocks(p, now);
        } else {
            finish_activity(p, end);
            idle = true;
        }
    }
    if (idle) decay_idle(p, seen, now, gap);

    p.days_alive = days_since(p.created_at);
    p.last_seen_at = format_iso(now);
    p.growth_stage = growth_stage_for(p.days_alive);
    p.mood = derive_profile_mood(p);
    add_due_milestones(p);
    sync_level_fields(p);
}

namespace {

// Loads and advances the profile; `stored` gets the outcome of persisting it.
DbResult<BexoProfile> advance_and_store(Database& db, DbStatus& stored) {
    auto loaded = load_profile(db);
    if (!loaded.ok()) return loaded;
    BexoProfile profile = std::move(loaded).value();
    advance_profile(profile, clock_now());
    // The time step is the lazy clock's own bookkeeping, redone by the next refresh from
    // whatever was stored before: it is not worth a disk sync per read of the pet.
    stored = write_without_sync(db, [&] { return persist_profile_changes(db, profile); });
    return profile;
}

}  // namespace

DbResult<BexoProfile> refresh_profile(Database& db) {
    DbStatus stored;
    auto profile = advance_and_store(db, stored);
    if (!profile.ok()) return profile;
    if (!stored.ok()) return fail(std::move(stored).error());
    return profile;
}

DbResult<BexoProfile> refresh_profile_for_reading(Database& db) {
    // A failed statement may end a transaction of the caller's; then the error must stop it.
    const bool in_transaction = db.in_transaction();
    DbStatus stored;
    auto profile = advance_and_store(db, stored);
    if (!profile.ok()) return profile;
    if (!stored.ok()) {
        if (in_transaction || !stored.error().is_storage_failure()) {
            return fail(std::move(stored).error());
        }
        spdlog::warn("app_lib: the pet's time step was not stored: {}", stored.error().display());
    }
    return profile;
}

}  // namespace kivoro
