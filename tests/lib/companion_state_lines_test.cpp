// The chat's state lines, and the three commands that hand profile changes to the store.

#include <gtest/gtest.h>

#include <string>

#include "companion_fixture.hpp"
#include "lib/companion/state_lines.hpp"

namespace kivoro {
namespace {

AppConfig config_in(const char* language, std::optional<std::string> name = std::nullopt) {
    AppConfig config;
    config.language = language;
    config.user_name = std::move(name);
    return config;
}

TEST(BusyStateLine, ByActivityLanguageAndTimeLeft) {
    struct Case {
        const char* language;
        const char* activity;
        std::uint32_t seconds;
        const char* line;
        const char* mood;
    };
    const Case cases[] = {
        {"en", "feeding", 45,
         "I am still eating now, friend. I cannot answer properly yet. Give me about 1 minute, "
         "then I can chat again.",
         "happy"},
        {"id", "feeding", 45,
         "Aku masih makan dulu, teman. Aku belum bisa jawab pertanyaan dulu. Kasih aku sekitar 1 "
         "menit, habis itu kita ngobrol lagi.",
         "happy"},
        {"en", "resting", 0,
         "I am still recharging in rest mode, friend. I cannot answer properly yet. I will be back "
         "in about a moment.",
         "sleepy"},
        {"id", "resting", 0,
         "Aku masih mode istirahat recharge, teman. Aku belum bisa jawab pertanyaan dulu. Aku "
         "balik sekitar sebentar.",
         "sleepy"},
        {"en", "forced_sleep", 200,
         "My energy is depleted, friend. I cannot answer questions now because I must sleep. I "
         "will wake in about 4 minutes.",
         "sleepy"},
        {"id", "idle", 121,
         "Energi aku habis, teman. Aku belum bisa jawab pertanyaan sekarang karena harus tidur. "
         "Aku "
         "bangun sekitar 3 menit.",
         "sleepy"},
    };
    for (const Case& c : cases) {
        const LineVariant line = busy_state_line(config_in(c.language), c.activity, c.seconds);
        EXPECT_EQ(line.text, c.line) << c.language << " " << c.activity;
        EXPECT_EQ(line.mood, c.mood) << c.language << " " << c.activity;
    }
    EXPECT_EQ(busy_state_line(config_in("en", "Rina"), "feeding", 60).text.substr(0, 29),
              "I am still eating now, Rina. ");
}

TEST(HungryStateLine, IndonesianNamesThePet) {
    AppConfig en = config_in("en", "Rina");
    en.poddo_name = "Momo";
    EXPECT_EQ(
        hungry_state_line(en, 7),
        (LineVariant{"My food reserve is very low now (7/100), Rina. I cannot answer properly "
                     "before a feed. Please press Feed first, then I will continue.",
                     "worried"}));

    AppConfig id = config_in("id");
    id.poddo_name = "Momo";
    EXPECT_EQ(hungry_state_line(id, 3),
              (LineVariant{"Cadangan makan aku tinggal sedikit banget (3/100), teman. Momo belum "
                           "bisa jawab pertanyaan dengan baik sebelum di-feed. Tolong klik Feed "
                           "dulu ya, habis itu aku lanjut.",
                           "worried"}));
    id.poddo_name = "  ";
    EXPECT_NE(hungry_state_line(id, 3).text.find(", teman. Kivoro belum bisa"), std::string::npos);
}

// ---- The profile commands.

struct ProfileCommand : test::CompanionCommandTest {};

TEST_F(ProfileCommand, ChallengeOutcomePassesEachGainToItsField) {
    settle(60, 50);
    edit([](BexoProfile& p) { p.bond_level = 10; });
    const auto won = ok_call("apply_challenge_outcome",
                             R"({"success":true,"energyGain":5,"xpGain":7,"bondGain":3})");
    EXPECT_EQ(won["energy"], 55);
    EXPECT_EQ(won["level_xp"], 7);
    EXPECT_EQ(won["bond_level"], 13);
    EXPECT_EQ(won["mood"], "happy");
    EXPECT_EQ(profile().energy, 55u) << "persisted";

    // No gains: the success still sets the mood.
    settle(60, 80);
    const auto bare = ok_call("apply_challenge_outcome", R"({"success":true})");
    EXPECT_EQ(bare["energy"], 80);
    EXPECT_EQ(bare["mood"], "excited");

    const auto lost = ok_call("apply_challenge_outcome", R"({"success":false,"energyGain":30})");
    EXPECT_EQ(lost["energy"], 79);
    EXPECT_EQ(lost["mood"], "sad");
}

TEST_F(ProfileCommand, ReactionPenaltyMovesBondAndMood) {
    settle();
    edit([](BexoProfile& p) { p.bond_level = 50; });
    const auto hurt = ok_call("apply_companion_reaction_penalty",
                              R"({"bondDelta":-30,"moodOverride":" Angry "})");
    EXPECT_EQ(hurt["bond_level"], 38);
    EXPECT_EQ(hurt["mood"], "angry");

    const auto unknown_mood =
        ok_call("apply_companion_reaction_penalty", R"({"bondDelta":2,"moodOverride":"proud"})");
    EXPECT_EQ(unknown_mood["bond_level"], 40);
    EXPECT_NE(unknown_mood["mood"], "proud") << "a mood outside the list is ignored";
}

TEST_F(ProfileCommand, CloudMergeMapsEveryKeyToItsField) {
    const auto merged = ok_call("merge_cloud_profile_progress",
                                R"({"level":4,"levelXp":7,"bondLevel":33,"conversationCount":12,)"
                                R"("activeDays":5,"hunger":44,"energy":55,"mood":"playful"})");
    EXPECT_EQ(merged["level"], 4);
    EXPECT_EQ(merged["level_xp"], 7);
    EXPECT_EQ(merged["bond_level"], 33);
    EXPECT_EQ(merged["conversation_count"], 12);
    EXPECT_EQ(merged["active_days"], 5);
    EXPECT_EQ(merged["hunger"], 44);
    EXPECT_EQ(merged["energy"], 55);
    EXPECT_EQ(merged["mood"], "playful");
    EXPECT_EQ(profile().conversation_count, 12u) << "persisted";
}

TEST_F(ProfileCommand, CloudMergeWithNothingStillRestartsTheClocks) {
    edit([](BexoProfile& p) {
        p.last_seen_at = "2025-03-01T00:00:00+00:00";
        p.hunger = 61;
    });
    advance(std::chrono::minutes(5));
    const auto merged = ok_call("merge_cloud_profile_progress", "{}");
    EXPECT_EQ(merged["hunger"], 61) << "no catch-up before the merge";
    EXPECT_EQ(profile().last_seen_at, format_iso(now));
}

TEST_F(ProfileCommand, StoreErrorsComeBackAsTheirText) {
    ASSERT_TRUE(db([](Database& d) {
                    return d.exec(
                        "CREATE TRIGGER block_profile BEFORE UPDATE ON bexo_profile BEGIN "
                        "SELECT RAISE(ABORT, 'profile is read-only'); END");
                }).ok());
    for (auto [name, args] : {std::pair{"apply_challenge_outcome", R"({"success":true})"},
                              std::pair{"apply_companion_reaction_penalty", R"({"bondDelta":1})"},
                              std::pair{"merge_cloud_profile_progress", R"({"level":2})"}}) {
        auto answer = call(name, args);
        ASSERT_FALSE(answer.ok()) << name;
        EXPECT_EQ(answer.error(), "profile is read-only") << name;
    }
}

TEST_F(ProfileCommand, PoisonedLockFailsEveryCompanionCommand) {
    poison_lock();
    for (auto [name, args] : {std::pair{"perform_pet_action", R"({"action":"feed"})"},
                              std::pair{"apply_challenge_outcome", R"({"success":true})"},
                              std::pair{"apply_companion_reaction_penalty", R"({"bondDelta":1})"},
                              std::pair{"merge_cloud_profile_progress", R"({})"},
                              std::pair{"generate_proactive_event", R"({})"}}) {
        auto answer = call(name, args);
        ASSERT_FALSE(answer.ok()) << name;
        EXPECT_EQ(answer.error(), "failed to lock local database") << name;
    }
    // An unknown action is refused before the lock is asked for.
    EXPECT_EQ(call("perform_pet_action", R"({"action":"nap"})").error(), "invalid action");
}

}  // namespace
}  // namespace kivoro
