/*
 * Pins the habit hint, a few sentences that sum up what a user tends to talk about and how. The
 * builder weighs the latest message, recent user turns and stored memories, then names up to three
 * topics, a preference between tasks and feelings, and a tone. Newer texts weigh more, and texts
 * beyond the newest 60 are not read. Most tests build an English hint, split it with parts_en and
 * compare a single part, so they find the edge of one rule without repeating the full wording.
 */
#include "ai/text/prompt_habits.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "ai/text/prompt_turns.hpp"

namespace kivoro {
namespace {

using prompt_testing::turn;

AppConfig config_in(std::string language) {
    AppConfig config;
    config.language = std::move(language);
    return config;
}

// History and memories default to empty, so a call with a message alone shows what that message
// counts for by itself.
std::string hint_en(std::string_view message, const std::vector<ChatMessage>& history = {},
                    const std::vector<std::string>& memories = {}) {
    return build_organic_habit_hint(config_in("en"), message, history, memories);
}

// The three sentence parts between the fixed frame of the English hint.
struct Parts {
    std::string topics;
    std::string preference;
    std::string tone;
};

// Cuts off the fixed start and end, then splits the rest at the first two ". " separators, so no
// topic label may contain that pair of characters. The checks use EXPECT because ASSERT would
// return without a value, which a function with a result cannot do.
Parts parts_en(const std::string& hint) {
    constexpr std::string_view head = "Dominant recurring topics: ";
    constexpr std::string_view tail =
        ". Occasionally reconnect to these topics naturally, not every reply.";
    EXPECT_EQ(hint.substr(0, head.size()), head);
    EXPECT_EQ(hint.substr(hint.size() - tail.size()), tail);
    const std::string body = hint.substr(head.size(), hint.size() - head.size() - tail.size());
    // The 2 added to these positions is the length of the separator.
    const std::size_t first = body.find(". ");
    const std::size_t second = body.find(". ", first + 2);
    return {body.substr(0, first), body.substr(first + 2, second - first - 2),
            body.substr(second + 2)};
}

constexpr std::string_view kBalanced =
    "interaction preference is balanced between execution and emotional support";
constexpr std::string_view kAction = "interaction preference leans action-oriented";
constexpr std::string_view kEmpathy = "interaction preference leans empathetic check-ins";
constexpr std::string_view kNeutral = "neutral conversational tone is common";
constexpr std::string_view kCasual = "casual/slang tone often appears";

TEST(OrganicHabitHint, LatestSlangFeelingInBothLanguages) {
    // One message is enough for both verdicts: at weight 10 the feeling leads by more than 8, and
    // the slang reaches its threshold of 7.
    EXPECT_EQ(hint_en("gue capek banget"),
              "Dominant recurring topics: emotional sharing. interaction preference leans "
              "empathetic check-ins. casual/slang tone often appears. Occasionally reconnect to "
              "these topics naturally, not every reply.");
    EXPECT_EQ(build_organic_habit_hint(config_in("id"), "gue capek banget", {}, {}),
              "Topik berulang dominan: curhat emosi. preferensi interaksi cenderung empatik dan "
              "check-in perasaan. nada santai/slang cukup sering muncul. Sesekali sambungkan "
              "respons ke topik ini secara natural, jangan dipaksa di setiap balasan.");
}

TEST(OrganicHabitHint, NothingCountedInBothLanguages) {
    EXPECT_EQ(hint_en("hmm"),
              "Dominant recurring topics: no dominant recurring topic yet. interaction preference "
              "is balanced between execution and emotional support. neutral conversational tone "
              "is common. Occasionally reconnect to these topics naturally, not every reply.");
    // The language test is exact: "EN" is not "en", so the hint comes out in Indonesian.
    EXPECT_EQ(build_organic_habit_hint(config_in("EN"), "hmm", {}, {}),
              "Topik berulang dominan: belum ada topik dominan berulang. preferensi interaksi "
              "seimbang antara eksekusi dan dukungan emosional. nada percakapan netral lebih "
              "dominan. Sesekali sambungkan respons ke topik ini secara natural, jangan dipaksa "
              "di setiap balasan.");
}

TEST(OrganicHabitHint, EachTopicByItsOwnWordsAndLabels) {
    struct Case {
        std::string_view message;
        std::string_view en;
        std::string_view id;
    };
    const Case cases[] = {
        {"deadline", "work/productivity", "kerja/produktif"},
        {"stress", "emotional sharing", "curhat emosi"},
        {"typescript", "coding/technical", "coding/teknis"},
        {"exam", "learning/study", "belajar/studi"},
        {"caption", "creative/content", "kreatif/konten"},
        {"kalender", "planning/schedule", "planning/jadwal"},
        {"spotify", "playful entertainment", "hiburan/playful"},
        // Words of the long-term theme table that the habit vocabulary leaves out.
        {"kantor client javascript brand naskah play", "no dominant recurring topic yet",
         "belum ada topik dominan berulang"},
    };
    for (const Case& c : cases) {
        // Names the message in a failure, including one raised inside parts_en, where the row
        // would otherwise be unknown.
        SCOPED_TRACE(c.message);
        EXPECT_EQ(parts_en(hint_en(c.message)).topics, c.en);
        const std::string id = build_organic_habit_hint(config_in("id"), c.message, {}, {});
        // The topics end at the first ". ", so the Indonesian labels can be compared without a
        // second splitter.
        EXPECT_EQ(id.substr(0, id.find(". ")), "Topik berulang dominan: " + std::string(c.id));
    }
}

TEST(OrganicHabitHint, TopicsOrderedByCountThenKeyAndCutToThree) {
    // The three topics tie at the weight of one message, so the key alone decides their order.
    EXPECT_EQ(parts_en(hint_en("deadline joke bug")).topics,
              "coding/technical, playful entertainment, work/productivity");
    // A fourth tied topic pushes work out. The order follows an inner key and not the printed
    // label, which is why "playful" stands before "learning".
    EXPECT_EQ(parts_en(hint_en("deadline joke bug study")).topics,
              "coding/technical, playful entertainment, learning/study");
    // An older turn weighs less than the latest message.
    const std::vector<ChatMessage> older = {turn("user", "deadline"), turn("user", "x"),
                                            turn("user", "x"),        turn("user", "x"),
                                            turn("user", "x"),        turn("user", "x")};
    EXPECT_EQ(parts_en(hint_en("joke", older)).topics, "playful entertainment, work/productivity");
}

TEST(OrganicHabitHint, UserTurnsInAnyCaseAndAtMostSixtyTexts) {
    // The role is compared without regard to case, while words in assistant turns say nothing
    // about the user's habits.
    EXPECT_EQ(parts_en(hint_en("x", {turn("USER", "deadline")})).topics, "work/productivity");
    EXPECT_EQ(parts_en(hint_en("x", {turn("assistant", "deadline")})).topics,
              "no dominant recurring topic yet");

    // With the latest message in front, this turn and the 59 after it make 61 texts, so it is one
    // too old to be read. Taking one filler away brings it back, and it still counts there: the
    // weight does not sink to zero within the window.
    std::vector<ChatMessage> history = {turn("user", "deadline")};
    for (int i = 0; i < 59; ++i) history.push_back(turn("user", "x"));
    EXPECT_EQ(parts_en(hint_en("x", history)).topics, "no dominant recurring topic yet");
    history.pop_back();  // the old turn is now the 60th text
    EXPECT_EQ(parts_en(hint_en("x", history)).topics, "work/productivity");
}

TEST(OrganicHabitHint, PreferenceNeedsAMarginAboveEight) {
    // The latest message is a task (weight 10); one feeling at the given depth adds its weight.
    struct Case {
        int depth;  // texts between the feeling and the latest message
        std::string_view preference;
    };
    // The weights used here fit 10 less one for each full five texts that are newer. At depth 39
    // there are 40 newer texts, so the feeling weighs 2 and the lead of exactly 8 is not enough;
    // at depth 44 there are 45, it weighs 1, and a lead of 9 tips the balance.
    const Case cases[] = {
        {0, kBalanced},   // 10 vs 10
        {39, kBalanced},  // 10 vs 2: exactly 8
        {44, kAction},    // 10 vs 1
        {70, kAction},    // beyond the 60 texts read
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        std::vector<ChatMessage> history = {turn("user", "aku lagi")};
        for (int i = 0; i < c.depth; ++i) history.push_back(turn("user", "ok"));
        EXPECT_EQ(parts_en(hint_en("please translate", history)).preference, c.preference);
    }
    // The margin works the same way in the other direction, here 10 against 0.
    EXPECT_EQ(parts_en(hint_en("i feel lost")).preference, kEmpathy);
}

TEST(OrganicHabitHint, SlangWordsMatchInsideWords) {
    struct Case {
        std::string_view message;
        std::string_view tone;
    };
    // "hello there" counts as casual through letters inside a word. "gajah" does not, although it
    // starts like "ga mau", so "ga" has to stand as a word of its own.
    const Case cases[] = {
        {"halo", kCasual},   {"aku lupa", kCasual},    {"ga mau", kCasual},
        {"gajah", kNeutral}, {"hello there", kCasual}, {"good morning", kNeutral},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(parts_en(hint_en(c.message)).tone, c.tone);
    }
    // Weight 6 at the 21st newest text is below the threshold of 7, weight 7 at the 16th is not.
    std::vector<ChatMessage> history = {turn("user", "gue")};
    for (int i = 0; i < 19; ++i) history.push_back(turn("user", "x"));
    EXPECT_EQ(parts_en(hint_en("x", history)).tone, kNeutral);
    // Drops fillers from the newest end and keeps "gue" at the front, with 14 fillers and the
    // latest message after it.
    history.resize(15);
    EXPECT_EQ(parts_en(hint_en("x", history)).tone, kCasual);
}

TEST(OrganicHabitHint, HabitMemoriesCountFiveForTheirFirstTopic) {
    // The message "x" holds no topic, so whatever is named comes from the memory.
    EXPECT_EQ(parts_en(hint_en("x", {}, {"user habit: frequently discusses work"})).topics,
              "work/productivity");
    // Memories are matched in both languages whatever the language of the hint.
    EXPECT_EQ(parts_en(hint_en("x", {}, {"Kebiasaan user: sering meminta jadwal"})).topics,
              "planning/schedule");
    // Both phrases: only the earlier topic in matching order (creative before planning) counts.
    EXPECT_EQ(parts_en(hint_en("x", {}, {"asks for schedules; explores ideas"})).topics,
              "creative/content");
    // Two habit memories (5 + 5) tie with the latest message (10); the tie goes by key.
    EXPECT_EQ(parts_en(hint_en("joke", {},
                               {"user habit: frequently discusses work",
                                "user habit: frequently discusses work"}))
                  .topics,
              "playful entertainment, work/productivity");
    // A memory adds only its topic, never to the counters.
    EXPECT_EQ(parts_en(hint_en("x", {}, {"gue curhat, tolong"})).preference, kBalanced);
    // As a message this text would count as slang, feeling and task. As a memory it lacks the
    // habit phrases, so it does not even add a topic.
    EXPECT_EQ(parts_en(hint_en("x", {}, {"gue curhat, tolong"})).topics,
              "no dominant recurring topic yet");
}

}  // namespace
}  // namespace kivoro
