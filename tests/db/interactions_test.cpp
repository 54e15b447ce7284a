#include "db/interactions.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "pet_fixture.hpp"

namespace kivoro {
namespace {

using namespace std::chrono_literals;
using test::iso;
using test::PetStore;
using test::utc;

TEST(RegisterInteraction, BondExperienceNeedsAndMoodOfOneTurn) {
    struct Case {
        std::uint32_t hunger, energy, bond, count_before;
        std::optional<std::string> emotion;
        std::uint32_t new_bond, xp_gain;
        const char* mood;
    };
    const Case cases[] = {
        // Needs test before the turn for the bond, after it for the experience.
        {26, 25, 10, 0, std::nullopt, 11, 1, "calm"},
        {27, 26, 10, 0, std::nullopt, 11, 2, "calm"},
        {25, 50, 10, 0, std::nullopt, 10, 1, "idle"},
        // Every 20th counted turn adds a point.
        {50, 50, 10, 19, std::nullopt, 12, 2, "idle"},
        {50, 50, 10, 39, "happy", 13, 3, "happy"},
        {50, 50, 10, 20, std::nullopt, 11, 2, "idle"},
        // Emotions, compared exactly for bond and experience, normalised for the mood.
        {50, 50, 10, 0, "angry", 9, 2, "angry"},
        {50, 50, 10, 0, "worried", 10, 2, "worried"},
        {50, 50, 10, 0, "proud", 12, 3, "proud"},
        {50, 50, 10, 0, " Proud ", 11, 2, "proud"},
        {50, 50, 10, 0, "thinking", 11, 2, "idle"},
        {50, 50, 10, 0, "idle", 11, 2, "idle"},
        {50, 50, 80, 0, "idle", 81, 2, "happy"},
        // The bond stays within 0..100.
        {10, 50, 0, 0, "angry", 0, 1, "angry"},
        {50, 50, 100, 19, "happy", 100, 3, "happy"},
    };
    for (const Case& c : cases) {
        PetStore store(utc(2026, 3, 1, 12));
        store.quiet_since(store.now(), c.hunger, c.energy);
        store.edit([&](BexoProfile& p) {
            p.bond_level = c.bond;
            p.conversation_count = c.count_before;
        });
        store.advance(5min);
        std::optional<std::string_view> emotion;
        if (c.emotion) emotion = *c.emotion;
        auto r = register_interaction(store.db, emotion);
        ASSERT_TRUE(r.ok()) << r.error().display();
        const std::string label = std::to_string(c.hunger) + "/" + std::to_string(c.energy) +
                                  " bond " + std::to_string(c.bond) + " #" +
                                  std::to_string(c.count_before) + " " + c.emotion.value_or("-");
        EXPECT_EQ(r->conversation_count, c.count_before + 1) << label;
        EXPECT_EQ(r->bond_level, c.new_bond) << label;
        EXPECT_EQ(r->level_xp, c.xp_gain) << label;
        EXPECT_EQ(r->hunger, c.hunger - 1) << label;
        EXPECT_EQ(r->energy, c.energy - 1) << label;
        EXPECT_EQ(r->mood, c.mood) << label;
        EXPECT_EQ(r->last_hunger_at, iso(store.now())) << label;
        EXPECT_EQ(r->last_level_decay_at, iso(store.now())) << label;
        EXPECT_EQ(store.profile(), r.value()) << label;
    }
}

TEST(RegisterInteraction, ABusyPetDoesNotCountTheTurn) {
    PetStore store(utc(2026, 3, 1, 12));
    store.quiet_since(store.now(), 50, 50);
    store.edit([&](BexoProfile& p) {
        p.activity_state = "feeding";
        p.activity_until = iso(store.now() + 30s);
        p.conversation_count = 7;
    });
    auto r = register_interaction(store.db, std::string_view("happy"));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->conversation_count, 7u);
    EXPECT_EQ(r->hunger, 50u);
    EXPECT_EQ(r->mood, "happy");
    EXPECT_EQ(store.profile(), r.value());
}

TEST(RegisterInteraction, TheLastPointOfEnergyEndsInForcedSleep) {
    PetStore store(utc(2026, 3, 1, 12));
    store.quiet_since(store.now(), 50, 1);
    auto r = register_interaction(store.db, std::nullopt);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->energy, 0u);
    EXPECT_EQ(r->activity_state, "forced_sleep");
    EXPECT_EQ(r->activity_until, iso(store.now() + 200s));
    EXPECT_EQ(r->mood, "sleepy");
}

}  // namespace
}  // namespace kivoro
