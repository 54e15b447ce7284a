#include "db/pet_actions.hpp"
#include "db/meter.hpp"

#include <algorithm>
#include <chrono>
#include <limits>
#include <optional>

#include "db/pet_state.hpp"
#include "db/profile_store.hpp"
#include "records/clock.hpp"
#include "records/text.hpp"

namespace kivoro {

namespace {

using std::chrono::seconds;

// Activities during which no action is taken, and the refusal each gives.
struct BusyGate {
    std::string_view activity;
    std::string_view outcome;
};

constexpr BusyGate kBusyGates[] = {
    {kActivityFeeding, kOutcomeRejectBusy},
    {kActivityResting, kOutcomeRejectBusy},
    {kActivityForcedSleep, kOutcomeRejectForcedSleep},
};

// A care action that starts a timed activity; its effects follow when the activity ends.
struct CareAction {
    std::string_view action;
    std::string BexoProfile::*cooldown;
    std::string_view cooldown_outcome;
    bool (*refuse)(const BexoProfile&);
    std::string_view refuse_outcome;
    std::string_view activity;
    seconds duration;
    std::string_view mood;
    std::string_view started_outcome;
};

const CareAction kCareActions[] = {
    {"feed", &BexoProfile::feed_cooldown_until, kOutcomeRejectFeedCooldown,
     [](const BexoProfile& p) { return p.energy >= 96 && p.hunger >= 82; }, kOutcomeRejectNotHungry,
     kActivityFeeding, kMealDuration, "happy", kOutcomeStartedFeed},
    {"rest", &BexoProfile::rest_cooldown_until, kOutcomeRejectRestCooldown,
     [](const BexoProfile& p) { return p.energy > 93; }, kOutcomeRejectTooEnergetic,
     kActivityResting, kRestDuration, "sleepy", kOutcomeStartedRest},
};

constexpr std::string_view kPlayAction = "play";
constexpr std::int64_t kPlayWindowSeconds = 3600;
constexpr std::uint32_t kPlaysPerWindow = 2;
constexpr std::uint32_t kPlayTooTiredEnergy = 6;
constexpr std::uint32_t kPlayCost = 7;

constexpr std::string_view kSelectWindow =
    "SELECT window_started_at, window_count FROM action_rate_limits WHERE action = ?1";

constexpr std::string_view kUpsertWindow =
    "INSERT INTO action_rate_limits (action, window_started_at, window_count) VALUES (?1, ?2, ?3) "
    "ON CONFLICT(action) DO UPDATE SET window_started_at = excluded.window_started_at, "
    "window_count = excluded.window_count";

constexpr std::int64_t kCountMax = std::numeric_limits<std::uint32_t>::max();

struct RateWindow {
    std::string started_at;
    std::uint32_t count = 0;
};

DbResult<RateWindow> read_window(Database& db, std::string_view action) {
    auto st = db.prepare(kSelectWindow);
    if (!st.ok()) return fail(std::move(st).error());
    st->bind(1, action);
    auto row = st->step();
    if (!row.ok()) return fail(std::move(row).error());
    if (!row.value()) return RateWindow{};
    RowReader r(*st);
    RateWindow window{r.text(0), r.u32_within(1, {0, kCountMax, 0})};
    if (!r.ok()) return fail(r.status().error());
    return window;
}

std::uint32_t clamp_seconds(std::int64_t s) {
    return static_cast<std::uint32_t>(
        std::clamp<std::int64_t>(s, 0, std::numeric_limits<std::uint32_t>::max()));
}

PetActionResult result(BexoProfile profile, std::string_view outcome, std::uint32_t seconds) {
    return PetActionResult{std::move(profile), std::string(outcome), seconds};
}

DbResult<PetActionResult> start_care(Database& db, BexoProfile p, const CareAction& care,
                                     TimePoint now) {
    if (const std::uint32_t left = seconds_until(p.*care.cooldown, now); left > 0) {
        return result(std::move(p), care.cooldown_outcome, left);
    }
    if (care.refuse(p)) return result(std::move(p), care.refuse_outcome, 0);
    p.activity_state = std::string(care.activity);
    p.activity_until = format_iso(add_seconds(now, care.duration));
    stamp_profile_clocks(p, now);
    p.mood = std::string(care.mood);
    if (auto stored = persist_profile(db, p); !stored.ok()) return fail(std::move(stored).error());
    return result(std::move(p), care.started_outcome,
                  static_cast<std::uint32_t>(care.duration.count()));
}

DbResult<PetActionResult> play(Database& db, BexoProfile p, TimePoint now) {
    auto window = read_window(db, kPlayAction);
    if (!window.ok()) return fail(std::move(window).error());
    std::uint32_t count = window->count;
    TimePoint start = now;
    if (auto parsed = parse_iso(trim_unicode(window->started_at));
        parsed && whole_seconds_between(*parsed, now) < kPlayWindowSeconds) {
        // A start ahead of the clock counts from now: no window outlasts its hour.
        start = std::min(*parsed, now);
    } else {
        count = 0;
    }
    if (auto stored = write_action_window_state(db, kPlayAction, start, count); !stored.ok()) {
        return fail(stored.error());
    }
    if (count >= kPlaysPerWindow) {
        const TimePoint window_end = add_seconds(start, seconds{kPlayWindowSeconds});
        return result(std::move(p), kOutcomeRejectPlayLimit,
                      clamp_seconds(whole_seconds_between(now, window_end)));
    }

    if (p.energy <= kPlayTooTiredEnergy) {
        start_forced_sleep(p, now);
        const std::string stamp = format_iso(now);
        p.last_seen_at = stamp;
        p.last_hunger_at = stamp;
        p.last_energy_at = stamp;
        p.mood = derive_profile_mood(p);
        if (auto stored = persist_profile(db, p); !stored.ok()) {
            return fail(std::move(stored).error());
        }
        const std::uint32_t left = seconds_until(p.activity_until, now);
        return result(std::move(p), kOutcomeRejectForcedSleep, left);
    }

    p.energy -= kPlayCost;
    p.hunger = p.hunger > kPlayCost ? p.hunger - kPlayCost : 0;
    p.bond_level = add_to_meter(p.bond_level, 1);
    apply_level_xp_delta(p, 1);
    if (p.energy == 0) start_forced_sleep(p, now);
    stamp_profile_clocks(p, now);
    sync_level_fields(p);
    p.mood = derive_profile_mood(p);
    if (auto stored = write_action_window_state(db, kPlayAction, start, count + 1); !stored.ok()) {
        return fail(stored.error());
    }
    if (auto stored = persist_profile(db, p); !stored.ok()) return fail(std::move(stored).error());
    return result(std::move(p), kOutcomePlayOk, 0);
}

}  // namespace

DbStatus write_action_window_state(Database& db, std::string_view action, TimePoint window_start,
                                   std::uint32_t window_count) {
    auto stored = db.execute(kUpsertWindow, action, format_iso(window_start), window_count);
    if (!stored.ok()) return fail(std::move(stored).error());
    return {};
}

DbResult<PetActionResult> apply_pet_action(Database& db, std::string_view action) {
    auto refreshed = refresh_profile(db);
    if (!refreshed.ok()) return fail(std::move(refreshed).error());
    BexoProfile p = std::move(refreshed).value();
    const TimePoint now = clock_now();

    for (const BusyGate& gate : kBusyGates) {
        if (p.activity_state == gate.activity) {
            const std::uint32_t left = seconds_until(p.activity_until, now);
            return result(std::move(p), gate.outcome, left);
        }
    }
    for (const CareAction& care : kCareActions) {
        if (action == care.action) return start_care(db, std::move(p), care, now);
    }
    if (action == kPlayAction) return play(db, std::move(p), now);

    if (auto stored = persist_profile(db, p); !stored.ok()) return fail(std::move(stored).error());
    return result(std::move(p), kOutcomeNoop, 0);
}

}  // namespace kivoro
