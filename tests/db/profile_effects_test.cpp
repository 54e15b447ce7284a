// Nudge markers, the wake-up, ordered sleep, challenge outcomes, reaction penalties and the
// cloud progress merge.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "db/challenge_outcome.hpp"
#include "db/cloud_merge.hpp"
#include "db/forced_sleep.hpp"
#include "db/nudges.hpp"
#include "db/pet_state.hpp"
#include "db/reaction_penalty.hpp"
#include "pet_fixture.hpp"

namespace kivoro {
namespace {

using namespace std::chrono_literals;
using test::iso;
using test::PetStore;
using test::utc;

// Unwraps a result for tests that need the value itself. A failed result records a non-fatal
// failure with the error text and yields a default-constructed T, so the test runs on and its
// later expectations compare against default fields. When several expectations fail together, the
// error text printed here is the one to read first.
template <class T>
T ok_value(DbResult<T> r) {
    if (!r.ok()) {
        ADD_FAILURE() << r.error().display();
        return {};
    }
    return std::move(r).value();
}

// Puts the pet into an activity that ends 60 seconds after the store's current clock. Tests of a
// busy pet must keep the clock short of that end: after advance(10s) there are 50 seconds left,
// after advance(20s) there are 40. The edit sets the state and its end, not the mood.
void make_busy(PetStore& store, const char* activity = "resting") {
    store.edit([&](BexoProfile& p) {
        p.activity_state = activity;
        p.activity_until = iso(store.now() + 60s);
    });
}

// ---- Nudges.

TEST(NudgeMarks, IdlePetTakesTheMoodAsGivenAndTheTimes) {
    const TimePoint start = utc(2026, 3, 1, 12);
    PetStore store(start);
    store.quiet_since(start, 80, 80);
    store.at(start + 10min);
    const std::string now = iso(store.now());

    // The leading space, the capital and the question mark must all survive. The cloud merge and
    // the reaction penalty differ here: they trim and lower-case the mood they accept.
    BexoProfile p = ok_value(mark_nudge_and_mood(store.db, " Curious?"));
    EXPECT_EQ(p.mood, " Curious?") << "not normalised";
    EXPECT_EQ(p.last_nudge_at, now);
    // A plain nudge leaves the wellness stamp at the start, ten minutes back.
    EXPECT_EQ(p.last_wellness_nudge_at, iso(start));
    // The returned profile must equal the row read back, so a field changed in memory but not
    // written, or the reverse, shows up here.
    EXPECT_EQ(store.profile(), p);

    // Moving the clock gives the second call a time of its own; otherwise last_nudge_at would
    // match even if the wellness call had not stamped it.
    store.advance(1s);
    p = ok_value(mark_wellness_nudge_and_mood(store.db, "calm"));
    EXPECT_EQ(p.mood, "calm");
    EXPECT_EQ(p.last_nudge_at, iso(store.now()));
    EXPECT_EQ(p.last_wellness_nudge_at, iso(store.now()));
    EXPECT_EQ(store.profile(), p);
}

// One busy pet goes through all three calls. They can share a store because none of them may
// change the mood, the nudge stamps or the milestones, and the clock stays 10 seconds into a
// 60-second activity.
TEST(NudgeMarks, ABusyPetIsOnlyRefreshed) {
    const TimePoint start = utc(2026, 3, 1, 12);
    PetStore store(start);
    store.quiet_since(start, 80, 80);
    make_busy(store);
    store.advance(10s);
    for (int variant = 0; variant < 3; ++variant) {
        BexoProfile p;
        if (variant == 0) p = ok_value(mark_nudge_and_mood(store.db, "happy"));
        if (variant == 1) p = ok_value(mark_wellness_nudge_and_mood(store.db, "happy"));
        if (variant == 2) {
            p = ok_value(mark_nudge_and_mood_with_flag(store.db, "happy", "story_offered"));
        }
        EXPECT_EQ(p.mood, "sleepy") << variant;
        EXPECT_EQ(p.last_nudge_at, iso(start)) << variant;
        EXPECT_EQ(p.last_wellness_nudge_at, iso(start)) << variant;
        // The third variant's flag is dropped along with its mood.
        EXPECT_EQ(p.milestone_data, std::vector<std::string>{"alive_1d"}) << variant;
        EXPECT_EQ(store.profile().last_seen_at, iso(store.now())) << "the refresh is stored";
    }
}

// Pins the order of the flag checks: trim, then the limit of 80 bytes, then the search for a
// duplicate. Eighty letters with three spaces at both ends make 86 bytes, yet the flag is taken
// because the spaces go first. A flag that is refused, blank or absent does not hold back the
// mood, which becomes "proud" in every case.
TEST(NudgeMarks, FlagsAreTrimmedBoundedAndAddedOnce) {
    struct Case {
        std::optional<std::string> flag;
        std::vector<std::string> milestones;
    };
    const Case cases[] = {
        {"story_offered", {"alive_1d", "story_offered"}},
        {"  story_offered \n", {"alive_1d", "story_offered"}},
        {"alive_1d", {"alive_1d"}},
        {std::string(80, 'f'), {"alive_1d", std::string(80, 'f')}},
        {std::string(81, 'f'), {"alive_1d"}},
        {"   " + std::string(80, 'f') + "   ", {"alive_1d", std::string(80, 'f')}},
        {"\u00e9" + std::string(79, 'f'), {"alive_1d"}},  // 81 bytes
        {"  ", {"alive_1d"}},
        {std::nullopt, {"alive_1d"}},
    };
    for (const Case& c : cases) {
        PetStore store(utc(2026, 3, 1, 12));
        std::optional<std::string_view> flag;
        // The view points into the case's own string, which outlives the call. An absent flag
        // stays nullopt rather than turning into an empty view.
        if (c.flag) flag = *c.flag;
        const BexoProfile p = ok_value(mark_nudge_and_mood_with_flag(store.db, "proud", flag));
        EXPECT_EQ(p.milestone_data, c.milestones) << c.flag.value_or("(none)");
        EXPECT_EQ(p.mood, "proud");
        EXPECT_EQ(store.profile().milestone_data, c.milestones);
    }
}

// ---- Wake-up and ordered sleep.

TEST(ConsumeWakePending, ClearsAPendingWakeOnce) {
    const TimePoint start = utc(2026, 3, 1, 12);
    PetStore store(start);
    store.quiet_since(start, 60, 10);
    store.edit([&](BexoProfile& p) {
        p.activity_state = "forced_sleep";
        p.activity_until = iso(start + 200s);
    });
    // The clock stands exactly on the stored end, so this also pins that an end equal to now
    // counts as reached: the same call ends the sleep and returns with the wake already consumed.
    store.at(start + 200s);
    BexoProfile p = ok_value(consume_wake_pending(store.db));
    EXPECT_FALSE(p.wake_pending);
    EXPECT_EQ(p.activity_state, "idle");
    // Ending the sleep restores energy: 10 before, 55 after.
    EXPECT_EQ(p.energy, 55u);
    // The expected mood is worked out from the returned profile, so a change to the mood rule does
    // not break this wake-up test.
    EXPECT_EQ(p.mood, derive_profile_mood(p));
    EXPECT_FALSE(store.profile().wake_pending);

    // With nothing left to wake, a repeated call still succeeds.
    p = ok_value(consume_wake_pending(store.db));
    EXPECT_FALSE(p.wake_pending);
}

// Two separate stores, since the first call changes the row. An idle pet gets a 200-second sleep
// counted from the current clock. A feeding pet keeps both its activity and that activity's
// original end.
TEST(ForceForcedSleepNow, OnlyAnIdlePetFallsAsleep) {
    const TimePoint start = utc(2026, 3, 1, 12);
    {
        PetStore store(start);
        store.quiet_since(start, 70, 70);
        store.at(start + 15min);
        const BexoProfile p = ok_value(force_forced_sleep_now(store.db));
        EXPECT_EQ(p.activity_state, "forced_sleep");
        EXPECT_EQ(p.activity_until, iso(store.now() + 200s));
        EXPECT_EQ(p.mood, "sleepy");
        // The decay mark moves to the moment sleep begins, so the 15 idle minutes before it are
        // not counted again later.
        EXPECT_EQ(p.last_level_decay_at, iso(store.now()));
        EXPECT_EQ(p.energy, 70u) << "energy is not touched";
        EXPECT_EQ(store.profile(), p);
    }
    {
        PetStore store(start);
        store.quiet_since(start, 70, 70);
        make_busy(store, "feeding");
        const BexoProfile p = ok_value(force_forced_sleep_now(store.db));
        EXPECT_EQ(p.activity_state, "feeding");
        EXPECT_EQ(p.activity_until, iso(start + 60s));
    }
}

// ---- Challenges.

TEST(ChallengeOutcome, GainsAreCappedAndSetTheMood) {
    // The gains are what the caller asks for; the new_ fields are what is left after the caps. In
    // the first row 100 energy counts as 40 (40 to 80) and 50 bond as 20 (50 to 70). 500
    // experience counts as 180: level 1 uses up 120 of it, leaving 60 at level 2.
    struct Case {
        bool success;
        std::uint32_t energy, energy_gain, xp_gain, bond_gain;
        std::uint32_t new_energy, new_level, new_xp, new_bond;
        // A win turns on the energy after the gain: 30 + 40 = 70 gives "excited", 29 + 40 = 69
        // gives "happy". A loss ignores all three gains, takes one energy and gives "sad".
        const char* mood;
    };
    // Level 1 with 0 experience, bond 50 before.
    const Case cases[] = {
        {true, 40, 100, 500, 50, 80, 2, 60, 70, "excited"},
        {true, 29, 40, 0, 0, 69, 1, 0, 50, "happy"},
        {true, 30, 40, 0, 0, 70, 1, 0, 50, "excited"},
        {true, 90, 40, 119, 20, 100, 1, 119, 70, "excited"},
        {true, 20, 0, 0, 0, 20, 1, 0, 50, "happy"},
        {false, 20, 40, 180, 20, 19, 1, 0, 50, "sad"},
    };
    for (const Case& c : cases) {
        PetStore store(utc(2026, 3, 1, 12));
        store.quiet_since(store.now(), 50, c.energy);
        // Bond is set apart from the other values because quiet_since is given no bond, and 50
        // leaves room to see the cap of 20.
        store.edit([](BexoProfile& p) { p.bond_level = 50; });
        const BexoProfile p = ok_value(
            apply_challenge_outcome(store.db, c.success, c.energy_gain, c.xp_gain, c.bond_gain));
        const std::string label = std::string(c.success ? "won " : "lost ") +
                                  std::to_string(c.energy) + " +" + std::to_string(c.energy_gain);
        EXPECT_EQ(p.energy, c.new_energy) << label;
        EXPECT_EQ(p.level, c.new_level) << label;
        EXPECT_EQ(p.level_xp, c.new_xp) << label;
        EXPECT_EQ(p.bond_level, c.new_bond) << label;
        EXPECT_EQ(p.mood, c.mood) << label;
        EXPECT_EQ(p.last_energy_at, iso(store.now()));
        EXPECT_EQ(store.profile(), p);
    }
}

// The loss takes energy from 1 to 0, and reaching 0 puts the pet to sleep even in the middle of
// feeding. The sleep's own 200 seconds replace the feeding end, and "sleepy" wins over the "sad"
// of an ordinary loss.
TEST(ChallengeOutcome, AFailureOnTheLastEnergyForcesSleepWhateverTheActivity) {
    for (const char* activity : {"idle", "feeding"}) {
        PetStore store(utc(2026, 3, 1, 12));
        store.quiet_since(store.now(), 50, 1);
        if (std::string(activity) != "idle") make_busy(store, activity);
        const BexoProfile p = ok_value(apply_challenge_outcome(store.db, false, 0, 0, 0));
        EXPECT_EQ(p.energy, 0u) << activity;
        EXPECT_EQ(p.activity_state, "forced_sleep") << activity;
        EXPECT_EQ(p.activity_until, iso(store.now() + 200s)) << activity;
        EXPECT_EQ(p.mood, "sleepy") << activity;
    }
}

// ---- Reaction penalty.

TEST(ReactionPenalty, BondChangeIsLimitedAndMoodOverridesAreChecked) {
    // One call moves the bond by at most 12 down or 8 up, and the result is then held to 0..100:
    // -50 on 50 gives 38, +50 on 50 gives 58, -5 on 3 gives 0, and +8 on 97 gives 100.
    struct Case {
        std::int32_t change;
        std::uint32_t bond;
        // An override is trimmed and lower-cased, then checked against the moods this call
        // accepts. "PLAYFUL " and " worried" pass; "excited" and the empty string do not, and the
        // pet keeps its own mood. Unlike a nudge, an accepted override applies to a busy pet too.
        std::optional<std::string> mood;
        std::uint32_t new_bond;
        const char* new_mood;  // the mood a busy (resting) pet keeps is "sleepy"
    };
    const Case cases[] = {
        {-50, 50, std::nullopt, 38, "sleepy"}, {50, 50, std::nullopt, 58, "sleepy"},
        {-5, 3, std::nullopt, 0, "sleepy"},    {8, 97, std::nullopt, 100, "sleepy"},
        {0, 50, "PLAYFUL ", 50, "playful"},    {-1, 50, "excited", 49, "sleepy"},
        {-1, 50, " worried", 49, "worried"},   {-1, 50, "", 49, "sleepy"},
    };
    for (const Case& c : cases) {
        const TimePoint start = utc(2026, 3, 1, 12);
        PetStore store(start);
        store.quiet_since(start, 50, 50);
        store.edit([&](BexoProfile& p) { p.bond_level = c.bond; });
        make_busy(store);
        // Twenty of the 60 seconds have passed, so the refresh must leave the pet resting.
        store.advance(20s);
        std::optional<std::string_view> mood;
        if (c.mood) mood = *c.mood;
        const BexoProfile p = ok_value(apply_companion_reaction_penalty(store.db, c.change, mood));
        EXPECT_EQ(p.bond_level, c.new_bond) << c.change << " on " << c.bond;
        EXPECT_EQ(p.mood, c.new_mood) << c.mood.value_or("(none)");
        EXPECT_EQ(p.activity_state, "resting");
        EXPECT_EQ(store.profile(), p);
    }
}

// The hunger and energy stamps must stay at the start. If they moved without a decay step, the 20
// minutes already waited would be lost and the next step would come late.
TEST(ReactionPenalty, RestampsOnlyLastSeenAndTheDecayMark) {
    const TimePoint start = utc(2026, 3, 1, 12);
    PetStore store(start);
    store.quiet_since(start, 50, 50);
    store.at(start + 20min);  // idle, below every decay period
    const BexoProfile p = ok_value(apply_companion_reaction_penalty(store.db, -2, std::nullopt));
    EXPECT_EQ(p.last_seen_at, iso(store.now()));
    EXPECT_EQ(p.last_level_decay_at, iso(store.now()));
    EXPECT_EQ(p.last_hunger_at, iso(start));
    EXPECT_EQ(p.last_energy_at, iso(start));
}

// ---- Cloud merge.

TEST(CloudMerge, OverwritesWithoutBringingThePetUpToDate) {
    const TimePoint start = utc(2026, 3, 1, 12);
    PetStore store(start);
    store.quiet_since(start, 90, 90);
    // Local values are set higher than the cloud's where the two overlap, so keeping the larger
    // one would fail the test.
    store.edit([](BexoProfile& p) {
        p.level = 9;
        p.level_xp = 100;
        p.bond_level = 60;
        p.conversation_count = 500;
        p.active_days = 30;
        p.activity_state = "feeding";
        // This end lies almost 100 hours in the past by the time of the merge. A refresh would end
        // the feeding, so finding it unchanged shows that none ran.
        p.activity_until = "2026-03-01T12:01:00+00:00";
        p.milestone_data = {"alive_1d", "story_told"};
        p.active_session_started_at = "";
    });
    store.at(start + 100h);
    // Fields left unset here, such as level_xp and active_days, must keep their local values.
    CloudProfileProgress cloud;
    cloud.level = 3;
    cloud.bond_level = 250;
    cloud.conversation_count = 12;  // lower than the local 500: still taken
    cloud.energy = 40;
    cloud.mood = " Excited";
    const BexoProfile p = ok_value(merge_cloud_profile_progress(store.db, cloud));

    EXPECT_EQ(p.level, 3u);
    EXPECT_EQ(p.level_xp, 100u);
    // The requirement follows the merged level, not the old level 9: 120 + 28 * (3 - 1) = 176.
    EXPECT_EQ(p.level_xp_required, 176u);
    EXPECT_EQ(p.bond_level, 100u);
    EXPECT_EQ(p.conversation_count, 12u);
    EXPECT_EQ(p.active_days, 30u);
    EXPECT_EQ(p.energy, 40u);
    EXPECT_EQ(p.hunger, 90u) << "no decay for the 100 hours";
    EXPECT_EQ(p.mood, "excited");
    EXPECT_EQ(p.activity_state, "feeding") << "the activity is not ended";
    EXPECT_EQ(p.milestone_data, (std::vector<std::string>{"alive_1d", "story_told"}));
    // 100 hours are four days and four hours, and the first day counts as 1, which gives 5.
    EXPECT_EQ(p.days_alive, 5u);
    EXPECT_EQ(p.growth_stage, "infant");
    const std::string now = iso(store.now());
    // All these times restart at the merge, so the 100 hours are not charged as decay by a later
    // refresh. The session start is among them because it was empty.
    for (const std::string* stamp : {&p.last_seen_at, &p.last_hunger_at, &p.last_energy_at,
                                     &p.last_level_decay_at, &p.active_session_started_at}) {
        EXPECT_EQ(*stamp, now);
    }
    EXPECT_EQ(store.profile(), p);
}

TEST(CloudMerge, ValuesAreClampedAndReLevelled) {
    struct Case {
        CloudProfileProgress cloud;
        std::uint32_t level, level_xp, active_days, hunger;
        std::string mood;
    };
    // Starts from an empty progress and lets the case fill in one field, so each row shows the
    // effect of that field alone; the last row sends nothing and changes nothing.
    auto progress = [](auto fill) {
        CloudProfileProgress c;
        fill(c);
        return c;
    };
    // Stored before: level 2 with 10 experience, active days 4, hunger 70, mood "idle".
    const Case cases[] = {
        {progress([](auto& c) { c.level = 0; }), 1, 10, 4, 70, "idle"},
        {progress([](auto& c) { c.level_xp = 130; }), 2, 130, 4, 70, "idle"},
        {progress([](auto& c) { c.level_xp = 150; }), 3, 2, 4, 70, "idle"},
        {progress([](auto& c) { c.active_days = 0; }), 2, 10, 1, 70, "idle"},
        {progress([](auto& c) { c.hunger = 4000; }), 2, 10, 4, 100, "idle"},
        {progress([](auto& c) { c.mood = "blink"; }), 2, 10, 4, 70, "idle"},
        {progress([](auto&) {}), 2, 10, 4, 70, "idle"},
    };
    // Level 2 needs 120 + 28 = 148 experience. So 130 stays as it is, while 150 moves the pet to
    // level 3 with 2 left over. Level and active days have a floor of 1, hunger stops at 100, and
    // an unknown mood is ignored.
    for (const Case& c : cases) {
        PetStore store(utc(2026, 3, 1, 12));
        store.edit([](BexoProfile& p) {
            p.level = 2;
            p.level_xp = 10;
            p.active_days = 4;
            p.hunger = 70;
            p.mood = "idle";
        });
        const BexoProfile p = ok_value(merge_cloud_profile_progress(store.db, c.cloud));
        EXPECT_EQ(p.level, c.level);
        EXPECT_EQ(p.level_xp, c.level_xp);
        EXPECT_EQ(p.active_days, c.active_days);
        EXPECT_EQ(p.hunger, c.hunger);
        EXPECT_EQ(p.mood, c.mood);
    }
}

// Experience and conversations stop at 2,000,000,000, but the level does not. At level
// 4,000,000,000 the requirement is 112,000,000,092, too large for 32 bits: cut to 32 bits it would
// be 330,850,396, the capped experience would exceed it, and the level would rise.
TEST(CloudMerge, CountersAreCappedAtTwoBillion) {
    PetStore store(utc(2026, 3, 1, 12));
    const std::string session = store.profile().active_session_started_at;
    // The hour makes a restamped session start differ from the stored one.
    store.advance(1h);
    CloudProfileProgress cloud;
    cloud.level = 4'000'000'000u;
    cloud.level_xp = 4'000'000'000u;
    cloud.conversation_count = 4'000'000'000u;
    const BexoProfile p = ok_value(merge_cloud_profile_progress(store.db, cloud));
    EXPECT_EQ(p.conversation_count, 2'000'000'000u);
    EXPECT_EQ(p.level, 4'000'000'000u) << "2e9 experience is below the requirement up there";
    EXPECT_EQ(p.level_xp, 2'000'000'000u);
    EXPECT_EQ(p.active_session_started_at, session) << "a set session start stays";
}

// Calls all six effects while updates to the profile row are refused, and expects the database's
// own message each time.
TEST(ProfileEffects, StoreErrorsComeBackUnchanged) {
    PetStore store(utc(2026, 3, 1, 12));
    store.block_profile_updates();
    // ASSERT_FALSE leaves just this lambda, so one call that wrongly succeeds does not stop the
    // checks after it. The message is searched for rather than compared whole, since display() may
    // put other text around it.
    const auto expect_blocked = [](const auto& r, const char* name) {
        ASSERT_FALSE(r.ok()) << name;
        EXPECT_NE(r.error().display().find("profile is read-only"), std::string::npos) << name;
    };
    expect_blocked(mark_nudge_and_mood(store.db, "happy"), "nudge");
    // Nothing to wake: only the refresh writes, and only once the clock has moved.
    store.advance(std::chrono::seconds(1));
    expect_blocked(consume_wake_pending(store.db), "wake");
    expect_blocked(force_forced_sleep_now(store.db), "sleep");
    expect_blocked(apply_challenge_outcome(store.db, true, 1, 1, 1), "challenge");
    expect_blocked(apply_companion_reaction_penalty(store.db, 1, std::nullopt), "penalty");
    // Even an empty progress writes the row, because the merge stamps its times.
    expect_blocked(merge_cloud_profile_progress(store.db, {}), "merge");

    // The block covers updates, so the delete still goes through. With no row to read, the merge
    // must report that instead of the refused write.
    test::exec_ok(store.db, "DELETE FROM bexo_profile");
    auto r = merge_cloud_profile_progress(store.db, {});
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(r.error().is_no_rows());
}

}  // namespace
}  // namespace kivoro
