// The remark catalogue (pools by needs and hour, topic ranking, general pool contents), the
// fresh-candidate picker and signatures, and the habit detector and memories.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "db/memories.hpp"
#include "db/pet_fixture.hpp"
#include "lib/companion/habit_memories.hpp"
#include "lib/companion/proactive_candidate.hpp"
#include "lib/companion/proactive_catalogue.hpp"

namespace kivoro {
namespace {

using test::PetStore;
using test::ScopedTimeZone;
using test::utc;

// ---- Signatures and the fresh-candidate picker.

TEST(ProactiveSignature, IgnoresCasePunctuationAndSpacing) {
    struct Case {
        const char* text;
        const char* signature;
    };
    const Case cases[] = {
        {"Hi Rina, tiny check-in!", "hi rina tiny check in"},
        {"  HI   rina\t tiny  CHECK in ", "hi rina tiny check in"},
        {"It is 14:10, Rina.", "it is 14 10 rina"},
        {"Ümlaut ÄND ß: café №5", "ümlaut änd ß café 5"},
        {"...!!!", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(normalize_proactive_signature(c.text), c.signature) << c.text;
    }
}

std::vector<ProactiveCandidate> candidates(std::initializer_list<const char*> lines) {
    std::vector<ProactiveCandidate> out;
    for (const char* line : lines) out.push_back({line, "calm", "calm"});
    return out;
}

TEST(PickFreshProactiveCandidate, SkipsRecentAndDuplicateLines) {
    const auto four = candidates({"Line A", "Line B", "Line C", "Line D"});
    struct Case {
        const char* what;
        std::vector<ProactiveCandidate> pool;
        std::vector<std::string> recent;
        std::int64_t seed;
        const char* expected;
    };
    const Case cases[] = {
        {"start at seed mod count", four, {}, 6, "Line C"},
        {"negative seed: non-negative remainder", four, {}, -1, "Line D"},
        {"walks on past recent lines", four, {"line c!", "LINE  D"}, 2, "Line A"},
        {"all recent: the start anyway",
         four,
         {"Line A", "Line B", "Line C", "Line D"},
         5,
         "Line B"},
        // "Line a." repeats "Line A" by signature, so only three count: 4 mod 3 = 1.
        {"duplicates count once",
         candidates({"Line A", "Line a.", "Line B", "Line C"}),
         {},
         4,
         "Line B"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pick_fresh_proactive_candidate(c.pool, c.recent, c.seed).line, c.expected)
            << c.what;
    }
}

// ---- Topics.

TEST(DetectHabitTopicKeys, FixedOrderSubstringMatches) {
    struct Case {
        const char* text;
        std::vector<std::string> topics;
    };
    const Case cases[] = {
        {"Di KANTOR lagi debug", {"work", "coding"}},
        {"debug dulu di kantor", {"work", "coding"}},
        {"hello", {}},
        {"", {}},
        {"I need to study for the exam, then a song on Spotify and a deadline",
         {"work", "learning", "fun"}},
        {"Aku capek, mau curhat", {"emotion"}},
        {"jadwal konten", {"creative", "planning"}},
        {"ide", {"creative"}},
        {"rapid", {"coding"}},  // "api" inside a longer word
    };
    for (const Case& c : cases) EXPECT_EQ(detect_habit_topic_keys(c.text), c.topics) << c.text;
}

TEST(RankHabitTopics, UserLinesAndMemoriesWeighted) {
    struct Case {
        const char* what;
        std::vector<std::string> user_lines;  // newest first
        std::vector<std::string> habit_keys;
        std::vector<std::string> ranked;
    };
    std::vector<std::string> old_lines(37, "nothing here");
    old_lines[35] = "kantor";  // weight 2
    old_lines[36] = "debug";   // weight 1
    std::vector<std::string> keys_only = {"habit_topic_fun", "habit_topic_work"};
    const Case cases[] = {
        {"ties by key", {"kantor bug"}, {}, {"coding", "work"}},
        {"weights of old lines", old_lines, {}, {"work", "coding"}},
        {"memory order weighs 8, 7", {}, keys_only, {"fun", "work"}},
        {"lines and memories add", {"meeting"}, keys_only, {"work", "fun"}},
        {"other keys and trimming",
         {},
         {"habit_topic_ learning ", "habit_topic_", "other_fun"},
         {"learning"}},
        {"the eighth memory weighs 1",
         {"x"},
         {"habit_topic_a", "habit_topic_b", "habit_topic_c", "habit_topic_d", "habit_topic_e",
          "habit_topic_f", "habit_topic_g", "habit_topic_h"},
         {"a", "b", "c", "d", "e", "f", "g", "h"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rank_habit_topics(c.user_lines, c.habit_keys), c.ranked) << c.what;

    // Six memories: the sixth weighs 3, the seventh 2, the eighth 1, the ninth 1.
    const auto nine = rank_habit_topics(
        {"rapid"},  // coding: 10
        {"habit_topic_z1", "habit_topic_z2", "habit_topic_z3", "habit_topic_z4", "habit_topic_z5",
         "habit_topic_z6", "habit_topic_z7", "habit_topic_z8", "habit_topic_z8"});
    EXPECT_EQ(nine,
              (std::vector<std::string>{"coding", "z1", "z2", "z3", "z4", "z5", "z6", "z7", "z8"}));
}

// ---- Pools.

AppConfig config_in(const char* language, const char* style = "balance") {
    AppConfig config;
    config.language = language;
    config.user_name = "Rina";
    config.personality_style = style;
    return config;
}

BexoProfile pet(std::uint32_t hunger, std::uint32_t energy, std::uint32_t chats = 0) {
    BexoProfile p;
    p.hunger = hunger;
    p.energy = energy;
    p.conversation_count = chats;
    return p;
}

std::vector<std::string> lines_of(const ProactivePool& pool) {
    std::vector<std::string> out;
    for (const auto& c : pool.candidates) out.push_back(c.line);
    return out;
}

bool has_line(const ProactivePool& pool, const std::string& line) {
    const auto lines = lines_of(pool);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(ProactivePool, ChosenByNeedsAndHour) {
    struct Case {
        std::uint32_t hunger;
        std::uint32_t energy;
        int hour;
        ProactivePoolKind kind;
        std::size_t size;
        std::int64_t offset;
    };
    using K = ProactivePoolKind;
    const Case cases[] = {
        {12, 90, 15, K::VeryHungry, 5, 0},    {12, 5, 14, K::VeryHungry, 5, 0},
        {20, 90, 14, K::GettingHungry, 5, 3}, {25, 90, 0, K::GettingHungry, 5, 3},
        {20, 90, 15, K::General, 16, 17},     {26, 90, 14, K::General, 12, 17},
        {50, 12, 14, K::LowBattery, 5, 5},    {20, 10, 15, K::LowBattery, 5, 5},
        {50, 20, 15, K::CalmMode, 6, 7},      {50, 24, 23, K::CalmMode, 6, 7},
        {50, 20, 16, K::General, 12, 17},     {50, 25, 17, K::General, 12, 17},
    };
    for (const Case& c : cases) {
        const auto pool =
            build_proactive_pool(config_in("en"), pet(c.hunger, c.energy), {}, {}, c.hour);
        EXPECT_EQ(pool.kind, c.kind) << c.hunger << "/" << c.energy << " at " << c.hour;
        EXPECT_EQ(pool.candidates.size(), c.size)
            << c.hunger << "/" << c.energy << " at " << c.hour;
        EXPECT_EQ(pool.seed_offset, c.offset);
        for (const auto& cand : pool.candidates) EXPECT_EQ(cand.emotion, cand.mood);
    }
    const auto hungry = build_proactive_pool(config_in("id"), pet(5, 90), {}, {}, 3);
    EXPECT_EQ(hungry.candidates.front().line,
              "Uh oh Rina, aku lapar banget. Bisa kasih makan sekarang?");
    EXPECT_EQ(hungry.candidates.front().mood, "worried");
}

TEST(ProactivePool, GeneralLinesByHourAndConversations) {
    const std::string song = "I suddenly want to sing a tiny tune, Rina. Want that now?";
    const std::string closeness = "Small proud moment, Rina. The way we talk makes me grow better.";
    const std::string story =
        "Rina, may Kivoro share a short personal feeling story today? If yes, just say \"yes\".";
    const std::string focus = "Quick check-in, Rina: after this task, do a 2-minute micro-break?";
    struct Case {
        int hour;
        std::uint32_t chats;
        bool song, closeness, story, focus;
        std::size_t size;
    };
    const Case cases[] = {
        {16, 0, false, false, false, false, 12}, {15, 0, true, true, false, false, 16},
        {22, 4, false, false, true, true, 15},   {22, 3, false, false, false, false, 12},
        {0, 9, true, true, true, true, 19},      {11, 4, false, false, true, true, 15},
        {9, 4, true, false, false, true, 16},
    };
    for (const Case& c : cases) {
        const auto pool =
            build_proactive_pool(config_in("en"), pet(80, 80, c.chats), {}, {}, c.hour);
        ASSERT_EQ(pool.kind, ProactivePoolKind::General);
        EXPECT_EQ(has_line(pool, song), c.song) << c.hour;
        EXPECT_EQ(has_line(pool, closeness), c.closeness) << c.hour;
        EXPECT_EQ(has_line(pool, story), c.story) << c.hour << " / " << c.chats;
        EXPECT_EQ(has_line(pool, focus), c.focus) << c.hour << " / " << c.chats;
        EXPECT_EQ(pool.candidates.size(), c.size) << c.hour << " / " << c.chats;
    }
    const auto id = build_proactive_pool(config_in("id"), pet(80, 80, 4), {}, {}, 22);
    EXPECT_TRUE(has_line(id,
                         "Rina, boleh Kivoro cerita singkat tentang perasaanku hari ini? Kalau "
                         "iya, jawab \"boleh\" ya."));
    EXPECT_EQ(id.candidates.front().line,
              "Hai Rina, aku nyapa hangat dulu ya. Vibe kamu sekarang gimana?");
}

TEST(ProactivePool, TopTwoTopicsLeadTheGeneralPool) {
    const auto pool = build_proactive_pool(config_in("en"), pet(80, 80), {"kantor", "debug"},
                                           {"habit_topic_coding"}, 16);
    // coding 10 + 8, work 10.
    const auto lines = lines_of(pool);
    ASSERT_EQ(lines.size(), 16u);
    EXPECT_EQ(
        lines[0],
        "You often bring coding/debug topics, Rina. Want to tackle one blocker together now?");
    EXPECT_EQ(
        lines[1],
        "Tech mode ping, Rina: share one current error and I can help map the next safe fix.");
    EXPECT_EQ(lines[2],
              "You often focus on work execution, Rina. Want me to set one concrete target for the "
              "next 30 minutes?");
    EXPECT_EQ(pool.candidates[3].mood, "focused");
    EXPECT_EQ(lines[4], "Hi Rina, tiny warm check-in from me. How is your vibe right now?");

    // A top topic without lines still takes one of the two places.
    const auto learning = build_proactive_pool(config_in("en"), pet(80, 80), {"belajar kelas"},
                                               {"habit_topic_creative", "habit_topic_fun"}, 16);
    EXPECT_EQ(learning.candidates.size(), 12u) << "learning and creative: no topic lines";
    const auto fun =
        build_proactive_pool(config_in("en"), pet(80, 80), {"belajar"}, {"habit_topic_fun"}, 16);
    EXPECT_EQ(fun.candidates.size(), 13u);
    EXPECT_EQ(fun.candidates.front().line,
              "You usually enjoy playful moments, Rina. Should we do mini song, tiny dance, or "
              "quick joke?");

    // Topic lines exist only for the two stored languages; other lines read Indonesian.
    AppConfig odd = config_in("fr");
    const auto other = build_proactive_pool(odd, pet(80, 80), {"kantor"}, {}, 16);
    EXPECT_EQ(other.candidates.size(), 12u);
    EXPECT_EQ(other.candidates.front().line,
              "Hai Rina, aku nyapa hangat dulu ya. Vibe kamu sekarang gimana?");
}

TEST(ProactivePool, PersonalityStyleLinesCloseThePool) {
    struct Case {
        const char* style;
        const char* last;
    };
    const Case cases[] = {
        {"heart", "I can be your safe space for two minutes, Rina. Want to share what you feel?"},
        {"work", "I can turn your big task into 3 tiny steps right now, Rina."},
        {"balance",
         "Want a combo, Rina? Warm chat for a minute then we execute one concrete action."},
        {"something",
         "Want a combo, Rina? Warm chat for a minute then we execute one concrete action."},
    };
    for (const Case& c : cases) {
        const auto pool = build_proactive_pool(config_in("en", c.style), pet(80, 80), {}, {}, 16);
        EXPECT_EQ(pool.candidates.back().line, c.last) << c.style;
    }
}

TEST(SelectProactiveLine, FollowsTheLocalHourAndAvoidsRepeats) {
    ScopedTimeZone zone("UTC0");
    ScopedClock clock(utc(2025, 3, 10, 14, 7));
    const AppConfig config = config_in("en");
    // Hunger 20 at 14:xx local is the getting-hungry pool; at 15:xx local it is not.
    const auto pool14 = build_proactive_pool(config, pet(20, 90), {}, {}, 14);
    const auto pick = select_proactive_line(config, pet(20, 90), {}, {}, {});
    EXPECT_TRUE(has_line(pool14, pick.line)) << pick.line;

    std::vector<std::string> said = {pick.line};
    const auto next = select_proactive_line(config, pet(20, 90), said, {}, {});
    EXPECT_NE(next.line, pick.line);
    EXPECT_TRUE(has_line(pool14, next.line));

    ScopedTimeZone ahead("CET-1");  // 15:07 local
    const auto general = select_proactive_line(config, pet(20, 90), {}, {}, {});
    EXPECT_FALSE(has_line(pool14, general.line)) << general.line;
    EXPECT_TRUE(has_line(build_proactive_pool(config, pet(20, 90), {}, {}, 15), general.line));
}

// ---- Habit memories.

struct HabitMemories : ::testing::Test {
    PetStore store{utc(2025, 3, 10, 14, 0)};

    struct Fact {
        std::string type;
        std::string content;
        double score;
    };
    std::vector<Fact> facts() {
        std::vector<Fact> out;
        auto st = store.db.prepare(
            "SELECT memory_type, content, importance_score FROM memories ORDER BY id");
        EXPECT_TRUE(st.ok());
        for (;;) {
            auto row = st->step();
            if (!row.ok() || !row.value()) break;
            out.push_back(
                {st->read_text(0).value(), st->read_text(1).value(), st->read_f64(2).value()});
        }
        return out;
    }
};

TEST_F(HabitMemories, TopicsThenStylesWithTheirScores) {
    ASSERT_TRUE(remember_user_habit_memories(store.db, "id",
                                             "Tolong bantu debug server kantor, gue capek banget")
                    .ok());
    const auto stored = facts();
    ASSERT_EQ(stored.size(), 5u);
    const std::pair<const char*, double> expected[] = {
        {"habit_topic_work", 0.68},  {"habit_topic_emotion", 0.68}, {"habit_topic_coding", 0.68},
        {"habit_style_slang", 0.62}, {"habit_style_action", 0.63},
    };
    for (std::size_t i = 0; i < stored.size(); ++i) {
        EXPECT_EQ(stored[i].type, expected[i].first);
        EXPECT_DOUBLE_EQ(stored[i].score, expected[i].second) << stored[i].type;
    }
    EXPECT_EQ(stored[0].content, "Kebiasaan user: sering membahas kerja, prioritas, dan eksekusi.");
    EXPECT_EQ(stored[3].content, "Kebiasaan gaya user: nyaman dengan nada santai/slang.");

    // Said again in English: raised by the bump, text replaced.
    ASSERT_TRUE(remember_user_habit_memories(store.db, "en", "the KANTOR again").ok());
    const auto again = facts();
    ASSERT_EQ(again.size(), 5u);
    EXPECT_NEAR(again[0].score, 0.74, 1e-9);
    EXPECT_EQ(again[0].content, "User habit: frequently discusses work priorities and execution.");
    EXPECT_DOUBLE_EQ(again[1].score, 0.68) << "untouched";
}

TEST_F(HabitMemories, StyleKeywords) {
    struct Case {
        const char* message;
        std::vector<std::string> types;
    };
    const Case cases[] = {
        {"hello", {"habit_style_slang"}},  // "lo"
        {"ga bisa", {"habit_style_slang"}},
        {"ga", {}},  // needs the trailing space
        {"Could you check?", {"habit_style_action"}},
        {"I'm feeling down", {"habit_style_empathy"}},
        {"aku lagi bosan", {"habit_topic_fun", "habit_style_empathy"}},
        {"vent", {"habit_style_empathy"}},
        {"Good morning", {}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(store.db.exec("DELETE FROM memories").ok());
        ASSERT_TRUE(remember_user_habit_memories(store.db, "en", c.message).ok());
        std::vector<std::string> types;
        for (const auto& f : facts()) types.push_back(f.type);
        EXPECT_EQ(types, c.types) << c.message;
    }
    AppConfig config;
    config.language = "en";
    ASSERT_TRUE(store.db.exec("DELETE FROM memories").ok());
    ASSERT_TRUE(remember_user_habit_memories(store.db, config, "please").ok());
    EXPECT_EQ(facts().at(0).content,
              "User interaction habit: prefers practical action-oriented help.");
}

TEST_F(HabitMemories, FirstStoreErrorStopsAndEarlierFactsStay) {
    test::exec_ok(store.db,
                  "CREATE TRIGGER block_slang BEFORE INSERT ON memories "
                  "WHEN NEW.memory_type = 'habit_style_slang' BEGIN "
                  "SELECT RAISE(ABORT, 'no slang'); END");
    auto done = remember_user_habit_memories(store.db, "en", "bro please fix the bug");
    ASSERT_FALSE(done.ok());
    EXPECT_EQ(done.error().display(), "no slang");
    std::vector<std::string> types;
    for (const auto& f : facts()) types.push_back(f.type);
    EXPECT_EQ(types, (std::vector<std::string>{"habit_topic_coding"}));
}

}  // namespace
}  // namespace kivoro
