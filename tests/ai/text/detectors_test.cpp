/*
 * Pins which phrases the chat text detectors react to and which near misses they leave alone. Each
 * test walks a table of messages with expected answers, calls one detector per row and prints the
 * message when a row fails, so one bad row does not hide the others. Yes/no answers go in
 * YesNoCase rows; detectors that name a mood group use WordCase rows. The tests share no state, so
 * their order is free.
 */
#include "ai/text/detectors.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kivoro {
namespace {

struct YesNoCase {
    const char* text;
    bool expected;
};

// The limit of 18 applies to characters. Sixteen "é" plus "ok" take 34 bytes, so a byte count
// would reject a text that has to pass, and one more "é" makes 19 and fails.
TEST(ShortConfirmation, TrimsCountsCharactersAndLooksForSubstrings) {
    const YesNoCase cases[] = {
        {"  OK  ", true},
        {"book", true},  // "ok" inside a word
        {"Let's go!", true},
        {"ya ampun ini panjang", false},  // 20 characters
        {"ya ampun ini panja", true},     // exactly 18
        {"ya ampun ini panjan", false},   // 19
        {"", false},
        {" \t\n", false},
        {"nope", false},
        {"ééééééééééééééééok", true},    // 18 characters, 34 bytes
        {"éééééééééééééééééok", false},  // 19 characters
    };
    for (const YesNoCase& c : cases) EXPECT_EQ(is_short_confirmation(c.text), c.expected) << c.text;
}

// Each detector lowers the text itself, which is why "I NEED TO VENT" hits without any help from
// the caller.
TEST(YesNoDetectors, MatchSubstringsOfTheLowerCasedText) {
    const YesNoCase venting[] = {{"I'm stuck", true},
                                 {"Mau curhat dong", true},
                                 {"I NEED TO VENT", true},
                                 {"just chatting", false}};
    for (const YesNoCase& c : venting)
        EXPECT_EQ(detect_venting_intent(c.text), c.expected) << c.text;

    // The two bored rows differ in the apostrophe: the curly form is not folded into the straight
    // one before matching.
    const YesNoCase entertainment[] = {{"aku bosan banget", true},
                                       {"Entertain me!", true},
                                       {"I’m bored", false},  // typographic apostrophe
                                       {"i'm bored", true},
                                       {"boring", false}};
    for (const YesNoCase& c : entertainment) {
        EXPECT_EQ(detect_entertainment_intent(c.text), c.expected) << c.text;
    }

    const YesNoCase affection[] = {{"Kamu Hebat", true},
                                   {"I love you", true},
                                   {"you are kind", true},
                                   {"you are late", false}};
    for (const YesNoCase& c : affection) {
        EXPECT_EQ(detect_affection_intent(c.text), c.expected) << c.text;
    }
}

// Case matters here, so a caller gets different answers for raw and for lowered text. Position
// matters too: "buka" hits in "buka spotify" but not at the end of "ayo buka".
TEST(ExplicitTaskIntent, ReadsTheTextAsGivenWithoutLowerCasing) {
    const YesNoCase cases[] = {
        {"TOLONG", false},      {"tolong", true},         {"ayo buka", false},
        {"buka spotify", true}, {"notebook", true},       {"please /control open", true},
        {"hello there", false}, {"buatkan jadwal", true},
    };
    for (const YesNoCase& c : cases)
        EXPECT_EQ(has_explicit_task_intent(c.text), c.expected) << c.text;
}

struct WordCase {
    const char* text;
    // nullopt means the detector must find no group at all. The views point at string literals,
    // which live as long as the program, so a row may hold them without owning text.
    std::optional<std::string_view> expected;
};

TEST(MoodSupportIntent, ReturnsTheGroupOfTheFirstHit) {
    const WordCase cases[] = {
        {"jangan sedih, jangan marah ya", "sad"},
        {"cheer up!", "sad"},
        {"semangat kivoro!", "general"},
        {"Tenang Ya", "worried"},
        {"calm down please", "angry"},
        {"don’t worry", std::nullopt},  // typographic apostrophe
        {"dont worry", "worried"},
        {"just a smile", "general"},
        {"hello", std::nullopt},
        {"Semangat!", "general"},
        {"tetap semangat terus ya", "general"},
        {"aku sedih, semangat ya", "general"},  // "semangat ya" is a phrase of its own
        // The user's own excitement or tiredness is no comfort for the pet.
        {"aku semangat banget hari ini", std::nullopt},
        {"GUE SEMANGAT", std::nullopt},
        {"aku capek tapi tetap semangat", std::nullopt},
    };
    // The second argument is the pet's name; it helps to decide whether a bare "semangat" is meant
    // for the pet.
    for (const WordCase& c : cases)
        EXPECT_EQ(detect_mood_support_intent(c.text, "Kivoro"), c.expected) << c.text;
}

// A bare "semangat" for a pet named "Rani Bulan": alone or said to the pet cheers it up; the
// user's own lack of drive does not.
TEST(MoodSupportIntent, BareSemangatCountsOnlyAloneOrSaidToThePet) {
    // The first word of the name is enough: "semangat yuk, Rani" counts for "Rani Bulan", and
    // "kivoro" counts as well, whatever the pet is called. Addressing the pet does not outweigh a
    // first-person "aku": "Rani, jangan kehilangan semangat" is a hit, "Rani, aku kehilangan
    // semangat" is not. Longer words such as "bersemangat" and "semangatku" do not count as the
    // bare word.
    const WordCase cases[] = {
        {"SEMANGAT!!!", "general"},
        {"semangat yuk, Rani", "general"},
        {"Rani Bulan... semangat dong!", "general"},
        {"kivoro semangat", "general"},
        {"semangat buat kamu hari ini", "general"},
        {"semangat kerjanya ya, Rani", "general"},
        {"Rani, jangan kehilangan semangat", "general"},
        {"aku kehilangan semangat", std::nullopt},
        {"semangatku lagi turun banget", std::nullopt},
        {"nggak ada semangat kerja hari ini", std::nullopt},
        {"Rani, aku kehilangan semangat", std::nullopt},
        {"kamu tahu nggak, semangat aku hilang", std::nullopt},
        {"semangat pagi semuanya", std::nullopt},
        {"bersemangat", std::nullopt},
        {"Rani, aku semangat banget", std::nullopt},  // the user's own excitement
    };
    for (const WordCase& c : cases)
        EXPECT_EQ(detect_mood_support_intent(c.text, "Rani Bulan"), c.expected) << c.text;
}

// Group order decides, not the place in the message, so moving a group changes the answer for
// messages that name two feelings.
TEST(EmotionalSignal, ReturnsTheGroupOfTheFirstHitInMoodOrder) {
    const WordCase cases[] = {
        {"Aku sedih dan marah", "sad"},
        {"gue capek banget", "sleepy"},
        {"I'M HAPPY", "happy"},
        {"aku capek tapi aku senang", "happy"},  // the happy group is tested before sleepy
        {"I’m sad", std::nullopt},
        {"i'm scared of this", "worried"},
        {"i am upset now", "angry"},
        {"i feel pumped", "excited"},
        {"nothing here", std::nullopt},
    };
    for (const WordCase& c : cases) {
        EXPECT_EQ(detect_user_emotional_signal(c.text), c.expected) << c.text;
    }
}

}  // namespace
}  // namespace kivoro
