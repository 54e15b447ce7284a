/*
 * Checks how the profile row is read and written by putting values into it with raw SQL, loading
 * them, and comparing the result with what a repaired row should give. Loading holds numbers and
 * times to their ranges, and a missing row is the one case here that makes it fail. Persisting
 * writes the fields back to an existing row, apart from the creation time, and the experience
 * requirement is worked out from the level on the next load. The cases use a fresh store and a
 * fixed clock, so no row affects the next and expected times are exact.
 */
#include "db/profile_store.hpp"

#include <gtest/gtest.h>

#include <string>

#include "pet_fixture.hpp"

namespace kivoro {
namespace {

using test::exec_ok;
using test::iso;
using test::PetStore;
using test::query_int;
using test::query_text;
using test::utc;

// Later tests change one or two columns and rely on the rest keeping these seeded values, such as
// hunger 85, energy 90 and level 1.
TEST(LoadProfile, ReadsTheSeededRow) {
    PetStore store(utc(2026, 3, 1, 9));
    const BexoProfile p = store.profile();
    const std::string t = "2026-03-01T09:00:00+00:00";
    EXPECT_EQ(p.created_at, t);
    EXPECT_EQ(p.last_wellness_nudge_at, t);
    EXPECT_EQ(p.milestone_data, std::vector<std::string>{"alive_1d"});
    EXPECT_EQ(p.level, 1u);
    EXPECT_EQ(p.level_xp_required, 120u);
    EXPECT_EQ(p.hunger, 85u);
    EXPECT_EQ(p.energy, 90u);
    EXPECT_FALSE(p.wake_pending);
}

// Covers repairs that involve more than one field or a list. Level 1 with 130 experience becomes
// level 2 with 10, since level 1 needs 120. Milestone text that is no list, or a list holding
// anything but strings, reads as empty as a whole: "a" is dropped together with the 3. A good list
// keeps its stored order. A wake flag of 1 means pending, and 2 does not.
TEST(LoadProfile, KeepsStoredValuesInRange) {
    struct Case {
        const char* assignments;
        std::uint32_t bond, level, level_xp;
        std::vector<std::string> milestones;
        bool wake_pending;
    };
    const Case cases[] = {
        {"bond_level = 150", 100, 1, 0, {"alive_1d"}, false},
        {"level = 0, level_xp = 5", 0, 1, 5, {"alive_1d"}, false},
        {"level = 1, level_xp = 130", 0, 2, 10, {"alive_1d"}, false},
        {"milestone_data = 'not a list'", 0, 1, 0, {}, false},
        {"milestone_data = '[\"a\", 3]'", 0, 1, 0, {}, false},
        {"milestone_data = '[\"x\",\"alive_1d\"]'", 0, 1, 0, {"x", "alive_1d"}, false},
        {"wake_pending = 2", 0, 1, 0, {"alive_1d"}, false},
        {"wake_pending = 1", 0, 1, 0, {"alive_1d"}, true},
    };
    for (const Case& c : cases) {
        PetStore store(utc(2026, 3, 1));
        // Raw SQL puts in values that the typed profile could not hold or would have written in
        // proper form.
        exec_ok(store.db, std::string("UPDATE bexo_profile SET ") + c.assignments);
        auto p = load_profile(store.db);
        // An assertion rather than an expectation, because the lines below read through the result
        // and need it to hold a profile.
        ASSERT_TRUE(p.ok()) << c.assignments << ": " << p.error().display();
        EXPECT_EQ(p->bond_level, c.bond) << c.assignments;
        EXPECT_EQ(p->level, c.level) << c.assignments;
        EXPECT_EQ(p->level_xp, c.level_xp) << c.assignments;
        // The expected level is at least 1 in all cases, so the unsigned subtraction cannot wrap.
        EXPECT_EQ(p->level_xp_required, 120 + 28 * (c.level - 1)) << c.assignments;
        EXPECT_EQ(p->milestone_data, c.milestones) << c.assignments;
        EXPECT_EQ(p->wake_pending, c.wake_pending) << c.assignments;
    }
}

// A stored number outside its range, or no number at all, never fails the read: it is held
// to the range, or reads as the column's default.
TEST(LoadProfile, ClampsStoredNumbersInsteadOfFailing) {
    struct Case {
        const char* assignments;
        // A pointer to member lets one loop check whichever field the row's SQL changed.
        std::uint32_t BexoProfile::*field;
        std::uint32_t expected;
    };
    // The largest 32-bit unsigned value, the ceiling for counters with no smaller range of their
    // own.
    constexpr std::uint32_t kTop = 4294967295u;
    // The clamp must come before narrowing to 32 bits: 4294967296 is 2^32 and would otherwise turn
    // into energy 0 instead of 100. Fractions are cut, so 85.5 gives 85. Text and blobs read as
    // the default, which is 90 for energy and 85 for hunger.
    const Case cases[] = {
        {"hunger = -1", &BexoProfile::hunger, 0},
        {"hunger = 250", &BexoProfile::hunger, 100},
        {"energy = 4294967296", &BexoProfile::energy, 100},
        {"energy = 85.5", &BexoProfile::energy, 85},
        {"energy = 'full'", &BexoProfile::energy, 90},
        {"hunger = x'00'", &BexoProfile::hunger, 85},
        {"level = -5", &BexoProfile::level, 1},
        {"level = 'high'", &BexoProfile::level, 1},
        {"bond_level = -20", &BexoProfile::bond_level, 0},
        {"level_xp = -3", &BexoProfile::level_xp, 0},
        {"conversation_count = -1", &BexoProfile::conversation_count, 0},
        {"conversation_count = 9000000000", &BexoProfile::conversation_count, kTop},
        {"active_days = -2", &BexoProfile::active_days, 0},
        {"active_days = 1e300", &BexoProfile::active_days, kTop},
        {"days_alive = -7", &BexoProfile::days_alive, 0},
    };
    for (const Case& c : cases) {
        PetStore store(utc(2026, 3, 1));
        exec_ok(store.db, std::string("UPDATE bexo_profile SET ") + c.assignments);
        auto p = load_profile(store.db);
        ASSERT_TRUE(p.ok()) << c.assignments << ": " << p.error().display();
        EXPECT_EQ((*p).*c.field, c.expected) << c.assignments;
    }
}

// A clock that once ran ahead leaves ends years away. An activity or cool-down end reads as at
// most the longest its activity or cool-down lasts from now, and a remark stamp as at most now;
// ends within that, past ones and unreadable ones read as stored.
TEST(LoadProfile, EndsAheadOfTheirLongestLengthReadAsThatLength) {
    using namespace std::chrono_literals;
    const TimePoint now = utc(2026, 3, 1, 12);
    struct Field {
        const char* column;
        // The limit for activity_until depends on the activity, so both columns are set together.
        // An unknown state such as "dozing" gets the longest activity limit, 200 seconds.
        const char* activity;  // activity_state of the row
        std::string BexoProfile::*field;
        // Zero is for stamps of past events, which may not lie after now.
        std::chrono::seconds longest;
    };
    const Field fields[] = {
        {"activity_until", "feeding", &BexoProfile::activity_until, 60s},
        {"activity_until", "resting", &BexoProfile::activity_until, 140s},
        {"activity_until", "forced_sleep", &BexoProfile::activity_until, 200s},
        {"activity_until", "dozing", &BexoProfile::activity_until, 200s},  // the longest of all
        {"feed_cooldown_until", "idle", &BexoProfile::feed_cooldown_until, 140s},
        {"rest_cooldown_until", "idle", &BexoProfile::rest_cooldown_until, 260s},
        {"last_nudge_at", "idle", &BexoProfile::last_nudge_at, 0s},
        {"last_wellness_nudge_at", "idle", &BexoProfile::last_wellness_nudge_at, 0s},
    };
    for (const Field& f : fields) {
        const std::string bound = iso(now + f.longest);
        const std::string within = iso(now + f.longest - 500ms);
        // Pairs of stored text and the text expected back. A time beyond the bound is replaced by
        // the bound in the usual form, so the "Z" spelling does not survive. For a zero limit,
        // "just within" is half a second ago.
        const std::pair<std::string, std::string> cases[] = {
            {iso(now + 24h * 3653), bound},      // ten years ahead
            {"2100-01-01T00:00:00Z", bound},     // another form of a far time
            {iso(now + f.longest + 1s), bound},  // a second beyond
            {bound, bound},                      // at the bound
            {within, within},                    // just within
            {iso(now - 3h), iso(now - 3h)},      // past
            {"soon", "soon"},                    // unreadable
        };
        for (const auto& [stored, read] : cases) {
            PetStore store(now);
            exec_ok(store.db, std::string("UPDATE bexo_profile SET activity_state = '") +
                                  f.activity + "', " + f.column + " = '" + stored + "'");
            EXPECT_EQ(store.profile().*f.field, read)
                << f.column << " " << f.activity << " " << stored;
        }
    }
    // An idle pet's activity end means nothing and is not touched.
    PetStore store(now);
    exec_ok(store.db, "UPDATE bexo_profile SET activity_state = 'idle', activity_until = '" +
                          iso(now + 24h * 3653) + "'");
    EXPECT_EQ(store.profile().activity_until, iso(now + 24h * 3653));
}

// Unlike a bad value, a missing row has nothing to fall back on. The exact text is pinned.
TEST(LoadProfile, AMissingRowIsAnError) {
    PetStore store(utc(2026, 3, 1));
    exec_ok(store.db, "DELETE FROM bexo_profile");
    auto p = load_profile(store.db);
    ASSERT_FALSE(p.ok());
    EXPECT_EQ(p.error().display(), "Query returned no rows");
}

TEST(LoadProfile, AWakeFlagThatIsNoNumberReadsAsNotPending) {
    PetStore store(utc(2026, 3, 1));
    exec_ok(store.db, "UPDATE bexo_profile SET wake_pending = 'yes'");
    auto p = load_profile(store.db);
    ASSERT_TRUE(p.ok()) << p.error().display();
    EXPECT_FALSE(p->wake_pending);
}

// Gives the fields values unlike the seeded ones, and the unchecked times a different letter each,
// so two swapped columns would show up. The letters are not readable as times and therefore pass
// the load limits unchanged. last_seen_at is three days ahead of the clock and must also come back
// as stored.
TEST(PersistProfile, WritesEveryColumnButCreatedAt) {
    PetStore store(utc(2026, 3, 1));
    BexoProfile p = store.profile();
    p.created_at = "1999-01-01T00:00:00+00:00";
    p.days_alive = 4;
    p.bond_level = 33;
    p.level = 3;
    p.level_xp = 7;
    p.conversation_count = 41;
    p.active_days = 2;
    p.last_seen_at = "2026-03-04T00:00:00+00:00";
    p.milestone_data = {"alive_1d", "story \"told\""};
    p.mood = "curious";
    p.hunger = 12;
    p.energy = 34;
    p.growth_stage = "infant";
    p.last_nudge_at = "n";
    p.activity_state = "resting";
    p.activity_until = "u";
    p.feed_cooldown_until = "f";
    p.rest_cooldown_until = "r";
    p.wake_pending = true;
    p.last_hunger_at = "h";
    p.last_energy_at = "e";
    p.active_session_started_at = "s";
    p.last_level_decay_at = "d";
    p.last_wellness_nudge_at = "w";
    store.store(p);

    // The list is stored as compact JSON with inner quotes escaped. Reading the column directly
    // checks the stored form, which a round trip alone would not.
    EXPECT_EQ(query_text(store.db, "SELECT milestone_data FROM bexo_profile"),
              R"(["alive_1d","story \"told\""])");
    EXPECT_EQ(query_int(store.db, "SELECT wake_pending FROM bexo_profile"), 1);
    EXPECT_EQ(query_text(store.db, "SELECT created_at FROM bexo_profile"),
              "2026-03-01T00:00:00+00:00");

    BexoProfile back = store.profile();
    // Two fields are expected to differ from what was handed in: the creation time keeps its
    // seeded value, and the requirement is worked out for level 3 as 120 + 28 * 2 = 176.
    p.created_at = "2026-03-01T00:00:00+00:00";
    p.level_xp_required = 176;
    EXPECT_EQ(back, p);
}

// Persisting updates and does not insert: with the row gone it reports success and the table stays
// empty. Callers cannot learn from the result that nothing was written.
TEST(PersistProfile, NoRowIsNotAnError) {
    PetStore store(utc(2026, 3, 1));
    const BexoProfile p = store.profile();
    exec_ok(store.db, "DELETE FROM bexo_profile");
    EXPECT_TRUE(persist_profile(store.db, p).ok());
    EXPECT_EQ(query_int(store.db, "SELECT COUNT(*) FROM bexo_profile"), 0);
}

}  // namespace
}  // namespace kivoro
