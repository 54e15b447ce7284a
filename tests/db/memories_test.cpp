#include "db/memories.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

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

TEST(UpsertMemoryFact, AStoredScoreThatIsNoNumberCountsAsTheDefault) {
    PetStore store(utc(2026, 3, 1));
    test::exec_ok(store.db,
                  "INSERT INTO memories (memory_type, content, importance_score, created_at, "
                  "updated_at) VALUES ('identity', 'x', 'high', '', '')");
    auto done = upsert_memory_fact(store.db, "identity", "Nama: Sari", 0.5, 0.1);
    ASSERT_TRUE(done.ok()) << done.error().display();
    EXPECT_EQ(query_int(store.db, "SELECT COUNT(*) FROM memories"), 1);
    EXPECT_EQ(query_text(store.db, "SELECT content FROM memories"), "Nama: Sari");
    EXPECT_DOUBLE_EQ(score_of(store.db, 1), 0.6);
}

TEST(NewestMemoryRows, HoldStoredScoresToZeroToOne) {
    PetStore store(utc(2026, 3, 1));
    test::exec_ok(store.db,
                  "INSERT INTO memories (memory_type, content, importance_score, created_at, "
                  "updated_at) VALUES ('a', 'x', 3.0, '', ''), ('b', 'y', -2, '', ''), "
                  "('c', 'z', 'high', '', ''), ('d', 'w', 0.25, '', '')");
    auto rows = newest_memory_rows(store.db, 10);
    ASSERT_TRUE(rows.ok()) << rows.error().display();
    ASSERT_EQ(rows->size(), 4u);
    EXPECT_EQ((*rows)[0].importance_score, 1.0);
    EXPECT_EQ((*rows)[1].importance_score, 0.0);
    EXPECT_EQ((*rows)[2].importance_score, 0.5);
    EXPECT_EQ((*rows)[3].importance_score, 0.25);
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

TEST(ImportanceOrder, FullTiesComeInInsertionOrder) {
    PetStore store(utc(2026, 3, 1, 8));
    // One instant for all: score and update time tie; ids 1..6.
    for (const char* type : {"habit_topic_a", "identity", "habit_topic_b", "habit_topic_c",
                             "preference", "habit_topic_d"}) {
        ASSERT_TRUE(insert_memory(store.db, type, type, 0.5).ok());
    }
    auto contents = important_memories(store.db, 4);
    ASSERT_TRUE(contents.ok());
    EXPECT_EQ(contents.value(),
              (Texts{"habit_topic_a", "identity", "habit_topic_b", "habit_topic_c"}));
    auto keys = top_memory_type_keys(store.db, "habit_topic_", 3);
    ASSERT_TRUE(keys.ok());
    EXPECT_EQ(keys.value(), (Texts{"habit_topic_a", "habit_topic_b", "habit_topic_c"}));
}

// Virtual-machine steps SQLite runs for `work`: a measure of the rows it visits.
template <class Work>
long long engine_steps(Database& db, Work&& work) {
    long long steps = 0;
    sqlite3_progress_handler(
        db.handle(), 1,
        [](void* counter) {
            ++*static_cast<long long*>(counter);
            return 0;
        },
        &steps);
    work();
    sqlite3_progress_handler(db.handle(), 0, nullptr, nullptr);
    return steps;
}

// Work of each memory lookup on a store of `count` memories (a third habit topics).
struct LookupSteps {
    long long important;
    long long top_keys;
    long long upsert;
};

LookupSteps lookup_steps(int count) {
    PetStore store(utc(2026, 3, 1));
    {
        auto tx = Transaction::begin(store.db);
        EXPECT_TRUE(tx.ok());
        for (int i = 0; i < count; ++i) {
            store.advance(1min);
            const std::string type =
                i % 3 == 0 ? "habit_topic_" + std::to_string(i % 40) : "fact_" + std::to_string(i);
            EXPECT_TRUE(insert_memory(store.db, type, "m", (i * 7919 % 1000) / 1000.0).ok());
        }
        EXPECT_TRUE(tx->commit().ok());
    }
    LookupSteps steps{};
    steps.important = engine_steps(
        store.db, [&] { EXPECT_EQ(important_memories(store.db, 12).value().size(), 12u); });
    steps.top_keys = engine_steps(store.db, [&] {
        EXPECT_EQ(top_memory_type_keys(store.db, "habit_topic_", 8).value().size(), 8u);
    });
    steps.upsert = engine_steps(
        store.db, [&] { EXPECT_TRUE(upsert_memory_fact(store.db, "fact_7", "m", 0.5, 0.1).ok()); });
    return steps;
}

TEST(MemoryLookups, WorkDoesNotGrowWithTheStore) {
    const LookupSteps small = lookup_steps(50);
    const LookupSteps large = lookup_steps(5000);
    const std::pair<const char*, std::pair<long long, long long>> cases[] = {
        {"important_memories", {small.important, large.important}},
        {"top_memory_type_keys", {small.top_keys, large.top_keys}},
        {"upsert_memory_fact", {small.upsert, large.upsert}},
    };
    for (const auto& [name, steps] : cases) {
        EXPECT_LE(steps.second, steps.first * 3 / 2)
            << name << ": " << steps.first << " steps on "
            << "50 memories, " << steps.second << " on 5,000";
    }
}

TEST(LikePrefixPattern, EscapesWildcardsAndTheEscape) {
    EXPECT_EQ(like_prefix_pattern("habit_topic_"), "habit\\_topic\\_%");
    EXPECT_EQ(like_prefix_pattern("a%b\\c"), "a\\%b\\\\c%");
    EXPECT_EQ(like_prefix_pattern(""), "%");
}

}  // namespace
}  // namespace kivoro
