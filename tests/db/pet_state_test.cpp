/*
 * Checks the pet's rules in two parts: pure functions against tables of inputs, then
 * refresh_profile against a real database under a pinned clock. A refresh test builds a PetStore
 * at a start time, prepares the row with quiet_since and edit, moves the clock, refreshes, and
 * compares the returned profile. The order matters: quiet_since overwrites the activity, needs and
 * time marks, so edits to those fields must follow it. A refresh stores its result, so a second
 * one on the same store continues from the first. Table loops build a new store for each case,
 * which keeps cases apart.
 */
#include "db/pet_state.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <limits>
#include <string>

#include "pet_fixture.hpp"

namespace kivoro {
namespace {

using namespace std::chrono_literals;
using std::chrono::seconds;
using test::iso;
using test::PetStore;
using test::query_text;
using test::utc;

constexpr std::uint32_t kU32Max = std::numeric_limits<std::uint32_t>::max();

// Reports a failed refresh without stopping the test and hands back a default profile, so the
// caller's later expectations may fail too; the first message is the one to read. Tests that
// expect an error call refresh_profile directly.
BexoProfile refreshed(PetStore& store) {
    auto p = refresh_profile(store.db);
    if (!p.ok()) {
        ADD_FAILURE() << "refresh_profile: " << p.error().display();
        return {};
    }
    return std::move(p).value();
}

// ---- Pure rules.

TEST(LevelCurve, RequirementGrowsBy28AndSaturates) {
    // The requirement is 120 + 28 * (level - 1), with level 0 treated as 1. Level 153391685 gives
    // 120 + 28 * 153391684 = 4294967272, the last value that fits; one more step of 28 would pass
    // the 32-bit limit, so the result stays at the maximum instead of wrapping.
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {
        {0, 120},
        {1, 120},
        {2, 148},
        {10, 372},
        {153391685, 4294967272u},
        {153391686, kU32Max},
        {kU32Max, kU32Max},
    };
    for (const auto& [level, required] : cases) {
        EXPECT_EQ(level_xp_required(level), required) << "level " << level;
    }
}

// Experience is kept relative to the current level, so a change may carry or borrow several times.
// With 500 stored at level 1 and a delta of 0, 500 - 120 - 148 - 176 leaves 56 at level 4: even an
// empty change brings the pair back into range.
TEST(LevelCurve, ExperienceChangesMoveLevelsBothWays) {
    struct Case {
        std::uint32_t level, xp;
        std::int64_t delta;
        std::uint32_t new_level, new_xp;
    };
    const Case cases[] = {
        {2, 5, -8, 1, 117},  // a loss takes a level back
        {1, 119, 3, 2, 2},   // a gain crosses one requirement
        {1, 3, -8, 1, 0},    // level 1 stops at 0
        {1, 0, -1000, 1, 0},
        {1, 0, 120 + 148 + 176 + 9, 4, 9},  // several levels at once
        {4, 0, -(176 + 148 + 1), 1, 119},   // and back down
        {0, 0, 0, 1, 0},                    // level 0 counts as 1
        {1, 500, 0, 4, 56},                 // stored experience beyond the requirement
        {kU32Max, 5, 10, kU32Max, 15},      // the top level never overflows
    };
    for (const Case& c : cases) {
        BexoProfile p;
        p.level = c.level;
        p.level_xp = c.xp;
        apply_level_xp_delta(p, c.delta);
        EXPECT_EQ(p.level, c.new_level) << c.level << "/" << c.xp << " " << c.delta;
        EXPECT_EQ(p.level_xp, c.new_xp) << c.level << "/" << c.xp << " " << c.delta;
        // The stored requirement has to follow the level, also when the delta is 0 or the level
        // was corrected from 0 to 1.
        EXPECT_EQ(p.level_xp_required, level_xp_required(c.new_level));
    }
}

// Rows sit on both sides of the limits, so moving a limit or reordering the rules breaks a row.
// Energy 28 with bond 90 is still calm, while 29 with bond 85 is playful. Activities come before
// needs, but their names match by exact case: "Feeding" is no activity here, so hunger 2 makes the
// pet angry.
TEST(ProfileMood, FirstMatchingRuleWins) {
    struct Case {
        const char* activity;
        std::uint32_t hunger, energy, bond;
        const char* mood;
    };
    const Case cases[] = {
        {"forced_sleep", 0, 0, 100, "sleepy"}, {"feeding", 0, 0, 0, "happy"},
        {"resting", 100, 100, 100, "sleepy"},  {"Feeding", 2, 90, 0, "angry"},
        {"idle", 2, 90, 90, "angry"},          {"idle", 5, 14, 0, "angry"},
        {"idle", 5, 15, 0, "worried"},         {"idle", 14, 5, 0, "sad"},
        {"idle", 15, 12, 90, "sleepy"},        {"idle", 15, 13, 90, "calm"},
        {"idle", 50, 28, 90, "calm"},          {"idle", 50, 29, 85, "playful"},
        {"idle", 50, 50, 84, "happy"},         {"idle", 50, 50, 70, "happy"},
        {"idle", 50, 50, 69, "curious"},       {"idle", 50, 50, 45, "curious"},
        {"idle", 50, 50, 44, "idle"},
    };
    for (const Case& c : cases) {
        BexoProfile p;
        p.activity_state = c.activity;
        p.hunger = c.hunger;
        p.energy = c.energy;
        p.bond_level = c.bond;
        EXPECT_EQ(derive_profile_mood(p), c.mood)
            << c.activity << " h" << c.hunger << " e" << c.energy << " b" << c.bond;
    }
}

TEST(ProfileMood, NormalizeAcceptsFourteenWords) {
    // Surrounding blanks and letter case are ignored, but the rest must match a whole word, so
    // "happy!" gives no value rather than "happy".
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {" Proud ", "proud"},       {"SURPRISED", "surprised"}, {"idle", "idle"},
        {"thinking", std::nullopt}, {"blink", std::nullopt},    {"", std::nullopt},
        {"happy!", std::nullopt},
    };
    for (const auto& [text, word] : cases) EXPECT_EQ(normalize_profile_mood(text), word) << text;
}

TEST(GrowthStage, ByDaysAlive) {
    const std::pair<std::uint32_t, const char*> cases[] = {
        {0, "newborn"},  {1, "newborn"},      {2, "infant"},     {7, "infant"},
        {8, "growing"},  {30, "growing"},     {31, "companion"}, {100, "companion"},
        {101, "legend"}, {kU32Max, "legend"},
    };
    for (const auto& [days, stage] : cases) EXPECT_EQ(growth_stage_for(days), stage) << days;
}

TEST(SecondsUntil, WholeSecondsNeverNegative) {
    // The 400 ms show that the fraction of the current time counts: 12:01:00 is 59.6 s away and
    // gives 59, not 60. Past, empty and unreadable times all give 0, so a caller can't tell them
    // apart.
    const TimePoint now = utc(2026, 3, 1, 12) + 400ms;
    const std::pair<std::string, std::uint32_t> cases[] = {
        {"", 0},
        {"soon", 0},
        {iso(now - 5s), 0},
        {iso(now), 0},
        {iso(now + 999ms), 0},
        {"  " + iso(now + 40s + 600ms) + " ", 40},
        {"2026-03-01T14:00:00+02:00", 0},  // 12:00 UTC, just past
        {"2026-03-01T12:01:00Z", 59},
    };
    for (const auto& [text, secs] : cases) EXPECT_EQ(seconds_until(text, now), secs) << text;
}

// A gap of -1.5 s gives -1, where rounding down would give -2. The last check spans 560 years:
// both ends fit in 64-bit nanoseconds around 1970, but their difference doesn't, so a plain
// subtraction at that resolution would overflow.
TEST(WholeSeconds, TruncatesTowardZeroOverAnyDistance) {
    const TimePoint a = utc(2026, 3, 1) + 700ms;
    EXPECT_EQ(whole_seconds_between(a, a + 1500ms), 1);
    EXPECT_EQ(whole_seconds_between(a + 1500ms, a), -1);
    EXPECT_EQ(whole_seconds_between(a, a + 999ms), 0);
    const TimePoint far_past = *parse_iso("1700-01-01T00:00:00+00:00");
    const TimePoint far_future = *parse_iso("2260-01-01T00:00:00.5+00:00");
    EXPECT_EQ(whole_seconds_between(far_past, far_future), 17671824000);
}

// ---- The time step.

TEST(RefreshProfile, IdleDecayAndAbsence) {
    struct Case {
        seconds idle;
        std::uint32_t hunger, energy;
        seconds hunger_mark_moved, energy_mark_moved;  // from the start; -1: to now
    };
    // Hunger loses 1 per 1800 s and energy 1 per 2400 s; an absence of 7200 s or more costs both a
    // further 1 per 7200 s. Marks move by whole periods only, so the remainder counts next time:
    // after 7199 s hunger has lost 3 and its mark moved 5400 s, leaving 1799 s. At 100 h the
    // periods (200 and 150) are cut to 40 and 35, the absence (50) to 20.
    const Case cases[] = {
        {1799s, 85, 90, 0s, 0s},
        {1800s, 84, 90, 1800s, 0s},
        {2400s, 84, 89, 1800s, 2400s},
        {7199s, 82, 88, 5400s, 4800s},
        {7200s, 80, 86, 7200s, 7200s},    // 4 and 3, absence 1
        {10800s, 78, 85, 10800s, 9600s},  // 6 and 4, absence 1
        {seconds{40 * 1800}, 85 - 40 - 10, 90 - 30 - 10, seconds{40 * 1800}, seconds{30 * 2400}},
        {100h, 85 - 60, 90 - 55, -1s, -1s},  // caps 40 / 35 and 20: marks to now
    };
    for (const Case& c : cases) {
        // The 123 ms must survive in the moved marks; rounding them to whole seconds would lose
        // time at each refresh.
        const TimePoint start = utc(2026, 3, 1, 0, 0, 0) + 123ms;
        PetStore store(start);
        store.quiet_since(start, 85, 90);
        store.at(start + c.idle);
        const BexoProfile p = refreshed(store);
        const auto expect_mark = [&](seconds moved) {
            return iso(moved < 0s ? store.now() : start + moved);
        };
        EXPECT_EQ(p.hunger, c.hunger) << c.idle.count();
        EXPECT_EQ(p.energy, c.energy) << c.idle.count();
        EXPECT_EQ(p.last_hunger_at, expect_mark(c.hunger_mark_moved)) << c.idle.count();
        EXPECT_EQ(p.last_energy_at, expect_mark(c.energy_mark_moved)) << c.idle.count();
        EXPECT_EQ(p.last_seen_at, iso(store.now()));
        EXPECT_EQ(p.activity_state, "idle");
    }
}

TEST(RefreshProfile, WorkedExampleOfThreeHoursAway) {
    const TimePoint start = utc(2026, 3, 10, 6);
    PetStore store(start);
    store.quiet_since(start, 85, 90);
    store.edit([](BexoProfile& p) {
        p.bond_level = 30;
        p.level_xp = 10;
    });
    store.at(start + 10800s);
    const BexoProfile p = refreshed(store);
    EXPECT_EQ(p.hunger, 78u);
    EXPECT_EQ(p.energy, 85u);
    EXPECT_EQ(p.level_xp, 9u);
    EXPECT_EQ(p.bond_level, 29u);
    EXPECT_EQ(p.last_level_decay_at, iso(start + 10800s));
    EXPECT_EQ(p.mood, "idle");
    EXPECT_EQ(store.profile(), p) << "the refresh persists what it returns";
}

TEST(RefreshProfile, ACappedLossCountsOnlyOnceForOneAbsence) {
    const TimePoint start = utc(2026, 3, 1);
    PetStore store(start);
    store.quiet_since(start, 100, 100);
    store.at(start + 100h);
    BexoProfile p = refreshed(store);
    ASSERT_EQ(p.hunger, 40u);
    ASSERT_EQ(p.energy, 45u);

    // An hour later only that hour counts, not the rest of the long absence.
    store.advance(1h);
    // One hour holds two hunger periods and one energy period, and is too short for an absence
    // loss. Energy uses 2400 of the 3600 s, so its mark stays 1200 s behind the clock.
    p = refreshed(store);
    EXPECT_EQ(p.hunger, 38u);
    EXPECT_EQ(p.energy, 44u);
    EXPECT_EQ(p.last_hunger_at, iso(store.now()));
    EXPECT_EQ(p.last_energy_at, iso(store.now() - 1200s));
}

// Experience is lost per 7200 s and bond per 10800 s, each count multiplied by a weight. The
// weight grows with the length of the gap and with low needs, which are judged after this
// refresh's own decay: hunger 17 loses 4 + 1 in 7200 s, ends at 12, and so doubles the experience
// loss from 1 to 2.
TEST(RefreshProfile, NeglectCostsExperienceAndBondByWeight) {
    struct Case {
        seconds away;
        std::uint32_t hunger, energy;  // before the refresh
        std::int64_t xp_lost;
        std::uint32_t bond_lost;
    };
    // Marks and last_seen all at the start; needs high enough to stay above the low limits
    // unless a case lowers them on purpose.
    const Case cases[] = {
        {7199s, 100, 100, 0, 0},
        {7200s, 100, 100, 1, 0},
        {10800s, 100, 100, 1, 1},
        {6h, 100, 100, 3 * 2, 2 * 1},   // gap >= 6 h weighs experience double
        {12h, 100, 100, 6 * 2, 4 * 2},  // gap >= 12 h weighs bond double
        {24h, 100, 100, 12 * 3, 8 * 2},
        {48h, 100, 100, 24 * 3, 16 * 3},
        {7200s, 18, 100, 1, 0},   // hunger ends at 13
        {7200s, 17, 100, 2, 0},   // hunger 12 < 13
        {10800s, 100, 16, 1, 1},  // energy ends at 11
        {10800s, 100, 15, 2, 2},  // energy 10 < 11
        {10800s, 16, 20, 2, 2},   // hunger 9: < 13 and < 11
        {10800s, 13, 12, 3, 2},   // hunger 6, energy 7: not both < 7
        {10800s, 12, 11, 4, 3},   // hunger 5, energy 6: both < 7
    };
    for (const Case& c : cases) {
        const TimePoint start = utc(2026, 3, 1);
        PetStore store(start);
        store.quiet_since(start, c.hunger, c.energy);
        // Level 40 and bond 80 leave room for the largest losses in the table, 72 experience and
        // 48 bond. Hitting the floor at level 1 or bond 0 would hide part of a loss.
        store.edit([](BexoProfile& p) {
            p.level = 40;
            p.level_xp = 0;
            p.bond_level = 80;
        });
        store.at(start + c.away);
        const BexoProfile p = refreshed(store);
        // Starting from 0 experience, any loss drops the pet to level 39, so level_xp alone can't
        // show it. Adding the requirements of all lower levels turns both states into totals that
        // can be subtracted.
        std::uint32_t total_before = 0;
        for (std::uint32_t l = 1; l < 40; ++l) total_before += level_xp_required(l);
        std::uint32_t total_after = p.level_xp;
        for (std::uint32_t l = 1; l < p.level; ++l) total_after += level_xp_required(l);
        EXPECT_EQ(total_before - total_after, c.xp_lost)
            << c.away.count() << "s h" << c.hunger << " e" << c.energy << " -> h" << p.hunger
            << " e" << p.energy;
        EXPECT_EQ(80 - p.bond_level, c.bond_lost) << c.away.count() << "s h" << c.hunger;
    }
}

// Experience and bond share one mark, which moves by the larger of the whole periods each has
// used. After 10800 s that is one bond period, so the 3600 s left over from the experience period
// are dropped; after 21599 s it is two experience periods, 14400 s, and the rest is kept.
TEST(RefreshProfile, DecayMarkMovesByTheLongerOfTheTwoPeriods) {
    const std::pair<seconds, seconds> cases[] = {
        {7199s, 0s},      {7200s, 7200s},   {10800s, 10800s},
        {14400s, 14400s}, {21599s, 14400s}, {21600s, 21600s},
    };
    for (const auto& [away, moved] : cases) {
        const TimePoint start = utc(2026, 3, 1) + 5ms;
        PetStore store(start);
        store.quiet_since(start, 100, 100);
        store.at(start + away);
        EXPECT_EQ(refreshed(store).last_level_decay_at, iso(start + moved)) << away.count();
    }
}

TEST(RefreshProfile, SessionRestartsAfterAPauseOf1200Seconds) {
    struct Case {
        seconds pause;
        std::string session_start;  // relative times below are filled in per case
        bool restarts;
    };
    const TimePoint seen = utc(2026, 3, 1, 12);
    // The session is already 3000 s old when the pet was last seen, so the 1199 s row shows that
    // the pause since last_seen_at decides, not the session's length.
    const TimePoint began = seen - 3000s;
    const Case cases[] = {
        {1199s, iso(began), false},
        {1200s, iso(began), true},
        {60s, iso(seen + 1h), true},  // a start after now
        {60s, "", false},             // unreadable: counts from last_seen_at
    };
    for (const Case& c : cases) {
        PetStore store(seen);
        store.quiet_since(seen, 80, 80);
        store.edit([&](BexoProfile& p) { p.active_session_started_at = c.session_start; });
        store.at(seen + c.pause);
        const BexoProfile p = refreshed(store);
        const std::string expected =
            c.restarts ? iso(store.now()) : (c.session_start.empty() ? iso(seen) : c.session_start);
        EXPECT_EQ(p.active_session_started_at, expected)
            << c.pause.count() << " '" << c.session_start << "'";
    }
}

TEST(RefreshProfile, ActiveDaysCountUtcDatesWhateverTheLocalZone) {
    // At UTC+14 the local date changes between 09:59 and 10:00 UTC.
    test::ScopedTimeZone zone("Pacific/Kiritimati");
    struct Case {
        TimePoint seen, now;
        std::uint32_t gained;
    };
    // Dates count, not elapsed time: nearly 24 hours within one UTC day gain nothing, while one
    // second across midnight gains a day. In the first row only the local date changes, so a count
    // by local time would wrongly give 1.
    const Case cases[] = {
        {utc(2026, 3, 1, 9, 30), utc(2026, 3, 1, 10, 30), 0},
        {utc(2026, 3, 1, 0, 0, 1), utc(2026, 3, 1, 23, 59, 59), 0},
        {utc(2026, 3, 1, 23, 59, 59), utc(2026, 3, 2), 1},
        {utc(2026, 3, 1, 12), utc(2026, 3, 11, 12), 1},  // ten days missed count once
    };
    for (const Case& c : cases) {
        PetStore store(c.seen);
        store.quiet_since(c.seen, 90, 90);
        store.edit([](BexoProfile& p) { p.active_days = 5; });
        store.at(c.now);
        EXPECT_EQ(refreshed(store).active_days, 5 + c.gained) << iso(c.seen) << " " << iso(c.now);
    }
}

// Feeding gives 42 hunger and 20 energy, capped at 100; resting costs 6 hunger; forced sleep costs
// 8 hunger and lifts energy to at least 55, so 70 stays 70. The bond point depends on the need
// beforehand: resting earns it at energy 75 but not at 76. An unknown activity such as "dancing"
// just ends. Cooldowns and marks start from the activity's end, not from the later refresh, so a
// late refresh doesn't lengthen a cooldown.
TEST(RefreshProfile, EndedActivitiesApplyTheirEffects) {
    struct Case {
        const char* activity;
        std::uint32_t hunger, energy;
        std::uint32_t new_hunger, new_energy, new_bond, new_xp;
        const char* cooldown;  // the field that gets end + its length, or ""
        seconds cooldown_length;
        bool wake;
    };
    // Bond 10, level 2 with 20 experience before; the activity ended 100 s ago.
    const Case cases[] = {
        {"feeding", 50, 50, 92, 70, 11, 23, "feed", 140s, false},
        {"feeding", 71, 90, 100, 100, 10, 23, "feed", 140s, false},
        {"resting", 50, 75, 44, 100, 11, 23, "rest", 260s, false},
        {"resting", 5, 76, 0, 100, 10, 23, "rest", 260s, false},
        {"forced_sleep", 50, 20, 42, 55, 10, 12, "", 0s, true},
        {"forced_sleep", 5, 70, 0, 70, 10, 12, "", 0s, true},
        {"dancing", 50, 50, 50, 50, 10, 20, "", 0s, false},
    };
    for (const Case& c : cases) {
        const TimePoint now = utc(2026, 3, 1, 12) + 250ms;
        const TimePoint end = now - 100s;
        PetStore store(now - 200s);
        store.quiet_since(now - 200s, c.hunger, c.energy);
        store.edit([&](BexoProfile& p) {
            p.activity_state = c.activity;
            p.activity_until = iso(end);
            p.bond_level = 10;
            p.level = 2;
            p.level_xp = 20;
        });
        store.at(now);
        const BexoProfile p = refreshed(store);
        EXPECT_EQ(p.activity_state, "idle") << c.activity;
        EXPECT_EQ(p.activity_until, "") << c.activity;
        EXPECT_EQ(p.hunger, c.new_hunger) << c.activity << " " << c.hunger;
        EXPECT_EQ(p.energy, c.new_energy) << c.activity << " " << c.energy;
        EXPECT_EQ(p.bond_level, c.new_bond) << c.activity << " " << c.hunger << "/" << c.energy;
        EXPECT_EQ(p.level, 2u) << c.activity;
        EXPECT_EQ(p.level_xp, c.new_xp) << c.activity;
        EXPECT_EQ(p.feed_cooldown_until,
                  std::string(c.cooldown) == "feed" ? iso(end + c.cooldown_length) : "")
            << c.activity;
        EXPECT_EQ(p.rest_cooldown_until,
                  std::string(c.cooldown) == "rest" ? iso(end + c.cooldown_length) : "")
            << c.activity;
        EXPECT_EQ(p.wake_pending, c.wake) << c.activity;
        for (const std::string* mark :
             {&p.last_hunger_at, &p.last_energy_at, &p.last_level_decay_at}) {
            EXPECT_EQ(*mark, iso(end)) << c.activity;
        }
    }
}

TEST(RefreshProfile, ActivityEndsWhenItsTimeIsReached) {
    struct Case {
        std::string until;
        bool still_running;
        TimePoint cooldown_from;
    };
    const TimePoint now = utc(2026, 3, 1, 12);
    // An end 1 ms ahead still counts as running, so the check can't rest on whole seconds, which
    // would already be 0. An empty or unreadable end is treated as reached now; otherwise the pet
    // would stay busy with no way out.
    const Case cases[] = {
        {iso(now + 1s), true, {}}, {iso(now + 1ms), true, {}}, {iso(now), false, now},
        {"", false, now},          {"later", false, now},
    };
    for (const Case& c : cases) {
        PetStore store(now - 30s);
        store.quiet_since(now - 30s, 50, 50);
        store.edit([&](BexoProfile& p) {
            p.activity_state = "feeding";
            p.activity_until = c.until;
        });
        store.at(now);
        const BexoProfile p = refreshed(store);
        EXPECT_EQ(p.activity_state, c.still_running ? "feeding" : "idle") << c.until;
        if (c.still_running) {
            EXPECT_EQ(p.hunger, 50u) << "needs wait for the end";
            EXPECT_EQ(p.mood, "happy");
            EXPECT_EQ(p.feed_cooldown_until, "");
        } else {
            EXPECT_EQ(p.hunger, 92u) << c.until;
            EXPECT_EQ(p.feed_cooldown_until, iso(c.cooldown_from + 140s)) << c.until;
        }
        // While the activity runs the marks follow the clock, so the busy time isn't charged as
        // decay later.
        for (const std::string* mark :
             {&p.last_hunger_at, &p.last_energy_at, &p.last_level_decay_at}) {
            EXPECT_EQ(*mark, iso(now)) << c.until;
        }
    }
}

// The clock stood ten years ahead when the activity started, then came back: the pet is
// busy no longer than the activity lasts, and the bounded end is what is stored.
TEST(RefreshProfile, AnEndYearsAheadLastsNoLongerThanItsActivity) {
    struct Case {
        const char* activity;
        seconds longest;
    };
    const Case cases[] = {{"feeding", 60s}, {"resting", 140s}, {"forced_sleep", 200s}};
    const TimePoint now = utc(2026, 3, 1, 12);
    for (const Case& c : cases) {
        PetStore store(now);
        store.quiet_since(now, 50, 50);
        store.edit([&](BexoProfile& p) {
            p.activity_state = c.activity;
            p.activity_until = iso(now + 24h * 3653);
        });
        EXPECT_EQ(refreshed(store).activity_until, iso(now + c.longest)) << c.activity;
        // Read from the table itself, since a bound applied only to the returned profile would
        // begin again at each refresh and the activity would not end.
        EXPECT_EQ(query_text(store.db, "SELECT activity_until FROM bexo_profile"),
                  iso(now + c.longest))
            << c.activity;
        store.at(now + c.longest - 1s);
        EXPECT_EQ(refreshed(store).activity_state, c.activity);
        store.at(now + c.longest);
        const BexoProfile p = refreshed(store);
        EXPECT_EQ(p.activity_state, "idle") << c.activity;
        EXPECT_EQ(p.activity_until, "") << c.activity;
    }
}

TEST(RefreshProfile, AnActivityThatEndedLongAgoDecaysFromItsEnd) {
    const TimePoint now = utc(2026, 3, 1, 12);
    PetStore store(now - 7300s);
    store.quiet_since(now - 7300s, 50, 50);
    store.edit([&](BexoProfile& p) {
        p.activity_state = "feeding";
        p.activity_until = iso(now - 7200s);
        p.bond_level = 10;
        p.level_xp = 50;
    });
    store.at(now);
    const BexoProfile p = refreshed(store);
    EXPECT_EQ(p.hunger, 92u - 4 - 1);  // the meal, 4 periods since its end, 1 of absence
    EXPECT_EQ(p.energy, 70u - 3 - 1);
    EXPECT_EQ(p.level_xp, 50u + 3 - 1);
    EXPECT_EQ(p.bond_level, 11u);
    // One experience period of 7200 s counted from the meal's end lands exactly on now. Counted
    // from the earlier start it would land 100 s before.
    EXPECT_EQ(p.last_level_decay_at, iso(now));
}

TEST(RefreshProfile, EmptyEnergyForcesSleepAndTheWakeFollows) {
    const TimePoint start = utc(2026, 3, 1, 8);
    PetStore store(start);
    store.quiet_since(start, 90, 8);
    store.at(start + 5h);  // 7 periods of energy, 2 of absence
    BexoProfile p = refreshed(store);
    // The loss of 7 + 2 is more than the 8 left, so energy stops at 0 instead of wrapping around.
    EXPECT_EQ(p.energy, 0u);
    EXPECT_EQ(p.activity_state, "forced_sleep");
    EXPECT_EQ(p.activity_until, iso(store.now() + 200s));
    EXPECT_EQ(p.mood, "sleepy");
    EXPECT_FALSE(p.wake_pending);

    store.advance(199s);
    p = refreshed(store);
    EXPECT_EQ(p.activity_state, "forced_sleep");
    EXPECT_FALSE(p.wake_pending);

    store.advance(1s);
    p = refreshed(store);
    EXPECT_EQ(p.activity_state, "idle");
    EXPECT_TRUE(p.wake_pending);
    EXPECT_EQ(p.energy, 55u);
    // 10 periods and 2 of absence leave 78, and the sleep takes 8 more, giving 70. The 200 s
    // asleep add no decay of their own.
    EXPECT_EQ(p.hunger, 90u - 10 - 2 - 8);
}

TEST(RefreshProfile, AgeStageAndMilestones) {
    struct Case {
        std::uint32_t age_days;  // days_since of created_at
        std::vector<std::string> before, after;
        const char* stage;
    };
    // Missing age milestones are appended in order of age after what is already there; existing
    // entries keep their place, unrelated ones stay and none is doubled. A pet with only alive_30d
    // therefore gets alive_1d and alive_7d behind it.
    const Case cases[] = {
        {1, {}, {"alive_1d"}, "newborn"},
        {7, {"alive_1d"}, {"alive_1d", "alive_7d"}, "infant"},
        {30,
         {"story_told", "wellness_seen"},
         {"story_told", "wellness_seen", "alive_1d", "alive_7d", "alive_30d"},
         "growing"},
        {31, {"alive_30d"}, {"alive_30d", "alive_1d", "alive_7d"}, "companion"},
        {400,
         {"alive_1d", "alive_7d", "alive_30d", "alive_100d", "alive_365d"},
         {"alive_1d", "alive_7d", "alive_30d", "alive_100d", "alive_365d"},
         "legend"},
    };
    for (const Case& c : cases) {
        const TimePoint now = utc(2026, 6, 1, 12);
        PetStore store(now);
        // The day of birth counts as day 1, hence age_days - 1. The extra hour keeps the birth on
        // the same UTC date, at 11:00, and past the full number of days.
        test::exec_ok(store.db, "UPDATE bexo_profile SET created_at = '" +
                                    iso(now - std::chrono::days(c.age_days - 1) - 1h) + "'");
        store.edit([&](BexoProfile& p) { p.milestone_data = c.before; });
        const BexoProfile p = refreshed(store);
        EXPECT_EQ(p.days_alive, c.age_days);
        EXPECT_EQ(p.growth_stage, c.stage) << c.age_days;
        EXPECT_EQ(p.milestone_data, c.after) << c.age_days;
    }
}

TEST(RefreshProfile, MoodIsDerivedAnewEveryTime) {
    PetStore store(utc(2026, 3, 1));
    store.edit([](BexoProfile& p) {
        p.mood = "proud";
        p.bond_level = 85;
    });
    EXPECT_EQ(refreshed(store).mood, "playful");
}

TEST(RefreshProfile, FailuresReturnTheStoreErrorAndWriteNothing) {
    {
        PetStore store(utc(2026, 3, 1));
        test::exec_ok(store.db, "DELETE FROM bexo_profile");
        auto p = refresh_profile(store.db);
        ASSERT_FALSE(p.ok());
        EXPECT_TRUE(p.error().is_no_rows());
    }
    {
        const TimePoint start = utc(2026, 3, 1);
        PetStore store(start);
        store.block_profile_updates();
        // Ten hours of decay give the refresh something to write; without a change there would be
        // no update for the trigger to reject.
        store.at(start + 10h);
        auto p = refresh_profile(store.db);
        ASSERT_FALSE(p.ok());
        EXPECT_NE(p.error().display().find("profile is read-only"), std::string::npos);
        EXPECT_EQ(query_text(store.db, "SELECT last_seen_at FROM bexo_profile"), iso(start));
    }
}

// Size of the store's write-ahead log: it grows with every commit that writes pages.
std::uintmax_t wal_size(Database& db) {
    const std::string main = sqlite3_db_filename(db.handle(), "main");
    std::error_code ec;
    const auto size = std::filesystem::file_size(main + "-wal", ec);
    // A log that can't be read, such as one not created yet, counts as empty.
    return ec ? 0 : size;
}

TEST(RefreshProfile, WritesOnlyWhenAStoredValueChanges) {
    struct Case {
        const char* assignment;  // applied between two refreshes; "" for none
        std::chrono::nanoseconds clock_step;
        bool written;
        const char* column;  // read back after the second refresh
        const char* value;
    };
    // The rows with an assignment put a value in the table that loading or deriving corrects. The
    // comparison must therefore see the stored value: a bond of 150 compared after its cut to 100
    // would look unchanged, and the bad value would stay in the table.
    const Case cases[] = {
        {"", 0ns, false, "last_seen_at", "2026-03-01T09:00:00+00:00"},
        {"", 1ns, true, "last_seen_at", "2026-03-01T09:00:00.000000001+00:00"},
        {"bond_level = 150", 0ns, true, "bond_level", "100"},
        {"milestone_data = 'not a list'", 0ns, true, "milestone_data", R"(["alive_1d"])"},
        {"wake_pending = 2", 0ns, true, "wake_pending", "0"},
        {"mood = 'proud'", 0ns, true, "mood", "idle"},
        {"level = 0", 0ns, true, "level", "1"},
    };
    for (const Case& c : cases) {
        PetStore store(utc(2026, 3, 1, 9));
        // The first refresh settles a new row, for example by adding alive_1d, so that the second
        // has only the case's own change to write.
        refreshed(store);
        if (*c.assignment != '\0') {
            test::exec_ok(store.db, std::string("UPDATE bexo_profile SET ") + c.assignment);
        }
        store.at(store.now() + c.clock_step);
        // Measured after the case's own UPDATE, so that only the second refresh is counted.
        const std::uintmax_t log_before = wal_size(store.db);
        const std::int64_t changes_before = sqlite3_total_changes64(store.db.handle());
        refreshed(store);
        EXPECT_EQ(sqlite3_total_changes64(store.db.handle()) - changes_before, c.written ? 1 : 0)
            << c.assignment;
        if (!c.written) {
            EXPECT_EQ(wal_size(store.db), log_before) << "no write transaction";
        }
        EXPECT_EQ(query_text(store.db, std::string("SELECT CAST(") + c.column +
                                           " AS TEXT) FROM bexo_profile"),
                  c.value)
            << c.assignment;
    }
}

}  // namespace
}  // namespace kivoro
