/*
 * Checks how recurring_topic_hint turns chat history, memories and a self description into one
 * line of themes, and how the scoring underneath behaves at its limits. Text from the three
 * sources is matched against topic keywords, each source adds its own weight per hit, and the
 * totals decide which themes are shown and in what order. Most cases stay within the work topic,
 * so a single score tells which rule applied. Expected text is assembled by two small helpers,
 * while the no-theme result is spelled out once and then reused as the reference for inputs that
 * score too little.
 */
#include "ai/text/prompt_topics.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "ai/text/prompt_turns.hpp"

namespace kivoro {
namespace {

using prompt_testing::turn;
using prompt_testing::user_turns;

// The braces mark where work_line puts the score; the rest has to match the English work theme
// character for character.
constexpr const char* kWorkLineEn =
    "Work & Productivity [{}]: user often discusses execution, priorities, and daily targets";

// Replaces the two characters of the placeholder with the decimal score, so 9 gives "[9]". If the
// template lost its placeholder, find would return npos and replace would throw std::out_of_range.
std::string work_line(int score) {
    std::string line = kWorkLineEn;
    line.replace(line.find("{}"), 2, std::to_string(score));
    return line;
}

// Adds the English closing that follows the last theme. The text starts with its own full stop, so
// the lines passed in must not end with one.
std::string closing_en(const std::string& lines) {
    return lines +
           ". Use these themes to create varied, relevant follow-up questions and proactive "
           "invites.";
}

TEST(RecurringTopicHint, NoThemeInEitherLanguage) {
    EXPECT_EQ(recurring_topic_hint({}, {}, "", "en"),
              "No strong recurring theme yet. Keep exploring user interests and update "
              "naturally.");
    EXPECT_EQ(recurring_topic_hint({}, {}, "", "id"),
              "Belum ada tema dominan yang kuat. Tetap eksplor minat user secara natural.");
}

// A hit weighs 3 in a user turn, 2 in a memory and 1 in the self description, with at most three
// distinct keywords counted per text. Four keywords in a turn therefore give 3 * 3 = 9, and four
// in the self description give 3 * 1 = 3. A theme appears from a score of 3, which is why a single
// memory hit (2) shows nothing and two (4) do.
TEST(RecurringTopicHint, WeightsAndTheShowingThreshold) {
    struct Case {
        const char* label;
        std::vector<ChatMessage> history;
        std::vector<std::string> memories;
        std::string about;
        // The turn with role "User" in the table scores nothing either, so the role is matched by
        // its exact lower-case spelling here.
        int work_score;  // 0: no theme shown
    };
    const Case cases[] = {
        {"one keyword in a user turn", user_turns({"the deadline"}), {}, "", 3},
        {"one keyword in a memory", {}, {"has a deadline"}, "", 0},
        {"two keywords in a memory", {}, {"deadline for the client"}, "", 4},
        {"four keywords count as three", user_turns({"deadline meeting kantor client"}), {}, "", 9},
        {"a repeated keyword counts once", user_turns({"deadline, deadline!"}), {}, "", 3},
        {"self description adds at most 3", {}, {}, "deadline meeting kantor client", 3},
        {"blank self description", {}, {}, "   ", 0},
        {"assistant turns never count",
         {turn("assistant", "deadline meeting"), turn("assistant", "project task"),
          turn("User", "deadline kantor")},
         {},
         "",
         0},
        {"upper-case keywords are lower-cased", user_turns({"DEADLINE"}), {}, "", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string hint = recurring_topic_hint(c.history, c.memories, c.about, "en");
        // A score below the threshold must give the same text as having no input at all, so the
        // expected value is taken from an empty call.
        if (c.work_score == 0) {
            EXPECT_EQ(hint, recurring_topic_hint({}, {}, "", "en"));
        } else {
            EXPECT_EQ(hint, closing_en(work_line(c.work_score)));
        }
    }
}

// Coding and work tie on 6 and "coding" sorts before "work", although work comes first in the
// topic table. Learning reaches the showing threshold with 3 but is dropped as the fourth theme.
TEST(RecurringTopicHint, OrderedByScoreThenKeyAndCutToThree) {
    // fun 9, coding 6, work 6, learning 3 (left out).
    const auto history = user_turns({"joke game music", "bug api", "deadline task", "study"});
    EXPECT_EQ(recurring_topic_hint(history, {}, "", "en"),
              closing_en("Fun & Playful [9]: user enjoys playful interactions, entertainment, "
                         "songs, dance, or jokes | Coding & Technical [6]: user frequently asks "
                         "about coding, debugging, APIs, and technical implementation | " +
                         work_line(6)));
}

// The tie is broken by the internal keys coding, learning, work and not by the displayed labels;
// sorted by label, "Belajar" would come before "Coding".
TEST(RecurringTopicHint, EqualScoresInKeyOrderInIndonesian) {
    // Each topic: one user turn hit (3) plus one memory hit (2).
    const auto history = user_turns({"deadline", "belajar", "server"});
    const std::vector<std::string> memories = {"kantor", "ujian", "deploy"};
    EXPECT_EQ(recurring_topic_hint(history, memories, "", "id"),
              "Coding & Teknis [5]: user sering bahas coding, debugging, API, dan implementasi "
              "teknis | Belajar [5]: user sering bertanya untuk belajar, memahami materi, dan "
              "minta rangkuman | Kerja & Produktivitas [5]: user sering membahas eksekusi kerja, "
              "prioritas, dan target harian. Gunakan tema ini untuk membuat follow-up dan ajakan "
              "proaktif yang relevan serta bervariasi.");
}

TEST(RecurringTopicHint, ReadsOnlyTheNewest80UserTurnsAndFirst24Memories) {
    // The keyword sits in the oldest turn, so 80 newer user turns push it just out of the window.
    std::vector<ChatMessage> history = {turn("user", "deadline")};
    for (int i = 0; i < 80; ++i) {
        history.push_back(turn("user", "hello"));
        // Assistant turns are mixed in to show that they take no place in the window of 80.
        history.push_back(turn("assistant", "hi"));
    }
    std::vector<std::string> memories(24, "nothing here");
    // This is the 25th memory. Its two keywords would add 4, so reading one memory too many would
    // bring up the work theme.
    memories.push_back("deadline client");
    EXPECT_EQ(recurring_topic_hint(history, memories, "", "en"),
              recurring_topic_hint({}, {}, "", "en"));

    history.erase(history.begin() + 1, history.begin() + 3);  // now 79 newer user turns
    // With 80 user turns left, the oldest one is read again and gives 3. A result of 7 would mean
    // the last memory had been counted too.
    EXPECT_EQ(recurring_topic_hint(history, memories, "", "en"), closing_en(work_line(3)));
}

// Scores are indexed in topic table order: 0 is work, 1 is emotion, 2 is coding. Two hits of
// weight 3 would add 6 to a value one below the maximum, so the sum has to stop at the maximum.
TEST(RecurringTopicScores, SaturatesInsteadOfWrapping) {
    TopicScores scores{};
    scores[0] = std::numeric_limits<std::uint32_t>::max() - 1;
    detect_recurring_topic_scores(scores, "deadline meeting", 3);
    EXPECT_EQ(scores[0], std::numeric_limits<std::uint32_t>::max());
    EXPECT_EQ(scores[1], 0u);
    // One hit at the largest weight must land exactly on the maximum when the score starts from
    // zero.
    detect_recurring_topic_scores(scores, "coding", std::numeric_limits<std::uint32_t>::max());
    EXPECT_EQ(scores[2], std::numeric_limits<std::uint32_t>::max());
}

TEST(RecurringTopics, TableOrderAndKeywordCounts) {
    const auto topics = recurring_topics();
    // The size is asserted before the loop because the loop runs over topics and indexes expected;
    // a longer table would read past the end of the array.
    ASSERT_EQ(topics.size(), 7u);
    const std::pair<std::string_view, std::size_t> expected[] = {
        {"work", 13},     {"emotion", 17},  {"coding", 15}, {"learning", 12},
        {"planning", 12}, {"creative", 12}, {"fun", 14}};
    for (std::size_t i = 0; i < topics.size(); ++i) {
        EXPECT_EQ(topics[i].key, expected[i].first);
        EXPECT_EQ(topics[i].keywords.size(), expected[i].second) << topics[i].key;
    }
}

}  // namespace
}  // namespace kivoro
