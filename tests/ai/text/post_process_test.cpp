/*
 * Checks the last pass over a model reply: stage directions are stripped, spacing is tidied, and a
 * reply that is empty, repeated, in the wrong language or canned is swapped for a local one. The
 * first tests call the text helpers directly; the PostProcessTest cases run the whole pass on the
 * config, history and profile held by the fixture. Expected replacements are computed from that
 * same state, so a test has to set language, turns and needs before it calls run and leave them
 * alone until the comparison.
 */
#include "ai/text/post_process.hpp"

#include <gtest/gtest.h>

#include <string>

#include "ai/text/anti_monotone.hpp"
#include "local_reply_fixture.hpp"

namespace kivoro {
namespace {

using test::LocalReplyTest;

TEST(StripStageSegments, DropsShortStageDirectionsAndNamedAsides) {
    // A segment goes only if its words mark it as a stage direction, which is why "just a note"
    // and "var" stay. Underscores inside a word give no protection: "my_eyes_name" loses "_eyes_"
    // and becomes "myname". Blanks or quotes around the words do not hide a direction. The text
    // outside a segment is left as it is, so double blanks remain for a later step.
    const struct {
        const char* text;
        char delimiter;
        const char* expected;
    } cases[] = {
        {"Hello *smiles warmly* friend", '*', "Hello  friend"},
        {"*Kivoro waves* Hi", '*', " Hi"},
        {"This is **bold** text", '*', "This is **bold** text"},
        {"a * b", '*', "a * b"},
        {"*", '*', "*"},
        {"ends with *", '*', "ends with *"},
        {"*just a note* here", '*', "*just a note* here"},
        {"* \"Smiles\" * ok", '*', " ok"},
        {"*'poddo nods'*", '*', ""},
        {"my_var_name", '_', "my_var_name"},
        {"my_eyes_name", '_', "myname"},
        {"_kivor grins_ and _assistant notes_", '_', " and "},
        {"*EYES SHINE*", '*', ""},  // lower-cased before the test
    };
    for (const auto& c : cases) {
        EXPECT_EQ(strip_delimited_stage_segments(c.text, c.delimiter), c.expected) << c.text;
    }
}

// n words: the first given, then "w" repeated.
std::string aside(const std::string& first, int words) {
    std::string text = first;
    // Starts at 1 because the first word is already there, so that word must hold no blank for the
    // count to be right.
    for (int i = 1; i < words; ++i) text += " w";
    return "*" + text + "*";
}

TEST(StripStageSegments, CountsWordsAgainstTheTwoLimits) {
    // A segment recognised by the name may have up to 18 words, one recognised by an action word
    // up to 26. One word more and it is kept whole, delimiters included.
    EXPECT_EQ(strip_delimited_stage_segments(aside("Kivoro", 18), '*'), "");
    EXPECT_EQ(strip_delimited_stage_segments(aside("Kivoro", 19), '*'), aside("Kivoro", 19));
    EXPECT_EQ(strip_delimited_stage_segments(aside("smiles", 26), '*'), "");
    EXPECT_EQ(strip_delimited_stage_segments(aside("smiles", 27), '*'), aside("smiles", 27));
}

TEST(NormalizedForSimilarity, KeepsLettersDigitsAndSingleBlanks) {
    // Punctuation vanishes without leaving a blank, so "a-b" becomes "ab", while the blanks around
    // the hyphen in "a - b" merge into one. Lower-casing and the digit test reach beyond ASCII.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"Hello, World!", "hello world"},      {"  a - b  ", "a b"}, {"a-b", "ab"},
        {"Ünïcode\t\n123 ٣", "ünïcode 123 ٣"}, {"!!!", ""},          {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(normalized_for_similarity(c.text), c.expected) << c.text;
}

struct PostProcessTest : LocalReplyTest {
    // Sets remember and memory on purpose, so that a test can tell a kept reply, which carries
    // them through, from a replaced one, which loses both.
    AiOutput reply(std::string text, std::string emotion = "happy") {
        AiOutput out;
        out.reply = std::move(text);
        out.emotion = std::move(emotion);
        out.remember = true;
        out.memory = "likes tea";
        return out;
    }
    AiOutput run(AiOutput out, std::string_view message = "hello") {
        return post_process_ai_output(std::move(out), config, message, history, profile);
    }
    // Builds the expected text with the generator itself instead of a fixed string. The message
    // must be the one given to run, and the comparison holds only because equal inputs give equal
    // text.
    std::string replacement(std::string_view message = "hello") {
        return anti_monotone_reply(config, message, history, profile);
    }
};

TEST_F(PostProcessTest, TidiesTextAndKeepsAGoodReply) {
    english();
    // Removing "*smiles*" leaves a double blank that the spacing step then closes, and blanks
    // before punctuation and just inside brackets go too. No-break spaces count as blanks.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"  Hello *smiles* there , friend !  ", "Hello there, friend!"},
        {"Sure ( see this ) now ?", "Sure (see this) now?"},
        {"a   b\t\tc\u00a0\u00a0d", "a b c d"},
        {"Use my_var_name please.", "Use my_var_name please."},
        {"This is **bold** text, you see.", "This is **bold** text, you see."},
    };
    for (const auto& c : cases) {
        const AiOutput out = run(reply(c.in));
        EXPECT_EQ(out.reply, c.out) << c.in;
        EXPECT_EQ(out.emotion, "happy");
        EXPECT_TRUE(out.remember);
        EXPECT_EQ(out.memory, "likes tea");
    }
}

TEST_F(PostProcessTest, EmptyReplyIsReplacedWithTheNeedsMood) {
    english();
    // Low enough for the needs mood to become angry. An empty reply takes that mood even over
    // "happy", whereas the other replacements below override only idle.
    profile.hunger = 3;
    // The second text is empty only after both stage directions are stripped, so the emptiness
    // test has to come after that step.
    for (const char* text : {"   ", "*smiles* *nods*", ""}) {
        const AiOutput out = run(reply(text, "happy"));
        EXPECT_EQ(out.reply, replacement()) << text;
        EXPECT_EQ(out.emotion, "angry") << text;
        EXPECT_FALSE(out.remember);
        EXPECT_FALSE(out.memory.has_value());
    }
}

TEST_F(PostProcessTest, RepeatOfThePreviousAssistantTurnIsReplaced) {
    english();
    turn("assistant", "Sure thing, I can help you with this right away! Tell me more.");
    // The user turn makes the assistant turn no longer the last entry; the search has to step back
    // over it.
    turn("user", "hello");
    // Same comparison form.
    AiOutput out =
        run(reply("SURE thing... I can help you with this right away; tell me more", "idle"));
    EXPECT_EQ(out.reply, replacement());
    EXPECT_EQ(out.emotion, "curious");  // idle takes the needs mood
    EXPECT_FALSE(out.remember);
    EXPECT_FALSE(out.memory.has_value());

    // Same first 42 characters of the comparison form; a non-idle mood stays.
    out = run(reply("Sure thing, I can help you with this right now, but later too.", "happy"));
    // The shared start runs through the blank after "right", which is character 42 once the comma
    // is dropped.
    EXPECT_EQ(out.reply, replacement());
    EXPECT_EQ(out.emotion, "happy");

    // A different reply stays.
    out = run(reply("Sure thing, I can help you with the other one instead.", "happy"));
    // Here "the" parts from "this" at character 34, inside the first 42, so it is no repeat.
    EXPECT_EQ(out.reply, "Sure thing, I can help you with the other one instead.");
}

TEST_F(PostProcessTest, ReplyInTheOtherLanguageIsReplaced) {
    english();
    AiOutput out = run(reply("Oke aku bantu sekarang ya", "idle"));
    EXPECT_EQ(out.reply, replacement());
    EXPECT_EQ(out.emotion, "curious");

    // Markers of both languages: kept.
    out = run(reply("Oke aku bantu you sekarang", "idle"));
    EXPECT_EQ(out.reply, "Oke aku bantu you sekarang");
    EXPECT_EQ(out.emotion, "idle");

    indonesian();
    out = run(reply("Sure, let me check that for you.", "playful"));
    EXPECT_EQ(out.reply, replacement());
    EXPECT_EQ(out.emotion, "playful");
    out = run(reply("Oke, aku cek dulu.", "playful"));
    EXPECT_EQ(out.reply, "Oke, aku cek dulu.");
}

TEST_F(PostProcessTest, CannedAcknowledgementIsReplaced) {
    const struct {
        const char* language;
        const char* text;
        bool canned;
    } cases[] = {
        {"en", "I hear you, friend. Let us go.", true},
        {"en", "Okay, I hear you fully now.", true},
        {"en", "We continue without derailing the plan.", true},
        {"en", "Fine. aku nangkep pesanmu you know", true},
        {"en", "I hear your point and you are right.", false},
        {"id", "Aku dengerin kok, kamu aman.", true},
        {"id", "Oke, kita lanjut tanpa muter-muter ya kamu.", true},
        {"id", "Kamu bilang aku nangkep maksudnya.", false},
    };
    for (const auto& c : cases) {
        config.language = c.language;
        const AiOutput out = run(reply(c.text, "idle"));
        if (c.canned) {
            EXPECT_EQ(out.reply, replacement()) << c.text;
            EXPECT_EQ(out.emotion, "curious") << c.text;
            EXPECT_FALSE(out.memory.has_value());
        } else {
            EXPECT_EQ(out.reply, c.text);
        }
    }
}

TEST_F(PostProcessTest, CannedEnglishReplyInIndonesianIsReplacedInTheLanguageStep) {
    indonesian();
    // "i got your message" is English (marker " you ") without an Indonesian marker: the
    // language step replaces it, and the canned test then looks at the replacement, which passes.
    const AiOutput out = run(reply("I got your message and you will see.", "sad"));
    EXPECT_EQ(out.reply, replacement());
    EXPECT_EQ(out.emotion, "sad");
}

}  // namespace
}  // namespace kivoro
