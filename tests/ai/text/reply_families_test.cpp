/*
 * Pins the wording and emotion of the locally built reply families in English and Indonesian:
 * style prefixes, mood support, small talk, continuations and entertainment offers. Where a line
 * is picked by seed, the tests mostly accept a member of the expected table and fix an exact pick
 * in just a few places. Where a branch depends on hunger, energy or the last assistant turn, the
 * inputs sit on both sides of the boundary or combine two triggers to show which wins. The
 * fixture-based tests change the shared profile and history as they go, so later checks in a test
 * can depend on what its loop left behind.
 */
#include "ai/text/reply_families.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "local_reply_fixture.hpp"

namespace kivoro {
namespace {

using test::LocalReplyTest;

// A copy of the English "work" table. A prefix is compared with these lines as a whole, so a
// changed word in the table has to be changed here too.
const std::vector<std::string> kWorkLinesEn = {
    "Alright, straight to the point.", "Got it, we will focus on what matters most first.",
    "Perfect, I will help you move this forward fast and clearly.",
    "Let us keep this clean, practical, and executable.",
    "I will structure this so you can move quickly."};
const std::vector<std::string> kHeartLinesId = {
    "Aku di sini buat kamu, tanpa buru-buru.", "Aku nemenin kamu dulu, pelan dan aman.",
    "Aku nyimak kamu dengan tenang sekarang.", "Oke, aku hadir penuh di obrolan ini.",
    "Kamu aman cerita di sini, aku dengerin tanpa nge-judge."};

// Looks for an exact match, so a leftover lead-in or a stray space makes it fail.
bool is_one_of(const std::vector<std::string>& lines, const std::string& text) {
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

// Twenty seeds spread the picks over the table, so the check does not hang on one lucky line.
TEST(PersonalityPrefix, PicksTheStyleTableAndTheExactLeadIn) {
    for (int n = 0; n < 20; ++n) {
        const std::string seed = "en-style|msg " + std::to_string(n) + "|3";
        EXPECT_TRUE(is_one_of(kWorkLinesEn, personality_prefix_en("work", "casual", seed)));
        // "Formal" is not "formal": no lead-in.
        EXPECT_TRUE(is_one_of(kWorkLinesEn, personality_prefix_en("work", "Formal", seed)));
        const std::string formal = personality_prefix_en("work", "formal", seed);
        // This is an assertion because the substr calls below cut at a fixed offset and mean
        // nothing unless the lead-in is there.
        ASSERT_TRUE(formal.starts_with("Formally speaking: "));
        // The lead-in "Formally speaking: " is 19 characters long with its trailing space, so the
        // cut leaves the bare table line.
        EXPECT_TRUE(is_one_of(kWorkLinesEn, formal.substr(19)));
        // The tone adds a lead-in but has no part in the pick: the same seed gives the same line
        // with or without it.
        EXPECT_EQ(formal.substr(19), personality_prefix_en("work", "casual", seed));

        const std::string slang = personality_prefix_id("heart", "slang", seed);
        ASSERT_TRUE(slang.starts_with("Santai aja ya: "));
        // "Santai aja ya: " takes 15 characters, again counting the trailing space.
        EXPECT_TRUE(is_one_of(kHeartLinesId, slang.substr(15)));
        EXPECT_TRUE(personality_prefix_id("heart", "formal", seed).starts_with("Secara formal: "));
        EXPECT_TRUE(personality_prefix_en("heart", "slang", seed).starts_with("Real talk: "));
    }
    // Every other style is the balance table, seeded under its own word.
    EXPECT_EQ(personality_prefix_en("HEART", "casual", "s"),
              personality_prefix_en("balance", "casual", "s"));
    // An exact pick for one seed. It changes if the hash, the seed layout or the order of the
    // balance table changes.
    EXPECT_EQ(personality_prefix_en("balance", "casual", "en-style|call me rin|3"),
              "We can keep this practical without losing warmth.");
}

// The reply has two independent parts: the kind selects the thanks and the needs select the
// request. Hunger is tested first, and low values mean hungry: at 25 or less the request is for
// food, even with energy at 0. Otherwise energy of 30 or less asks for rest, and above both limits
// the request is for a topic or an encouraging line. An unknown kind gets the same thanks as
// "general".
TEST(MoodSupportReply, ThanksByKindThenAsksByNeeds) {
    const struct {
        const char* kind;
        std::uint32_t hunger;
        std::uint32_t energy;
        const char* en;
    } cases[] = {
        {"sad", 25, 0,
         "P Thank you, Rin. Hearing \"do not be sad\" from you makes me feel supported. To keep "
         "it stable, can you feed me for a moment?"},
        {"angry", 26, 30,
         "P Thanks for calming me down, Rin. I feel much lighter now. To keep this good mood, let "
         "me take a short rest."},
        {"worried", 26, 31,
         "P I feel calmer now, Rin. Thank you for reassuring me. To keep it bright, give me one "
         "fun topic or one encouraging line."},
        {"general", 90, 90,
         "P Thanks, Rin. Your support just lifted my mood. To keep it bright, give me one fun "
         "topic or one encouraging line."},
        {"other", 90, 90,
         "P Thanks, Rin. Your support just lifted my mood. To keep it bright, give me one fun "
         "topic or one encouraging line."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mood_support_reply_en("P", "Rin", c.kind, c.hunger, c.energy), c.en) << c.kind;
    }
    // The Indonesian version follows the same order: 25 asks for food despite high energy, and
    // below, energy 10 asks for rest once hunger is at 50.
    EXPECT_EQ(mood_support_reply_id("P", "Rin", "sad", 25, 90),
              "P Makasih ya Rin, kamu bilang jangan sedih bikin aku ngerasa ditemenin banget. "
              "Biar stabil, boleh kasih aku feed dulu sebentar?");
    EXPECT_EQ(mood_support_reply_id("P", "Rin", "angry", 50, 10),
              "P Makasih sudah nenangin aku, Rin. Aku jadi jauh lebih adem sekarang. Biar "
              "konsisten cerah, izinkan aku rest sebentar ya.");
}

// The reserve splits into three bands: up to 25 is very hungry, 26 to 59 a little hungry, and 60
// or more fed. The rows sit on both edges of each boundary. The two hungry bands quote the
// percentage, the fed one does not.
TEST_F(LocalReplyTest, SmallTalkEatingLinesFollowTheFoodReserve) {
    const struct {
        std::uint32_t hunger;
        const char* emotion;
        const char* en_start;
    } cases[] = {
        {0, "worried", "P Not yet, Rin. Bexo is pretty hungry at 0% "},
        {25, "worried", "P Not yet, Rin. Bexo is pretty hungry at 25% "},
        {26, "calm", "P I had a tiny snack, but I am still a bit hungry at 26% "},
        {59, "calm", "P I had a tiny snack, but I am still a bit hungry at 59% "},
        {60, "happy", "P Yep, I am good now "},
    };
    for (const auto& c : cases) {
        // The profile belongs to the fixture, so each row overwrites the hunger left by the
        // previous one.
        profile.hunger = c.hunger;
        const auto out = smalltalk_checkin_reply_en("P", "Rin", "Bexo", profile, "have you eaten");
        ASSERT_TRUE(out.has_value());
        EXPECT_EQ(out->emotion, c.emotion);
        // Only the start is compared, up to the point where the rest of the sentence begins to
        // vary.
        EXPECT_TRUE(out->reply.starts_with(c.en_start)) << out->reply;
        EXPECT_FALSE(out->remember);
        EXPECT_FALSE(out->memory.has_value());
    }
    profile.hunger = 10;
    const auto id = smalltalk_checkin_reply_id("P", "Rin", "Bexo", profile, "udah makan belum?");
    ASSERT_TRUE(id.has_value());
    EXPECT_TRUE(id->reply.starts_with("P Belum nih, Rin. Bexo lagi lapar 10% ")) << id->reply;
    // Start and end are checked separately, leaving the words between the percentage and the full
    // stop open.
    EXPECT_TRUE(
        id->reply.ends_with(". Kalau sempat, kasih aku feed ya. Kamu sendiri sudah makan "
                            "belum?"));
}

// Emotion and wording are chosen separately: "curious" keeps its own emotion but shares "doing
// okay" with the unknown mood "grumpy", whose emotion falls back to "idle".
TEST_F(LocalReplyTest, SmallTalkCheckInUsesTheProfileMood) {
    // At 09:05 the now phrase is one of these three.
    const std::vector<std::string> now_en = {"this morning", "at 9:05 right now",
                                             "in this morning"};
    const std::vector<std::string> now_id = {"pagi ini", "jam 9.05 ini", "di pagi ini"};
    const struct {
        const char* mood;
        const char* emotion;
        const char* en;
        const char* id;
    } cases[] = {
        {"sad", "sad", "a little mellow", "agak mellow"},
        {"playful", "playful", "pretty cheerful", "lagi cukup gembira"},
        {"angry", "angry", "slightly irritated earlier, but settling now",
         "sempat sensitif, tapi mulai stabil"},
        {"focused", "focused", "in a focused mode", "lagi fokus"},
        {"curious", "curious", "doing okay", "lagi oke"},
        {"grumpy", "idle", "doing okay", "lagi oke"},
    };
    for (const auto& c : cases) {
        profile.mood = c.mood;
        const auto en = smalltalk_checkin_reply_en("P", "Rin", "Bexo", profile, "how are you");
        ASSERT_TRUE(en.has_value());
        EXPECT_EQ(en->emotion, c.emotion);
        bool matched = false;
        for (const std::string& now : now_en) {
            // The full sentence is rebuilt for each possible time phrase and one match is enough,
            // so the test does not depend on which phrase is picked.
            matched |= en->reply == "P Bexo is " + std::string(c.en) + " " + now +
                                        ". Thanks for checking in. How are you feeling today, Rin?";
        }
        EXPECT_TRUE(matched) << en->reply;

        const auto id = smalltalk_checkin_reply_id("P", "Rin", "Bexo", profile, "apa kabar");
        ASSERT_TRUE(id.has_value());
        // The flag is shared with the English check and must be cleared, or a match there would
        // hide an Indonesian mismatch.
        matched = false;
        for (const std::string& now : now_id) {
            matched |= id->reply == "P Kabar Bexo " + now + " lagi " + std::string(c.id) +
                                        ". Makasih udah cek kabarku. Kamu sendiri gimana hari "
                                        "ini, Rin?";
        }
        EXPECT_TRUE(matched) << id->reply;
    }

    const auto doing = smalltalk_checkin_reply_en("P", "Rin", "Bexo", profile, "wyd");
    ASSERT_TRUE(doing.has_value());
    // The profile mood is still "grumpy" from the last row, which would give "idle" in a check-in;
    // the answer about current activity sets its own emotion instead.
    EXPECT_EQ(doing->emotion, "curious");
    EXPECT_TRUE(doing->reply.starts_with("P I am on standby with you "));
    // Each language answers its own phrases, and a check-in in the other language gives no reply.
    EXPECT_FALSE(smalltalk_checkin_reply_en("P", "Rin", "Bexo", profile, "apa kabar"));
    EXPECT_FALSE(smalltalk_checkin_reply_id("P", "Rin", "Bexo", profile, "how are you"));
}

// The rows run in order of precedence. A joke wins over the plan named in the same line, and
// "Feeling bored?" gets the check-in although it also ends in a question mark. The question branch
// takes what is left with such a mark, and the plain line takes the rest. "STEP" in capitals shows
// that the text is matched without regard to case.
TEST_F(LocalReplyTest, ContinuationFollowsTheNewestAssistantTurn) {
    const struct {
        const char* assistant;
        const char* emotion;
        const char* en;
    } cases[] = {
        {"Here is a joke and a plan", "playful",
         "P Nice, Rin. Fun mode starts now: I will drop a quick playful riddle, then you choose "
         "word game or mini story."},
        {"Next STEP: write it down", "focused",
         "P Perfect, Rin. Give me your one main goal first, and I will break it into a light "
         "first step."},
        {"Feeling bored?", "calm",
         "P Thanks for the quick answer. Let us do a 30-second check-in: what is the one thing you "
         "want to resolve first, Rin?"},
        {"Take a break", "calm",
         "P Great, thanks for confirming. Let us go gently: one slow breath, then tell me the one "
         "thing weighing on your mind."},
        {"Shall we?", "curious",
         "P Nice, Rin. Your answer landed. I will continue from our previous flow so it stays "
         "connected."},
        {"Noted.", "curious",
         "P Sounds good, Rin. Let us continue naturally from where we left off."},
    };
    for (const auto& c : cases) {
        // Without clearing, turns from earlier rows would stay in the history.
        history.clear();
        // The role is in capitals on purpose: the lookup of the assistant turn ignores its case.
        turn("ASSISTANT", c.assistant);
        turn("user", "ok");
        const auto out = continuation_reply_en("P", "Rin", 100, 100, history, "ok");
        ASSERT_TRUE(out.has_value()) << c.assistant;
        EXPECT_EQ(out->reply, c.en);
        EXPECT_EQ(out->emotion, c.emotion);
    }

    // The plain line takes the needs mood.
    const auto hungry = continuation_reply_id("P", "Rin", 3, 100, history, "sip");
    ASSERT_TRUE(hungry.has_value());
    EXPECT_EQ(hungry->emotion, "angry");
    EXPECT_EQ(hungry->reply,
              "P Siap, Rin. Kita lanjut santai dari titik tadi, aku tetap ngikutin ritme kamu.");

    // Only the newest assistant turn counts, however many user turns follow.
    history.clear();
    turn("assistant", "a joke?");
    turn("assistant", "Noted.");
    turn("user", "hmm");
    turn("user", "ok");
    // The older turn holds both a joke and a question mark, so reading it would give "playful" or
    // "curious". "angry" can come only from the plain branch with low food.
    EXPECT_EQ(continuation_reply_en("P", "Rin", 3, 100, history, "ok")->emotion, "angry");

    // A longer request is not a short confirmation, so there is no continuation even though an
    // assistant turn exists.
    EXPECT_FALSE(continuation_reply_en("P", "Rin", 100, 100, history, "tell me more please"));
    history.clear();
    turn("user", "ok");
    // The confirmation is valid here, but without an assistant turn there is nothing to continue.
    EXPECT_FALSE(continuation_reply_en("P", "Rin", 100, 100, history, "ok"));
}

TEST(EntertainmentReply, PicksOneOfFourOffersBySeed) {
    BexoProfile profile;
    // Fixed before the calls because the exact offer expected below is stated for a profile with
    // this count.
    profile.conversation_count = 3;
    const std::vector<std::string> offers = {
        "P I got you, Rin. Fun mode on: quick riddle or silly mini story first?",
        "P I am here for full company. Do you want chill, goofy, or random fun chat vibes?",
        "P Absolutely, Rin. I can boost your mood with a tiny joke and a mini text dance.",
        "P Entertainment mode ready. Pick one: 1-minute random chat, word game, or imagination "
        "challenge."};
    EXPECT_EQ(entertainment_reply_en("P", "Rin", profile, "entertain me"), offers[1]);
    for (int n = 0; n < 10; ++n) {
        EXPECT_TRUE(
            is_one_of(offers, entertainment_reply_en("P", "Rin", profile, std::to_string(n))));
    }
}

// The scan has to pass over "user" and "assistants" to reach the first entry, so the role is
// compared as a whole word and not as a prefix. With no match the result is a null pointer.
TEST(LatestAssistantMessage, IgnoresAsciiCaseOfTheRole) {
    std::vector<ChatMessage> history(3);
    history[0].role = "Assistant";
    history[0].content = "first";
    history[1].role = "assistants";
    history[2].role = "user";
    const ChatMessage* found = latest_assistant_message(history);
    // Asserted because the next line dereferences the pointer.
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->content, "first");
    EXPECT_EQ(latest_assistant_message({}), nullptr);
}

}  // namespace
}  // namespace kivoro
