/*
 * Checks the small text builders that supply the variable parts of the prompt, from time of day,
 * styles and voice to mood, memories and language. Most tests are tables with one expected English
 * and one expected Indonesian string per input, where the bool argument true selects English.
 * Unknown style names fall back to a default text instead of failing, and the tables include such
 * rows to fix that behaviour. The builders are called directly with literal inputs, so no test
 * depends on another or on the real clock.
 */
#include "ai/text/prompt_slots.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kivoro {
namespace {

// One clock reading with the day-part label and the full time rule expected in each language. The
// labels need their own columns because the two languages divide the day differently.
struct TimeCase {
    LocalClockReading time;
    std::string_view part_en;
    std::string_view part_id;
    std::string_view rule_en;
    std::string_view rule_id;
};

// The English and Indonesian labels change at different hours. At 15:00 English stays "afternoon"
// while Indonesian moves from "siang" to "sore"; at 17:00 English turns to "evening" but
// Indonesian is still "sore", and by hour 18 it is "malam". Late at night English keeps "night"
// while 23:00 is already "dini hari". Both return to morning at 4:00, with 3:59 as the last
// reading before it.
TEST(PromptSlots, PartOfDayAndTimeRuleAtTheBoundaries) {
    // The last example in each rule depends on the hour, not on the label alone. 23:00 and 3:59
    // are both "night" and "dini hari", yet the first suggests "later tonight" and "nanti malam",
    // the second "later this afternoon" and "nanti siang". Deriving that phrase from the label
    // would break one of these rows.
    const TimeCase cases[] = {
        {{10, 59},
         "morning",
         "pagi",
         R"(Use local time naturally when relevant (examples: "this morning", "at 10:59", "later this afternoon"). Do not force time mention in every reply.)",
         R"(Gunakan waktu lokal secara natural saat relevan (contoh: "pagi ini", "jam 10.59 ini", "nanti siang"). Jangan memaksa menyebut waktu di setiap balasan.)"},
        {{11, 0},
         "afternoon",
         "siang",
         R"(Use local time naturally when relevant (examples: "this afternoon", "at 11:00", "later this evening"). Do not force time mention in every reply.)",
         R"(Gunakan waktu lokal secara natural saat relevan (contoh: "siang ini", "jam 11.00 ini", "nanti sore"). Jangan memaksa menyebut waktu di setiap balasan.)"},
        {{15, 0},
         "afternoon",
         "sore",
         R"(Use local time naturally when relevant (examples: "this afternoon", "at 15:00", "later this evening"). Do not force time mention in every reply.)",
         R"(Gunakan waktu lokal secara natural saat relevan (contoh: "sore ini", "jam 15.00 ini", "nanti malam"). Jangan memaksa menyebut waktu di setiap balasan.)"},
        {{17, 0},
         "evening",
         "sore",
         R"(Use local time naturally when relevant (examples: "this evening", "at 17:00", "later tonight"). Do not force time mention in every reply.)",
         R"(Gunakan waktu lokal secara natural saat relevan (contoh: "sore ini", "jam 17.00 ini", "nanti malam"). Jangan memaksa menyebut waktu di setiap balasan.)"},
        {{18, 30},
         "evening",
         "malam",
         R"(Use local time naturally when relevant (examples: "this evening", "at 18:30", "later tonight"). Do not force time mention in every reply.)",
         R"(Gunakan waktu lokal secara natural saat relevan (contoh: "malam ini", "jam 18.30 ini", "nanti malam"). Jangan memaksa menyebut waktu di setiap balasan.)"},
        {{21, 0},
         "night",
         "malam",
         R"(Use local time naturally when relevant (examples: "this night", "at 21:00", "later tonight"). Do not force time mention in every reply.)",
         R"(Gunakan waktu lokal secara natural saat relevan (contoh: "malam ini", "jam 21.00 ini", "nanti malam"). Jangan memaksa menyebut waktu di setiap balasan.)"},
        {{23, 0},
         "night",
         "dini hari",
         R"(Use local time naturally when relevant (examples: "this night", "at 23:00", "later tonight"). Do not force time mention in every reply.)",
         R"(Gunakan waktu lokal secara natural saat relevan (contoh: "dini hari ini", "jam 23.00 ini", "nanti malam"). Jangan memaksa menyebut waktu di setiap balasan.)"},
        {{3, 59},
         "night",
         "dini hari",
         R"(Use local time naturally when relevant (examples: "this night", "at 3:59", "later this afternoon"). Do not force time mention in every reply.)",
         R"(Gunakan waktu lokal secara natural saat relevan (contoh: "dini hari ini", "jam 3.59 ini", "nanti siang"). Jangan memaksa menyebut waktu di setiap balasan.)"},
        {{4, 0},
         "morning",
         "pagi",
         R"(Use local time naturally when relevant (examples: "this morning", "at 4:00", "later this afternoon"). Do not force time mention in every reply.)",
         R"(Gunakan waktu lokal secara natural saat relevan (contoh: "pagi ini", "jam 4.00 ini", "nanti siang"). Jangan memaksa menyebut waktu di setiap balasan.)"},
        {{9, 5},
         "morning",
         "pagi",
         R"(Use local time naturally when relevant (examples: "this morning", "at 9:05", "later this afternoon"). Do not force time mention in every reply.)",
         R"(Gunakan waktu lokal secara natural saat relevan (contoh: "pagi ini", "jam 9.05 ini", "nanti siang"). Jangan memaksa menyebut waktu di setiap balasan.)"},
    };
    for (const TimeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.time.hour << ":" << c.time.minute);
        // The label takes the hour without the minute, so a boundary can lie only on a full hour:
        // 10:59 is still morning and 11:00 is not.
        EXPECT_EQ(part_of_day(c.time.hour, true), c.part_en);
        EXPECT_EQ(part_of_day(c.time.hour, false), c.part_id);
        // The rule pads the minute but not the hour, and the separator follows the language: {9,
        // 5} becomes "9:05" in English and "9.05" in Indonesian.
        EXPECT_EQ(time_rule(c.time, true), c.rule_en);
        EXPECT_EQ(time_rule(c.time, false), c.rule_id);
    }
    // A number below ten gains a leading zero, zero itself becomes "00", and a two-digit number
    // stays as it is.
    EXPECT_EQ(two_digits(9), "09");
    EXPECT_EQ(two_digits(0), "00");
    EXPECT_EQ(two_digits(23), "23");
}

// One input with its two expected texts, shared by the tests whose function takes a name and a
// language flag.
struct StyleCase {
    std::string_view style;
    std::string_view en;
    std::string_view id;
};

// Checks each style's English and Indonesian text.
void expect_both_languages(std::span<const StyleCase> cases,
                           std::string_view (*text)(std::string_view, bool)) {
    // The function pointer type fixes the signature: a builder must take a string_view and a bool
    // and return a string_view to be passed here. One that returns std::string would not convert.
    // The trace adds the style name to a failure, since the expectations sit in a loop and their
    // position alone does not tell which row failed.
    for (const StyleCase& c : cases) {
        SCOPED_TRACE(c.style);
        EXPECT_EQ(text(c.style, true), c.en);
        EXPECT_EQ(text(c.style, false), c.id);
    }
}

// "formal" and "slang" have their own texts. "casual" shares its text with the unrecognised
// "Formal", so a misspelt or wrongly capitalised style quietly reads as casual.
TEST(PromptSlots, CommunicationDirectiveByStyle) {
    const StyleCase cases[] = {
        {"formal", "Use polished professional language, clear structure, and avoid slang.",
         "Gunakan bahasa rapi dan profesional, jelas, terstruktur, tanpa slang berlebihan."},
        {"slang",
         "Use friendly casual language with light slang naturally; keep it respectful and "
         "readable.",
         "Gunakan gaya santai yang gaul dan asik secara natural, tetap sopan dan mudah dipahami."},
        {"casual", "Use natural everyday conversational style that feels human and warm.",
         "Gunakan gaya percakapan sehari-hari yang natural, hangat, dan manusiawi."},
        {"Formal", "Use natural everyday conversational style that feels human and warm.",
         "Gunakan gaya percakapan sehari-hari yang natural, hangat, dan manusiawi."},
    };
    expect_both_languages(cases, communication_directive);
}

// This function has no language flag, so it cannot go through the shared helper, and its English
// wording also ends up in an Indonesian prompt.
TEST(PromptSlots, PersonalityDirectiveIsTheSameInBothLanguages) {
    EXPECT_EQ(personality_directive("work"),
              "Prioritize productivity: concise, practical, and action-oriented with clear next "
              "steps.");
    EXPECT_EQ(personality_directive("heart"),
              "Prioritize emotional support: empathetic, validating, warm, and gently comforting.");
    // "balance" gives the same text as an empty or wrongly capitalised style, so a new style that
    // is not handled in the function would look like "balance".
    for (std::string_view other : {"balance", "", "WORK"}) {
        EXPECT_EQ(personality_directive(other),
                  "Balance both sides: practical help plus warm companionship in every response.");
    }
}

// The five known profiles match by exact name. "ROBOT_F1" and "robot_q" both get the general robot
// tone, which is a text of its own and not that of robot_x1. The tones have no closing full stop,
// unlike the directives.
TEST(PromptSlots, VoiceToneByExactProfile) {
    const StyleCase cases[] = {
        {"robot_f1", "cute feminine robot tone: bright, playful, and sweet",
         "nada robot wanita imut: gembira, playful, dan manis"},
        {"robot_f2", "soft feminine robot tone: calm, cozy, and gentle",
         "nada robot wanita lembut: tenang, cozy, dan halus"},
        {"robot_m1", "warm masculine robot tone: friendly, steady, and close",
         "nada robot pria hangat: ramah, stabil, dan dekat"},
        {"robot_m2", "energetic masculine robot tone: lively, playful, and fun",
         "nada robot pria aktif: lincah, playful, dan seru"},
        {"robot_x1", "neutral cute robot tone: tiny, bubbly, and cheerful",
         "nada robot netral imut: kecil, bubbly, dan menyenangkan"},
        {"ROBOT_F1", "cute robot tone: playful, clear, and friendly",
         "nada robot imut: playful, jelas, dan ramah"},
        {"robot_q", "cute robot tone: playful, clear, and friendly",
         "nada robot imut: playful, jelas, dan ramah"},
    };
    expect_both_languages(cases, voice_tone_hint);
}

// A missing intent and the "general" intent are different cases: the first says that no attempt
// was made, the second that the user lifts the mood in an unspecific way.
TEST(PromptSlots, MoodSupportLineByIntent) {
    struct Case {
        std::optional<std::string_view> intent;
        std::string_view en;
        std::string_view id;
    };
    // The companion name appears only in the two texts for a missing intent; the other rows speak
    // of "companion" and ignore the name passed in.
    const Case cases[] = {
        {"worried",
         "User reassures the companion from worry. Respond calmer with one stabilizing condition.",
         "User meyakinkan companion dari rasa khawatir. Respon lebih tenang dengan satu syarat "
         "stabilisasi."},
        {"angry",
         "User tries to calm the companion from anger/annoyance. De-escalate and appreciate.",
         "User mencoba menenangkan companion dari marah/kesal. Redakan dan apresiasi."},
        {"sad", "User is cheering the companion up from sadness. Respond grateful and brighter.",
         "User sedang menenangkan companion dari sedih. Balas hangat dan lebih cerah."},
        {"general", "User is uplifting the companion mood. Be grateful and improve mood.",
         "User sedang menaikkan mood companion. Balas berterima kasih dan tunjukkan mood "
         "membaik."},
        {std::nullopt, "No explicit user attempt to uplift Bexo mood in latest message.",
         "Tidak ada usaha eksplisit user untuk menenangkan/menaikkan mood Bexo di pesan "
         "terakhir."},
    };
    for (const Case& c : cases) {
        // The intent may be empty, so the trace substitutes a readable label rather than reading a
        // value that is not there.
        SCOPED_TRACE(c.intent.value_or("(none)"));
        EXPECT_EQ(mood_support_line(c.intent, "Bexo", true), c.en);
        EXPECT_EQ(mood_support_line(c.intent, "Bexo", false), c.id);
    }
}

// Without a signal the line has its own sentence about the latest message, which is not the
// neutral sentence that emotional_signal_hint gives for an unknown name. With a signal it gives
// the same sentence as that function, as "sleepy" shows.
TEST(PromptSlots, EmotionalSignalLineWithAndWithoutSignal) {
    EXPECT_EQ(emotional_signal_line(std::nullopt, true),
              "No explicit user emotional disclosure in latest message.");
    EXPECT_EQ(emotional_signal_line(std::nullopt, false),
              "Tidak ada pengungkapan emosi eksplisit dari user di pesan terakhir.");
    EXPECT_EQ(emotional_signal_line("sleepy", true),
              "User is tired/exhausted. Be soothing and suggest gentle next steps.");
}

TEST(PromptSlots, LanguageDirectiveAndMemoryLines) {
    EXPECT_EQ(language_directive(true),
              "Reply strictly in English only. Do not switch to Indonesian unless the user "
              "explicitly asks to switch language.");
    // An empty list gives a placeholder, so the memory section of the prompt is not left blank.
    EXPECT_EQ(memory_lines({}), "(none)");
    // Entries are joined by a newline with none after the last, and their own spaces are kept: two
    // leading spaces after "- " make three in the result.
    EXPECT_EQ(memory_lines({"likes jazz", "  works nights "}), "- likes jazz\n-   works nights ");
}

}  // namespace
}  // namespace kivoro
