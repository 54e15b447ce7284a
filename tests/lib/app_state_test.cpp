#include "lib/app/app_state.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.hpp"

namespace kivoro {
namespace {

Database open_database(const test::TempDir& dir) {
    auto db = Database::open(dir / "state.sqlite3");
    EXPECT_TRUE(db.ok()) << (db.ok() ? "" : db.error().display());
    return std::move(db).value();
}

AppState make_state(const test::TempDir& dir) {
    AiConfig config;
    config.llm_model = "model-x";
    return AppState(open_database(dir), config);
}

DbResult<std::int64_t> select_number(Database& db, const char* sql) {
    auto row = db.query_one_row(sql);
    if (!row.ok()) return fail(row.error());
    return row->read_i64(0);
}

TEST(WithDb, GivesTheBlockValue) {
    test::TempDir dir;
    AppState state(open_database(dir), AiConfig{});
    EXPECT_EQ(state.ai_config.llm_model, "");

    auto forty_two =
        with_db(state, [](Database& db) { return select_number(db, "SELECT 40 + 2"); });
    ASSERT_TRUE(forty_two.ok()) << forty_two.error();
    EXPECT_EQ(forty_two.value(), 42);

    // Several store operations in one block see one state.
    auto count = with_db(state, [](Database& db) -> DbResult<std::int64_t> {
        auto made = db.exec("CREATE TABLE t (x INTEGER); INSERT INTO t VALUES (1), (2);");
        if (!made.ok()) return fail(made.error());
        return select_number(db, "SELECT COUNT(*) FROM t");
    });
    ASSERT_TRUE(count.ok()) << count.error();
    EXPECT_EQ(count.value(), 2);
}

TEST(WithDb, ErrorsBecomeTextAndDoNotPoison) {
    test::TempDir dir;
    AppState state = make_state(dir);

    auto syntax = with_db(state, [](Database& db) { return select_number(db, "SELEC 1"); });
    ASSERT_FALSE(syntax.ok());
    EXPECT_EQ(syntax.error(), "near \"SELEC\": syntax error");

    auto no_rows =
        with_db(state, [](Database& db) { return select_number(db, "SELECT 1 WHERE 0"); });
    ASSERT_FALSE(no_rows.ok());
    EXPECT_EQ(no_rows.error(), "Query returned no rows");

    auto own_text = with_db(state, [](Database&) -> Result<int, std::string> {
        return fail("pet action is not allowed");
    });
    ASSERT_FALSE(own_text.ok());
    EXPECT_EQ(own_text.error(), "pet action is not allowed");

    EXPECT_FALSE(state.db_conn.poisoned());
    auto after = with_db(state, [](Database& db) { return select_number(db, "SELECT 7"); });
    ASSERT_TRUE(after.ok()) << after.error();
    EXPECT_EQ(after.value(), 7);
}

TEST(WithDb, AnExceptionPoisonsTheLockForGood) {
    struct Thrower {
        const char* name;
        void (*raise)();
    };
    const std::vector<Thrower> throwers = {
        {"standard exception", [] { throw std::runtime_error("boom"); }},
        {"other exception", [] { throw 17; }},
    };
    for (const Thrower& thrower : throwers) {
        test::TempDir dir;
        AppState state = make_state(dir);

        auto aborted = with_db(state, [&](Database&) -> DbResult<int> {
            thrower.raise();
            return 1;
        });
        ASSERT_FALSE(aborted.ok()) << thrower.name;
        EXPECT_TRUE(state.db_conn.poisoned()) << thrower.name;

        // Every later access fails without running its block, from any thread.
        for (int attempt = 0; attempt < 2; ++attempt) {
            bool ran = false;
            auto later = with_db(state, [&](Database&) -> DbResult<int> {
                ran = true;
                return 1;
            });
            ASSERT_FALSE(later.ok()) << thrower.name;
            EXPECT_EQ(later.error(), "failed to lock local database") << thrower.name;
            EXPECT_FALSE(ran) << thrower.name;
        }
        std::string from_thread;
        std::thread([&] {
            auto later = with_db(state, [](Database&) -> DbResult<int> { return 1; });
            from_thread = later.ok() ? "ran" : later.error();
        }).join();
        EXPECT_EQ(from_thread, "failed to lock local database") << thrower.name;

        // The configuration stays readable without the lock.
        EXPECT_EQ(state.ai_config.llm_model, "model-x");
    }
}

TEST(WithDb, ExceptionTextNamesTheCause) {
    test::TempDir dir;
    AppState state = make_state(dir);
    auto aborted = with_db(
        state, [](Database&) -> DbResult<int> { throw std::runtime_error("index out of range"); });
    ASSERT_FALSE(aborted.ok());
    EXPECT_NE(aborted.error().find("index out of range"), std::string::npos) << aborted.error();
}

TEST(WithDb, NestedAccessFailsInsteadOfDeadlocking) {
    test::TempDir dir;
    AppState state = make_state(dir);
    std::string inner_error;
    auto outer = with_db(state, [&](Database& db) {
        auto inner =
            with_db(state, [](Database& inner_db) { return select_number(inner_db, "SELECT 1"); });
        inner_error = inner.ok() ? "inner block ran" : inner.error();
        return select_number(db, "SELECT 2");
    });
    EXPECT_EQ(inner_error, "failed to lock local database");
    ASSERT_TRUE(outer.ok()) << outer.error();
    EXPECT_EQ(outer.value(), 2);
    EXPECT_FALSE(state.db_conn.poisoned());
}

TEST(WithDb, BlocksNeverOverlap) {
    test::TempDir dir;
    AppState state = make_state(dir);
    ASSERT_TRUE(with_db(state, [](Database& db) -> DbResult<int> {
                    auto made = db.exec("CREATE TABLE c (n INTEGER); INSERT INTO c VALUES (0);");
                    if (!made.ok()) return fail(made.error());
                    return 0;
                }).ok());

    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    constexpr int kThreads = 4;
    constexpr int kRounds = 25;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int round = 0; round < kRounds; ++round) {
                auto done = with_db(state, [&](Database& db) -> DbResult<std::int64_t> {
                    if (inside.fetch_add(1) != 0) overlapped = true;
                    // Read, wait, write: a lost update shows when two blocks interleave.
                    auto n = select_number(db, "SELECT n FROM c");
                    if (!n.ok()) return n;
                    std::this_thread::sleep_for(std::chrono::microseconds(100));
                    auto written = db.execute("UPDATE c SET n = ?1", n.value() + 1);
                    inside.fetch_sub(1);
                    return written;
                });
                EXPECT_TRUE(done.ok());
            }
        });
    }
    for (std::thread& thread : threads) thread.join();

    EXPECT_FALSE(overlapped.load());
    auto total = with_db(state, [](Database& db) { return select_number(db, "SELECT n FROM c"); });
    ASSERT_TRUE(total.ok()) << total.error();
    EXPECT_EQ(total.value(), kThreads * kRounds);
}

}  // namespace
}  // namespace kivoro
