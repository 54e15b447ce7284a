// Shared line rules: the waiting time in words, placeholders, address, the seeded
// repeat-avoiding picker and the picker salts.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "db/pet_actions.hpp"
#include "lib/companion/pet_action_lines.hpp"
#include "lib/companion/variant_pick.hpp"
#include "records/bilingual.hpp"

namespace kivoro {
namespace {

TEST(FormatEta, RoundsMinutesUpInBothLanguages) {
    struct Case {
        std::uint32_t seconds;
        const char* en;
        const char* id;
    };
    const Case cases[] = {
        {0, "a moment", "sebentar"},      {1, "1 minute", "1 menit"},
        {60, "1 minute", "1 menit"},      {61, "2 minutes", "2 menit"},
        {120, "2 minutes", "2 menit"},    {121, "3 minutes", "3 menit"},
        {3600, "60 minutes", "60 menit"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(format_eta("en", c.seconds), c.en) << c.seconds;
        EXPECT_EQ(format_eta("id", c.seconds), c.id) << c.seconds;
        EXPECT_EQ(format_eta("fr", c.seconds), c.id) << "other languages read as Indonesian";
    }
}

TEST(LineFormat, PlaceholdersAreFilledInOnePass) {
    EXPECT_EQ(fill_placeholders("{0} and {1}, {0}!", {"a", "b"}), "a and b, a!");
    // A value that looks like a placeholder stays as typed.
    EXPECT_EQ(fill_placeholders("Hi {0}, wait {1}.", {"{1}", "1 minute"}),
              "Hi {1}, wait 1 minute.");
    // Tokens without a value and stray braces are left alone.
    EXPECT_EQ(fill_placeholders("{2} {x} {", {"a"}), "{2} {x} {");
}

TEST(LineFormat, AddressAndPetNameDefaults) {
    AppConfig config;
    config.language = "en";
    EXPECT_EQ(user_address(config), "friend");
    config.language = "id";
    EXPECT_EQ(user_address(config), "teman");
    config.user_name = "Rina";
    EXPECT_EQ(user_address(config), "Rina");

    config.poddo_name = "  Momo ";
    EXPECT_EQ(pet_display_name(config), "Momo");
    config.poddo_name = " \t";
    EXPECT_EQ(pet_display_name(config), "Kivoro");
}

TEST(Fnv1a, MatchesThePublishedVectors) {
    EXPECT_EQ(fnv1a64(""), 0xcbf29ce484222325ULL);
    EXPECT_EQ(fnv1a64("a"), 0xaf63dc4c8601ec8cULL);
    EXPECT_EQ(fnv1a64("foobar"), 0x85944171f73967e8ULL);
}

TEST(PetActionSalt, IsTheHashOfOutcomeAndLanguage) {
    for (std::string_view outcome :
         {kOutcomeRejectBusy, kOutcomeRejectFeedCooldown, kOutcomeRejectNotHungry,
          kOutcomeRejectRestCooldown, kOutcomeRejectTooEnergetic, kOutcomeRejectPlayLimit}) {
        const std::string name(outcome);
        EXPECT_EQ(pet_action_salt(outcome, true), fnv1a64(name + "_en")) << name;
        EXPECT_EQ(pet_action_salt(outcome, false), fnv1a64(name + "_id")) << name;
    }
    for (std::string_view outcome : {kOutcomeStartedFeed, kOutcomeStartedRest, kOutcomePlayOk,
                                     kOutcomeRejectForcedSleep, kOutcomeNoop}) {
        EXPECT_EQ(pet_action_salt(outcome, true), 0u) << outcome;
        EXPECT_EQ(pet_action_salt(outcome, false), 0u) << outcome;
    }
}

std::vector<LineVariant> five_variants() {
    return {{"Line A", "calm"},
            {"Line B", "happy"},
            {"Line C", "proud"},
            {"Line D", "sad"},
            {"Line E", "curious"}};
}

TEST(PickNonRepeatingVariant, AvoidsTheNewestSixTurns) {
    const auto variants = five_variants();
    struct Case {
        const char* what;
        std::vector<std::string> recent;  // oldest first
        std::uint64_t seed;
        const char* expected;
    };
    const Case cases[] = {
        {"no recent turns: seed mod n", {}, 7, "Line C"},
        {"seed line not recent", {"Line A", "Line B"}, 7, "Line C"},
        // Fresh list is A, B, D, E; (seed >> 11) mod 4 picks from it.
        {"seed line said, trimmed and in other case", {"  line c \n"}, 7, "Line A"},
        // 6147 mod 5 = 2 (C), 6147 >> 11 = 3: the fourth fresh line.
        {"seed line said, pick among the fresh ones", {"Line C"}, 6147, "Line E"},
        // C is the oldest of seven turns, so only the newest six count.
        {"older than six turns", {"Line C", "x1", "x2", "x3", "x4", "x5", "x6"}, 7, "Line C"},
        // Every line said: 132 mod 5 = 2, 132 >> 7 = 1, so (2 + 1 + 1) mod 5.
        {"everything said", {"Line A", "Line B", "Line C", "Line D", "Line E"}, 132, "Line E"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pick_non_repeating_variant(variants, c.recent, c.seed).text, c.expected)
            << c.what;
    }
}

TEST(PickNonRepeatingVariant, NeverRepeatsTheSeedLineWhenAllWereSaid) {
    const auto variants = five_variants();
    const std::vector<std::string> all = {"Line A", "Line B", "Line C", "Line D", "Line E"};
    for (std::uint64_t seed = 0; seed < 5000; seed += 7) {
        const LineVariant picked = pick_non_repeating_variant(variants, all, seed);
        EXPECT_NE(picked.text, variants[seed % 5].text) << seed;
        EXPECT_EQ(picked, pick_non_repeating_variant(variants, all, seed)) << "deterministic";
    }
}

TEST(PickNonRepeatingVariant, DegenerateLists) {
    EXPECT_EQ(pick_non_repeating_variant({}, {"x"}, 3), LineVariant{});
    const std::vector<LineVariant> one = {{"Only", "calm"}};
    EXPECT_EQ(pick_non_repeating_variant(one, {"only"}, 3).text, "Only");
}

}  // namespace
}  // namespace kivoro
