// Feed, rest and play: the outcome catalogues and the command that applies the action, picks
// the pet's line and stores it.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "companion_fixture.hpp"
#include "db/pet_actions.hpp"
#include "lib/companion/pet_action_lines.hpp"

namespace kivoro {
namespace {

struct PetActionCommand : test::CompanionCommandTest {};

BexoProfile needs(std::uint32_t hunger, std::uint32_t energy, std::uint32_t bond = 10) {
    BexoProfile p;
    p.hunger = hunger;
    p.energy = energy;
    p.bond_level = bond;
    return p;
}

TEST(PetActionVariants, CatalogueSizesByOutcome) {
    struct Case {
        std::string_view outcome;
        std::uint32_t hunger;
        std::uint32_t energy;
        std::size_t count;
    };
    const Case cases[] = {
        {kOutcomeStartedFeed, 80, 80, 6},
        {kOutcomeStartedRest, 80, 80, 6},
        {kOutcomeRejectBusy, 80, 80, 5},
        {kOutcomeRejectFeedCooldown, 80, 80, 5},
        {kOutcomeRejectRestCooldown, 80, 80, 5},
        {kOutcomeRejectNotHungry, 80, 80, 5},
        {kOutcomeRejectTooEnergetic, 80, 80, 5},
        {kOutcomeRejectForcedSleep, 80, 80, 1},
        {kOutcomePlayOk, 80, 80, 49},
        // Tired (energy below 26) adds two lines, hungry (below 21) one.
        {kOutcomeRejectPlayLimit, 50, 30, 5},
        {kOutcomeRejectPlayLimit, 15, 20, 8},
        {kOutcomeRejectPlayLimit, 50, 25, 7},
        {kOutcomeRejectPlayLimit, 20, 26, 6},
        {kOutcomeRejectPlayLimit, 21, 26, 5},
        {kOutcomeNoop, 80, 80, 0},
    };
    for (const Case& c : cases) {
        for (bool english : {true, false}) {
            EXPECT_EQ(pet_action_variants(english, "Rina", c.outcome, "1 minute",
                                          needs(c.hunger, c.energy))
                          .size(),
                      c.count)
                << c.outcome << " hunger " << c.hunger << " energy " << c.energy;
        }
    }
}

TEST(PetActionVariants, PlayLinesAreComposedInOrder) {
    const auto en = pet_action_variants(true, "Rina", kOutcomePlayOk, "", needs(50, 50, 42));
    const auto id = pet_action_variants(false, "teman", kOutcomePlayOk, "", needs(50, 50, 42));
    ASSERT_EQ(en.size(), 49u);
    ASSERT_EQ(id.size(), 49u);
    // Opener 1, phrase 1, closer 2, mood by (1 + 1) mod 5.
    EXPECT_EQ(en[9], (LineVariant{"Mini show landed, Rina! I switched into zig-zag dance mode. I "
                                  "can do a different trick next round.",
                                  "happy"}));
    EXPECT_EQ(id[0], (LineVariant{"Ronde main kelar, teman! Aku tadi combo spin-pop cepat. Mau aku "
                                  "ganti style lagi sekarang?",
                                  "playful"}));
    // Opener 5, phrase 7: closer (12 mod 6) = 0, mood (12 mod 5) = 2.
    EXPECT_EQ(en[47], (LineVariant{"Cute stunt sequence done, Rina! I executed a playful neon "
                                   "freestyle. Want another style right away?",
                                   "happy"}));
    EXPECT_EQ(en[48], (LineVariant{"Play chain complete, Rina! Bond is now 42/100, and I am ready "
                                   "for another random stunt.",
                                   "playful"}));
    EXPECT_EQ(id[48].text,
              "Ronde main selesai, teman! Ikatan kita sekarang 42/100 dan aku siap kasih atraksi "
              "random lagi.");
}

TEST(PetActionLine, SaltedSeedIndexesTheCatalogue) {
    AppConfig config;
    config.user_name = "Rina";
    const BexoProfile p = needs(80, 80);
    // seed XOR salt = 3 picks the fourth line.
    config.language = "en";
    EXPECT_EQ(pet_action_line(config, p, "feed", kOutcomeRejectBusy, 61, {},
                              pet_action_salt(kOutcomeRejectBusy, true) ^ 3),
              (LineVariant{"I hear you, Rina, but I am still processing this part. Try again in "
                           "about 2 minutes.",
                           "focused"}));
    config.language = "id";
    EXPECT_EQ(pet_action_line(config, p, "feed", kOutcomeRejectBusy, 61, {},
                              pet_action_salt(kOutcomeRejectBusy, false) ^ 3),
              (LineVariant{"Aku denger kok, Rina, tapi prosesku belum selesai. Coba lagi sekitar "
                           "2 menit.",
                           "focused"}));
    // No salt for started lines: seed 0 is the first line.
    config.language = "en";
    EXPECT_EQ(pet_action_line(config, p, "feed", kOutcomeStartedFeed, 60, {}, 0).text,
              "Yummy mode on, Rina. I am eating now and will finish in about 1 minute.");
    // Lines without a waiting time ignore the seconds.
    config.user_name.reset();
    EXPECT_EQ(
        pet_action_line(config, p, "rest", kOutcomeRejectTooEnergetic, 500, {},
                        pet_action_salt(kOutcomeRejectTooEnergetic, true) ^ 1),
        (LineVariant{"My battery is still high, friend. I am not ready for rest yet.", "playful"}));
}

TEST(PetActionLine, ForcedSleepHasOneLineWhateverTheSeedOrHistory) {
    AppConfig config;
    config.language = "id";
    const std::string expected =
        "Aku belum bisa lakukan itu, teman. Aku lagi fase istirahat paksa karena energiku habis. "
        "Aku bangun lagi sekitar 4 menit.";
    for (std::uint64_t seed : {0ULL, 1ULL, 0xFFFFFFFFFFFFFFFFULL}) {
        EXPECT_EQ(pet_action_line(config, needs(80, 0), "play", kOutcomeRejectForcedSleep, 200,
                                  {expected}, seed),
                  (LineVariant{expected, "sleepy"}));
    }
    config.language = "en";
    EXPECT_EQ(
        pet_action_line(config, needs(80, 0), "play", kOutcomeRejectForcedSleep, 0, {}, 5).text,
        "I cannot do that yet, friend. I am in forced rest mode because my energy hit zero. I "
        "will wake up in a moment.");
}

// ---- The command.

bool contains_text(const std::vector<LineVariant>& variants, const std::string& text) {
    return std::any_of(variants.begin(), variants.end(),
                       [&](const LineVariant& v) { return v.text == text; });
}

TEST_F(PetActionCommand, PlayIsTrimmedStoredAndReturned) {
    onboard("en", "Rina");
    settle(80, 80);
    const auto payload = ok_call("perform_pet_action", R"({"action":"  Play "})");
    EXPECT_EQ(payload["action"], "play");
    EXPECT_EQ(payload["profile"]["energy"], 73);
    EXPECT_EQ(payload["profile"]["hunger"], 73);

    const auto& event = payload["event"];
    EXPECT_EQ(event["role"], "assistant");
    const auto variants = pet_action_variants(true, "Rina", kOutcomePlayOk, "", profile());
    EXPECT_TRUE(contains_text(variants, event["content"])) << event["content"];
    for (const LineVariant& v : variants) {
        if (v.text == event["content"]) {
            EXPECT_EQ(event["emotion"], v.mood);
        }
    }

    const auto stored = history();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].id, event["id"]);
    EXPECT_EQ(stored[0].content, event["content"]);
}

TEST_F(PetActionCommand, UnknownActionsFailBeforeAnything) {
    onboard("en");
    settle();
    const BexoProfile before = profile();
    for (const char* args :
         {R"({"action":"dance"})", R"({"action":""})", R"({"action":"feed!"})"}) {
        auto answer = call("perform_pet_action", args);
        ASSERT_FALSE(answer.ok()) << args;
        EXPECT_EQ(answer.error(), "invalid action");
    }
    EXPECT_TRUE(history().empty());
    EXPECT_EQ(profile(), before) << "not even refreshed";
}

TEST_F(PetActionCommand, LanguageOverrideIsNormalised) {
    struct Case {
        const char* stored;
        const char* args;
        bool english;
    };
    const Case cases[] = {
        {"id", R"({"action":"feed","languageOverride":" EN"})", true},
        {"en", R"({"action":"feed","languageOverride":"fr"})", false},
        {"en", R"({"action":"feed","languageOverride":null})", true},
        {"id", R"({"action":"feed"})", false},
    };
    for (const Case& c : cases) {
        onboard(c.stored);
        settle(95, 96);  // full and rested: the feed is declined
        const auto payload = ok_call("perform_pet_action", c.args);
        const std::string address = c.english ? "friend" : "teman";
        const auto variants =
            pet_action_variants(c.english, address, kOutcomeRejectNotHungry, "", profile());
        EXPECT_TRUE(contains_text(variants, payload["event"]["content"]))
            << c.args << ": " << payload["event"]["content"];
    }
}

TEST_F(PetActionCommand, BusyFeedNamesTheTimeLeft) {
    onboard("en", "Rina");
    settle(50, 50);
    const auto started = ok_call("perform_pet_action", R"({"action":"feed"})");
    EXPECT_TRUE(
        contains_text(pet_action_variants(true, "Rina", kOutcomeStartedFeed, "1 minute", profile()),
                      started["event"]["content"]));
    EXPECT_EQ(started["profile"]["activity_state"], "feeding");

    advance(std::chrono::seconds(10));
    const auto busy = ok_call("perform_pet_action", R"({"action":"rest"})");
    EXPECT_TRUE(
        contains_text(pet_action_variants(true, "Rina", kOutcomeRejectBusy, "1 minute", profile()),
                      busy["event"]["content"]))
        << busy["event"]["content"];
    EXPECT_EQ(history().size(), 2u);
}

// The clock stood ten years ahead when the pet lay down and was fed, then came back. The pet is
// busy and the meal cooling down no longer than a rest and a meal's cool-down last: then chat
// and care work again.
TEST_F(PetActionCommand, AClockThatRanAheadLocksThePetNoLongerThanARest) {
    using namespace std::chrono_literals;
    onboard("en", "Rina");
    settle(50, 50);
    const TimePoint start = now;
    edit([&](BexoProfile& p) {
        p.activity_state = "resting";
        p.activity_until = format_iso(start + 24h * 3653);
        p.feed_cooldown_until = format_iso(start + 24h * 3653);
    });
    const auto boot = ok_call("bootstrap_bexo");
    EXPECT_EQ(boot["profile"]["activity_until"], format_iso(start + 140s));
    EXPECT_EQ(boot["profile"]["feed_cooldown_until"], format_iso(start + 140s));

    at(start + 139s);
    auto chat = ok_call("send_chat_message", R"({"message":"hello"})");
    EXPECT_EQ(chat["profile"]["activity_state"], "resting");
    EXPECT_EQ(chat["profile"]["conversation_count"], 0);

    at(start + 140s);
    chat = ok_call("send_chat_message", R"({"message":"hello"})");
    EXPECT_EQ(chat["profile"]["activity_state"], "idle");
    EXPECT_EQ(chat["profile"]["conversation_count"], 1);
    const auto fed = ok_call("perform_pet_action", R"({"action":"feed"})");
    EXPECT_EQ(fed["profile"]["activity_state"], "feeding") << fed["event"]["content"];
}

TEST_F(PetActionCommand, AvoidsThePetsRecentTurnsFromTheHistory) {
    onboard("en", "Rina");
    const auto lines =
        pet_action_variants(true, "Rina", kOutcomeRejectNotHungry, "", needs(95, 96));
    ASSERT_EQ(lines.size(), 5u);
    // Four of the five lines were said by the pet; the fifth only by the user.
    for (std::size_t i = 0; i < 4; ++i) add_message("assistant", lines[i].text);
    add_message("user", lines[4].text);
    for (int round = 0; round < 3; ++round) {
        settle(95, 96);
        advance(std::chrono::seconds(1 + round * 7));
        const auto payload = ok_call("perform_pet_action", R"({"action":"feed"})");
        EXPECT_EQ(payload["event"]["content"], lines[4].text) << round;
        EXPECT_EQ(payload["event"]["emotion"], lines[4].mood);
        // Push the answer out of the newest six pet turns, which are the four lines again.
        add_message("assistant", "filler one");
        add_message("assistant", "filler two");
        for (std::size_t i = 0; i < 4; ++i) add_message("assistant", lines[i].text);
    }
}

TEST_F(PetActionCommand, StoreErrorKeepsTheAppliedAction) {
    onboard("en");
    settle(50, 50);
    ASSERT_TRUE(db([](Database& d) {
                    return d.exec(
                        "CREATE TRIGGER block_messages BEFORE INSERT ON messages BEGIN "
                        "SELECT RAISE(ABORT, 'history is read-only'); END");
                }).ok());
    auto answer = call("perform_pet_action", R"({"action":"feed"})");
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error(), "history is read-only");
    EXPECT_EQ(profile().activity_state, "feeding");
}

}  // namespace
}  // namespace kivoro
