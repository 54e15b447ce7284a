#include "db/pet_actions.hpp"

#include <gtest/gtest.h>

#include <string>

#include "db/pet_state.hpp"
#include "pet_fixture.hpp"

namespace kivoro {
namespace {

using namespace std::chrono_literals;
using test::iso;
using test::PetStore;
using test::query_int;
using test::query_text;
using test::utc;

PetActionResult act(PetStore& store, std::string_view action) {
    auto r = apply_pet_action(store.db, action);
    if (!r.ok()) {
        ADD_FAILURE() << "apply_pet_action(" << action << "): " << r.error().display();
        return {};
    }
    return std::move(r).value();
}

// An idle pet with fresh clocks at `now`.
void ready(PetStore& store, std::uint32_t hunger, std::uint32_t energy) {
    store.quiet_since(store.now(), hunger, energy);
}

std::int64_t play_count(PetStore& store) {
    return query_int(store.db, "SELECT window_count FROM action_rate_limits WHERE action = 'play'");
}

TEST(PetAction, BusyPetRefusesEveryAction) {
    struct Case {
        const char* activity;
        const char* outcome;
    };
    const Case cases[] = {{"resting", "reject_busy"},
                          {"feeding", "reject_busy"},
                          {"forced_sleep", "reject_forced_sleep"}};
    for (const Case& c : cases) {
        for (const char* action : {"feed", "rest", "play", "dance"}) {
            PetStore store(utc(2026, 3, 1, 12));
            ready(store, 50, 50);
            store.edit([&](BexoProfile& p) {
                p.activity_state = c.activity;
                p.activity_until = iso(store.now() + 50s + 300ms);
            });
            const PetActionResult r = act(store, action);
            EXPECT_EQ(r.outcome, c.outcome) << c.activity << " " << action;
            EXPECT_EQ(r.seconds, 50u) << c.activity << " " << action;
            EXPECT_EQ(r.profile.activity_state, c.activity);
            EXPECT_EQ(store.profile().activity_state, c.activity);
        }
    }
}

TEST(PetAction, OtherWordsAreANoopThatStillStoresTheRefresh) {
    const TimePoint start = utc(2026, 3, 1, 12);
    PetStore store(start);
    ready(store, 50, 50);
    store.at(start + 1h);
    for (const char* action : {"Feed", " feed", "dance", ""}) {
        const PetActionResult r = act(store, action);
        EXPECT_EQ(r.outcome, "noop") << "'" << action << "'";
        EXPECT_EQ(r.seconds, 0u);
        EXPECT_EQ(r.profile.activity_state, "idle");
    }
    EXPECT_EQ(store.profile().last_seen_at, iso(start + 1h));
    EXPECT_EQ(store.profile().hunger, 48u);
}

TEST(PetAction, FeedStartsAMealUnlessFull) {
    struct Case {
        std::uint32_t hunger, energy;
        const char* outcome;
        std::uint32_t seconds;
    };
    const Case cases[] = {
        {100, 95, "started_feed", 60},      {82, 96, "reject_not_hungry", 0},
        {100, 100, "reject_not_hungry", 0}, {81, 96, "started_feed", 60},
        {82, 95, "started_feed", 60},
    };
    for (const Case& c : cases) {
        PetStore store(utc(2026, 3, 1, 12) + 5ms);
        ready(store, c.hunger, c.energy);
        const PetActionResult r = act(store, "feed");
        EXPECT_EQ(r.outcome, c.outcome) << c.hunger << "/" << c.energy;
        EXPECT_EQ(r.seconds, c.seconds) << c.hunger << "/" << c.energy;
        const bool started = c.seconds > 0;
        EXPECT_EQ(r.profile.activity_state, started ? "feeding" : "idle");
        EXPECT_EQ(store.profile(), r.profile);
    }
}

TEST(PetAction, StartedActivitiesStampTheClocks) {
    struct Case {
        const char* action;
        const char* activity;
        std::chrono::seconds length;
        const char* mood;
    };
    const Case cases[] = {{"feed", "feeding", 60s, "happy"}, {"rest", "resting", 140s, "sleepy"}};
    for (const Case& c : cases) {
        const TimePoint start = utc(2026, 3, 1, 12);
        PetStore store(start);
        ready(store, 40, 40);
        store.at(start + 25min);  // less than a decay period: needs unchanged
        const PetActionResult r = act(store, c.action);
        const std::string now = iso(store.now());
        EXPECT_EQ(r.profile.activity_state, c.activity);
        EXPECT_EQ(r.profile.activity_until, iso(store.now() + c.length));
        EXPECT_EQ(r.profile.mood, c.mood);
        for (const std::string* stamp :
             {&r.profile.last_seen_at, &r.profile.last_hunger_at, &r.profile.last_energy_at,
              &r.profile.last_level_decay_at}) {
            EXPECT_EQ(*stamp, now) << c.action;
        }
        EXPECT_EQ(store.profile(), r.profile);
    }
}

TEST(PetAction, CooldownsFollowTheEndOfAMealAndARest) {
    struct Case {
        const char* action;
        std::chrono::seconds after_start;
        const char* outcome;
        std::uint32_t seconds;
    };
    // A meal lasts 60 s and cools down 140 s; a rest lasts 140 s and cools down 260 s.
    const Case cases[] = {
        {"feed", 160s, "reject_feed_cooldown", 40}, {"feed", 199s, "reject_feed_cooldown", 1},
        {"feed", 200s, "started_feed", 60},         {"rest", 300s, "reject_rest_cooldown", 100},
        {"rest", 400s, "started_rest", 140},
    };
    for (const Case& c : cases) {
        const TimePoint start = utc(2026, 3, 1, 12);
        PetStore store(start);
        ready(store, 20, 20);
        ASSERT_EQ(act(store, c.action).outcome,
                  std::string(c.action) == "feed" ? "started_feed" : "started_rest");
        store.at(start + c.after_start);
        const PetActionResult r = act(store, c.action);
        EXPECT_EQ(r.outcome, c.outcome) << c.action << " +" << c.after_start.count();
        EXPECT_EQ(r.seconds, c.seconds) << c.action << " +" << c.after_start.count();
    }
}

TEST(PetAction, RestRefusedOnlyAbove93Energy) {
    const std::pair<std::uint32_t, const char*> cases[] = {
        {93, "started_rest"}, {94, "reject_too_energetic"}, {100, "reject_too_energetic"}};
    for (const auto& [energy, outcome] : cases) {
        PetStore store(utc(2026, 3, 1, 12));
        ready(store, 50, energy);
        const PetActionResult r = act(store, "rest");
        EXPECT_EQ(r.outcome, outcome) << energy;
        EXPECT_EQ(r.seconds, std::string(outcome) == "started_rest" ? 140u : 0u);
    }
}

TEST(PetAction, PlayCostsNeedsAndGivesBondAndExperience) {
    struct Case {
        std::uint32_t hunger, energy, bond;
        std::uint32_t new_hunger, new_energy, new_bond;
    };
    const Case cases[] = {
        {50, 50, 10, 43, 43, 11},
        {3, 50, 100, 0, 43, 100},
    };
    for (const Case& c : cases) {
        PetStore store(utc(2026, 3, 1, 12));
        ready(store, c.hunger, c.energy);
        store.edit([&](BexoProfile& p) {
            p.bond_level = c.bond;
            p.level_xp = 119;
        });
        const PetActionResult r = act(store, "play");
        EXPECT_EQ(r.outcome, "play_ok");
        EXPECT_EQ(r.seconds, 0u);
        EXPECT_EQ(r.profile.hunger, c.new_hunger);
        EXPECT_EQ(r.profile.energy, c.new_energy);
        EXPECT_EQ(r.profile.bond_level, c.new_bond);
        EXPECT_EQ(r.profile.level, 2u);
        EXPECT_EQ(r.profile.level_xp, 0u);
        EXPECT_EQ(r.profile.mood, derive_profile_mood(r.profile));
        EXPECT_EQ(store.profile(), r.profile);
        EXPECT_EQ(play_count(store), 1);
    }
}

TEST(PetAction, TwoPlaysPerHourWindow) {
    const TimePoint start = utc(2026, 3, 1, 12) + 500ms;
    PetStore store(start);
    ready(store, 100, 100);
    EXPECT_EQ(act(store, "play").outcome, "play_ok");
    store.at(start + 10min);
    EXPECT_EQ(act(store, "play").outcome, "play_ok");
    EXPECT_EQ(play_count(store), 2);

    store.at(start + 20min);
    const BexoProfile before = store.profile();
    PetActionResult r = act(store, "play");
    EXPECT_EQ(r.outcome, "reject_play_limit");
    EXPECT_EQ(r.seconds, 2400u);
    EXPECT_EQ(r.profile.energy, before.energy) << "a refused play costs nothing";
    EXPECT_EQ(play_count(store), 2);

    store.at(start + 3599s);
    EXPECT_EQ(act(store, "play").outcome, "reject_play_limit");

    store.at(start + 3600s);
    r = act(store, "play");
    EXPECT_EQ(r.outcome, "play_ok");
    EXPECT_EQ(play_count(store), 1);
    EXPECT_EQ(query_text(store.db, "SELECT window_started_at FROM action_rate_limits"),
              iso(start + 3600s));
}

TEST(PetAction, StoredWindowStartsThatCannotBeUsed) {
    struct Case {
        std::string started_at;
        std::uint32_t count;
        const char* outcome;
        std::uint32_t seconds;
    };
    const TimePoint now = utc(2026, 3, 1, 12);
    const Case cases[] = {
        {"garbage", 5, "play_ok", 0},  // unreadable: a new window
        {"  " + iso(now - 30min) + " ", 2, "reject_play_limit", 1800},
        // A future start counts from now: the wait is never longer than the hour.
        {iso(now + 1h), 2, "reject_play_limit", 3600},
        {iso(now + 24h * 3653), 2, "reject_play_limit", 3600},
        {iso(now - 3599s), 2, "reject_play_limit", 1},
    };
    for (const Case& c : cases) {
        PetStore store(now);
        ready(store, 100, 100);
        test::exec_ok(store.db, "INSERT INTO action_rate_limits VALUES ('play', '" + c.started_at +
                                    "', " + std::to_string(c.count) + ")");
        const PetActionResult r = act(store, "play");
        EXPECT_EQ(r.outcome, c.outcome) << c.started_at;
        EXPECT_EQ(r.seconds, c.seconds) << c.started_at;
    }
}

TEST(PetAction, PlayingWhenTooTiredForcesSleep) {
    const TimePoint start = utc(2026, 3, 1, 12);
    PetStore store(start);
    ready(store, 50, 6);
    const std::string decay_mark = store.profile().last_level_decay_at;
    store.at(start + 10min);
    const PetActionResult r = act(store, "play");
    EXPECT_EQ(r.outcome, "reject_forced_sleep");
    EXPECT_EQ(r.seconds, 200u);
    EXPECT_EQ(r.profile.activity_state, "forced_sleep");
    EXPECT_EQ(r.profile.activity_until, iso(store.now() + 200s));
    EXPECT_EQ(r.profile.mood, "sleepy");
    EXPECT_EQ(r.profile.energy, 6u);
    EXPECT_EQ(r.profile.last_energy_at, iso(store.now()));
    EXPECT_EQ(r.profile.last_level_decay_at, decay_mark) << "the decay mark stays";
    EXPECT_EQ(store.profile(), r.profile);
    EXPECT_EQ(play_count(store), 0) << "the window is stored but not raised";
}

TEST(PetAction, PlayThatEmptiesEnergyEndsInForcedSleep) {
    PetStore store(utc(2026, 3, 1, 12));
    ready(store, 50, 7);
    const PetActionResult r = act(store, "play");
    EXPECT_EQ(r.outcome, "play_ok");
    EXPECT_EQ(r.profile.energy, 0u);
    EXPECT_EQ(r.profile.activity_state, "forced_sleep");
    EXPECT_EQ(r.profile.activity_until, iso(store.now() + 200s));
    EXPECT_EQ(r.profile.mood, "sleepy");
    EXPECT_EQ(play_count(store), 1);
}

TEST(PetAction, DatabaseErrorsComeBackUnchanged) {
    PetStore store(utc(2026, 3, 1, 12));
    ready(store, 50, 50);
    test::exec_ok(store.db, "DROP TABLE action_rate_limits");
    auto r = apply_pet_action(store.db, "play");
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().display().find("no such table: action_rate_limits"), std::string::npos)
        << r.error().display();

    store.block_profile_updates();
    r = apply_pet_action(store.db, "feed");
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().display().find("profile is read-only"), std::string::npos);
}

TEST(WriteActionWindowState, InsertsThenOverwrites) {
    PetStore store(utc(2026, 3, 1));
    ASSERT_TRUE(write_action_window_state(store.db, "play", utc(2026, 3, 1, 9), 1).ok());
    ASSERT_TRUE(write_action_window_state(store.db, "play", utc(2026, 3, 1, 10) + 1ms, 7).ok());
    EXPECT_EQ(query_int(store.db, "SELECT COUNT(*) FROM action_rate_limits"), 1);
    EXPECT_EQ(query_text(store.db, "SELECT window_started_at FROM action_rate_limits"),
              "2026-03-01T10:00:00.001+00:00");
    EXPECT_EQ(play_count(store), 7);
}

}  // namespace
}  // namespace kivoro
