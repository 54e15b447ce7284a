#include "db/memories.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pet_fixture.hpp"

namespace kivoro {
namespace {

using namespace std::chrono_literals;
using test::PetStore;
using test::query_int;
using test::query_real;
using test::query_text;
using test::utc;

using Texts = std::vector<std::string>;

double score_of(Database& db, int id) {
    return query_real(db, "SELECT importance_score FROM memories WHERE id = " + std::to_string(id));
}

TEST(InsertMemory, StoresTextsAndScoreUnchanged) {
    PetStore store(utc(2026, 3, 1, 10));
    ASSERT_TRUE(insert_memory(store.db, " identity ", "  Nama: Sari ", 3.0).ok());
    EXPECT_EQ(query_text(store.db, "SELECT memory_type FROM memories"), " identity ");
    EXPECT_EQ(query_text(store.db, "SELECT content FROM memories"), "  Nama: Sari ");
    EXPECT_EQ(score_of(store.db, 1), 3.0);
    EXPECT_EQ(query_text(store.db, "SELECT created_at FROM memories"), "2026-03-01T10:00:00+00:00");
    EXPECT_EQ(query_text(store.db, "SELECT updated_at FROM memories"), "2026-03-01T10:00:00+00:00");
}

TEST(UpsertMemoryFact, ScoresStayWithinBounds) {
    struct Case {
        std::optional<double> existing;  // score of an earlier fact of the type, if any
        double initial;
        double step;
        double stored;
    };
    const Case cases[] = {
        {0.98, 0.5, 0.1, 1.0},         {0.1, 0.5, -0.2, 0.05},
        {0.4, 0.9, 0.15, 0.55},        {std::nullopt, 0.01, 0.3, 0.05},
        {std::nullopt, 1.7, 0.3, 1.0}, {std::nullopt, 0.6, 0.3, 0.6},
    };
    for (const Case& c : cases) {
        PetStore store(utc(2026, 3, 1));
        if (c.existing) {
            ASSERT_TRUE(insert_memory(store.db, "preference", "old", *c.existing).ok());
        }
        ASSERT_TRUE(upsert_memory_fact(store.db, "preference", "new", c.initial, c.step).ok());
        EXPECT_EQ(query_int(store.db, "SELECT COUNT(*) FROM memories"), 1);
        EXPECT_DOUBLE_EQ(score_of(store.db, 1), c.stored)
            << "existing " << c.existing.value_or(-1) << " initial " << c.initial << " step "
            << c.step;
    }
}

TEST(UpsertMemoryFact, RaisesOnlyTheNewestRowOfTheExactType) {
    PetStore store(utc(2026, 3, 1, 8));
    ASSERT_TRUE(insert_memory(store.db, "habit_style_slang", "first", 0.3).ok());
    ASSERT_TRUE(insert_memory(store.db, "habit_style_slang", "second", 0.3).ok());
    ASSERT_TRUE(insert_memory(store.db, "habit_style_slang_x", "other type", 0.3).ok());
    store.at(utc(2026, 3, 2, 9));

    ASSERT_TRUE(
        upsert_memory_fact(store.db, "  habit_style_slang\t", "  pakai gaul  ", 0.5, 0.2).ok());

    EXPECT_EQ(query_int(store.db, "SELECT COUNT(*) FROM memories"), 3);
    EXPECT_EQ(query_text(store.db, "SELECT content FROM memories WHERE id = 2"), "pakai gaul");
    EXPECT_DOUBLE_EQ(score_of(store.db, 2), 0.5);
    EXPECT_EQ(query_text(store.db, "SELECT updated_at FROM memories WHERE id = 2"),
              "2026-03-02T09:00:00+00:00");
    EXPECT_EQ(query_text(store.db, "SELECT created_at FROM memories WHERE id = 2"),
              "2026-03-01T08:00:00+00:00");
    EXPECT_EQ(query_text(store.db, "SELECT memory_type FROM memories WHERE id = 2"),
              "habit_style_slang");
    EXPECT_EQ(query_text(store.db, "SELECT content FROM memories WHERE id = 1"), "first");
    EXPECT_DOUBLE_EQ(score_of(store.db, 1), 0.3);
    EXPECT_DOUBLE_EQ(score_of(store.db, 3), 0.3);
}

TEST(UpsertMemoryFact, BlankTypeOrContentChangesNothing) {
    const std::pair<const char*, const char*> cases[] = {
        {"   ", "content"}, {"", "content"}, {"identity", ""}, {"identity", " \n "}};
    for (const auto& [type, content] : cases) {
        PetStore store(utc(2026, 3, 1));
        ASSERT_TRUE(insert_memory(store.db, "identity", "kept", 0.5).ok());
        EXPECT_TRUE(upsert_memory_fact(store.db, type, content, 0.5, 0.2).ok());
        EXPECT_EQ(query_int(store.db, "SELECT COUNT(*) FROM memories"), 1);
        EXPECT_EQ(query_text(store.db, "SELECT content FROM memories"), "kept");
    }
}

TEST(UpsertMemoryFact, AFailedLookupIsAnErrorNotAnInsert) {
    PetStore store(utc(2026, 3, 1));
    // A score that is not a number makes the lookup's read fail.
    test::exec_ok(store.db,
                  "INSERT INTO memories (memory_type, content, importance_score, created_at, "
                  "updated_at) VALUES ('identity', 'x', 'high', '', '')");
    auto done = upsert_memory_fact(store.db, "identity", "Nama: Sari", 0.5, 0.1);
    ASSERT_FALSE(done.ok());
    EXPECT_NE(done.error().display().find("Invalid column type"), std::string::npos)
        << done.error().display();
    EXPECT_EQ(query_int(store.db, "SELECT COUNT(*) FROM memories"), 1);
}

TEST(ImportanceOrder, ScoreThenNewestUpdateInBothReads) {
    PetStore store(utc(2026, 3, 1, 8));
    ASSERT_TRUE(upsert_memory_fact(store.db, "habit_topic_music", "music", 0.9, 0.1).ok());
    store.advance(1h);
    ASSERT_TRUE(insert_memory(store.db, "habit_topic_games", "games", 0.6).ok());
    store.advance(1h);
    ASSERT_TRUE(insert_memory(store.db, "habit_topic_books", "books", 0.6).ok());
    store.advance(1h);
    ASSERT_TRUE(insert_memory(store.db, "identity", "name", 3.0).ok());
    store.advance(1h);
    // Re-raising "games" makes it the newest of the two 0.6 facts.
    ASSERT_TRUE(upsert_memory_fact(store.db, "habit_topic_games", "games!", 0.5, 0.0).ok());

    auto contents = important_memories(store.db, 12);
    ASSERT_TRUE(contents.ok());
    EXPECT_EQ(contents.value(), (Texts{"name", "music", "games!", "books"}));

    auto limited = important_memories(store.db, 2);
    ASSERT_TRUE(limited.ok());
    EXPECT_EQ(limited.value(), (Texts{"name", "music"}));

    auto keys = top_memory_type_keys(store.db, "habit_topic_", 8);
    ASSERT_TRUE(keys.ok());
    EXPECT_EQ(keys.value(), (Texts{"habit_topic_music", "habit_topic_games", "habit_topic_books"}));
}

TEST(TopMemoryTypeKeys, MatchesTheLiteralPrefixOncePerRow) {
    PetStore store(utc(2026, 3, 1));
    ASSERT_TRUE(insert_memory(store.db, "habit_topic_music", "a", 0.9).ok());
    ASSERT_TRUE(insert_memory(store.db, "habit_topic_music", "b", 0.8).ok());
    ASSERT_TRUE(insert_memory(store.db, "HABIT_TOPIC_code", "c", 0.7).ok());
    ASSERT_TRUE(insert_memory(store.db, "habitXtopicYfood", "d", 0.95).ok());  // "_" is literal
    ASSERT_TRUE(insert_memory(store.db, "identity", "e", 1.0).ok());
    ASSERT_TRUE(insert_memory(store.db, "100%_sure", "f", 0.5).ok());
    ASSERT_TRUE(insert_memory(store.db, "100x_sure", "g", 0.6).ok());

    struct Case {
        const char* prefix;
        std::uint32_t limit;
        Texts keys;
    };
    const Case cases[] = {
        {"habit_topic_", 8, {"habit_topic_music", "habit_topic_music", "HABIT_TOPIC_code"}},
        {"  habit_topic_ ", 1, {"habit_topic_music"}},
        {"100%", 8, {"100%_sure"}},
        {"nothing", 8, {}},
    };
    for (const Case& c : cases) {
        auto keys = top_memory_type_keys(store.db, c.prefix, c.limit);
        ASSERT_TRUE(keys.ok()) << keys.error().display();
        EXPECT_EQ(keys.value(), c.keys) << "prefix '" << c.prefix << "'";
    }
}

TEST(LikePrefixPattern, EscapesWildcardsAndTheEscape) {
    EXPECT_EQ(like_prefix_pattern("habit_topic_"), "habit\\_topic\\_%");
    EXPECT_EQ(like_prefix_pattern("a%b\\c"), "a\\%b\\\\c%");
    EXPECT_EQ(like_prefix_pattern(""), "%");
}

}  // namespace
}  // namespace kivoro
