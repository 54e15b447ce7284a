#include "db/sqlite.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

#include "store_fixture.hpp"

namespace kivoro {
namespace {

using test::exec_ok;
using test::open_test_db;
using test::query_int;
using test::TempDir;

// "ok <value>" or "error <display text>", so one table can cover every typed read.
template <class T>
std::string describe(const DbResult<T>& r) {
    if (!r.ok()) return "error " + r.error().display();
    if constexpr (std::is_same_v<T, std::string>) {
        return "ok " + r.value();
    } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
        return r.value() ? "ok " + *r.value() : "ok none";
    } else if constexpr (std::is_same_v<T, bool>) {
        return r.value() ? "ok true" : "ok false";
    } else if constexpr (std::is_same_v<T, double>) {
        std::ostringstream out;
        out << r.value();
        return "ok " + out.str();
    } else {
        return "ok " + std::to_string(r.value());
    }
}

TEST(SqliteColumnReads, StrictReadsByStorageType) {
    TempDir dir;
    Database db = open_test_db(dir);
    auto st = db.prepare(
        "SELECT 7 AS i, 2.5 AS r, 'hi' AS t, NULL AS n, x'00ff' AS b, 3000000000 AS big, "
        "-1 AS neg, -3000000000 AS low, 1 AS one, 2 AS two");
    ASSERT_TRUE(st.ok());
    ASSERT_TRUE(st->step().value());

    struct Case {
        const char* what;
        std::function<std::string(const Statement&)> read;
        const char* expected;
    };
    const Case cases[] = {
        {"i64 of integer", [](auto& s) { return describe(s.read_i64(0)); }, "ok 7"},
        {"i64 of real", [](auto& s) { return describe(s.read_i64(1)); },
         "error Invalid column type Real at index: 1, name: r"},
        {"i64 of text", [](auto& s) { return describe(s.read_i64(2)); },
         "error Invalid column type Text at index: 2, name: t"},
        {"i64 of null", [](auto& s) { return describe(s.read_i64(3)); },
         "error Invalid column type Null at index: 3, name: n"},
        {"i64 of blob", [](auto& s) { return describe(s.read_i64(4)); },
         "error Invalid column type Blob at index: 4, name: b"},
        {"i32 too large", [](auto& s) { return describe(s.read_i32(5)); },
         "error Integer 3000000000 out of range at index 5"},
        {"i32 too small", [](auto& s) { return describe(s.read_i32(7)); },
         "error Integer -3000000000 out of range at index 7"},
        {"i32 negative", [](auto& s) { return describe(s.read_i32(6)); }, "ok -1"},
        {"u32 large fits", [](auto& s) { return describe(s.read_u32(5)); }, "ok 3000000000"},
        {"u32 negative", [](auto& s) { return describe(s.read_u32(6)); },
         "error Integer -1 out of range at index 6"},
        {"u32 of text", [](auto& s) { return describe(s.read_u32(2)); },
         "error Invalid column type Text at index: 2, name: t"},
        {"f64 of real", [](auto& s) { return describe(s.read_f64(1)); }, "ok 2.5"},
        {"f64 of integer", [](auto& s) { return describe(s.read_f64(0)); }, "ok 7"},
        {"f64 of text", [](auto& s) { return describe(s.read_f64(2)); },
         "error Invalid column type Text at index: 2, name: t"},
        {"text of text", [](auto& s) { return describe(s.read_text(2)); }, "ok hi"},
        {"text of null", [](auto& s) { return describe(s.read_text(3)); },
         "error Invalid column type Null at index: 3, name: n"},
        {"text of integer", [](auto& s) { return describe(s.read_text(0)); },
         "error Invalid column type Integer at index: 0, name: i"},
        {"optional text of null", [](auto& s) { return describe(s.read_optional_text(3)); },
         "ok none"},
        {"optional text of text", [](auto& s) { return describe(s.read_optional_text(2)); },
         "ok hi"},
        {"optional text of real", [](auto& s) { return describe(s.read_optional_text(1)); },
         "error Invalid column type Real at index: 1, name: r"},
        {"flag of 1", [](auto& s) { return describe(s.read_flag(8)); }, "ok true"},
        {"flag of 2", [](auto& s) { return describe(s.read_flag(9)); }, "ok false"},
        {"flag of -1", [](auto& s) { return describe(s.read_flag(6)); }, "ok false"},
        {"flag of text", [](auto& s) { return describe(s.read_flag(2)); },
         "error Invalid column type Text at index: 2, name: t"},
        {"index past the end", [](auto& s) { return describe(s.read_i64(10)); },
         "error Invalid column index: 10"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.read(*st), c.expected) << c.what;
}

TEST(SqliteColumnReads, TextKeepsEmbeddedBytes) {
    TempDir dir;
    Database db = open_test_db(dir);
    auto row = db.query_one_row("SELECT ?1", std::string("a\0b\xc3\xa9", 5));
    ASSERT_TRUE(row.ok());
    EXPECT_EQ(row->read_text(0).value(), std::string("a\0b\xc3\xa9", 5));
}

TEST(SqliteRowReader, KeepsTheFirstFailure) {
    TempDir dir;
    Database db = open_test_db(dir);
    auto row = db.query_one_row("SELECT 1 AS a, 'x' AS b, NULL AS c");
    ASSERT_TRUE(row.ok());
    RowReader reader(*row);
    EXPECT_EQ(reader.i64(0), 1);
    EXPECT_EQ(reader.i64(1), 0);    // fails: text
    EXPECT_EQ(reader.text(1), "");  // skipped after the failure
    EXPECT_EQ(reader.text(2), "");  // would fail differently
    auto status = reader.status();
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().display(), "Invalid column type Text at index: 1, name: b");
}

TEST(SqliteQueries, QueryOneRowFailsWithNoRows) {
    TempDir dir;
    Database db = open_test_db(dir);
    exec_ok(db, "CREATE TABLE t (x INTEGER)");
    auto row = db.query_one_row("SELECT x FROM t WHERE x = ?1", 5);
    ASSERT_FALSE(row.ok());
    EXPECT_EQ(row.error().display(), "Query returned no rows");
    EXPECT_TRUE(row.error().is_no_rows());

    exec_ok(db, "INSERT INTO t VALUES (5)");
    auto found = db.query_one_row("SELECT x FROM t WHERE x = ?1", 5);
    ASSERT_TRUE(found.ok());
    EXPECT_EQ(found->read_i64(0).value(), 5);
}

TEST(SqliteQueries, EngineErrorsCarrySqliteMessageAndExtendedCode) {
    TempDir dir;
    Database db = open_test_db(dir);
    auto missing = db.prepare("SELECT * FROM nowhere");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().display(), "no such table: nowhere");
    EXPECT_EQ(missing.error().code, SQLITE_ERROR);
    EXPECT_FALSE(missing.error().is_no_rows());

    exec_ok(db, "CREATE TABLE t (x TEXT NOT NULL)");
    auto inserted = db.execute("INSERT INTO t (x) VALUES (?1)", std::optional<std::string>());
    ASSERT_FALSE(inserted.ok());
    EXPECT_EQ(inserted.error().display(), "NOT NULL constraint failed: t.x");
    EXPECT_EQ(inserted.error().code, SQLITE_CONSTRAINT);
    // Extended result codes are on for the connection.
    EXPECT_EQ(inserted.error().extended_code, SQLITE_CONSTRAINT_NOTNULL);
}

TEST(SqliteQueries, BatchStopsAtTheFirstFailure) {
    TempDir dir;
    Database db = open_test_db(dir);
    auto done = db.exec("CREATE TABLE a (x); INSERT INTO nowhere VALUES (1); CREATE TABLE b (x);");
    ASSERT_FALSE(done.ok());
    EXPECT_EQ(done.error().display(), "no such table: nowhere");
    EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'a'"), 1);
    EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'b'"), 0);
}

TEST(SqliteBinds, ValuesAreStoredWithTheirSqlTypes) {
    TempDir dir;
    Database db = open_test_db(dir);
    exec_ok(db, "CREATE TABLE t (a, b, c, d, e, f, g, h)");
    const std::optional<std::string> absent_text;
    const std::optional<double> absent_number;
    const std::optional<std::uint32_t> some_number = 9u;
    auto inserted =
        db.execute("INSERT INTO t VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)", true, false,
                   std::uint32_t{4000000000u}, -7, 0.25, absent_text, absent_number, some_number);
    ASSERT_TRUE(inserted.ok()) << inserted.error().display();
    EXPECT_EQ(inserted.value(), 1);
    EXPECT_EQ(db.last_insert_rowid(), 1);

    auto row = db.query_one_row(
        "SELECT a, b, c, d, e, typeof(f), typeof(g), h, typeof(a), typeof(e) FROM t");
    ASSERT_TRUE(row.ok());
    EXPECT_EQ(row->read_i64(0).value(), 1);
    EXPECT_EQ(row->read_i64(1).value(), 0);
    EXPECT_EQ(row->read_u32(2).value(), 4000000000u);
    EXPECT_EQ(row->read_i32(3).value(), -7);
    EXPECT_EQ(row->read_f64(4).value(), 0.25);
    EXPECT_EQ(row->read_text(5).value(), "null");
    EXPECT_EQ(row->read_text(6).value(), "null");
    EXPECT_EQ(row->read_i64(7).value(), 9);
    EXPECT_EQ(row->read_text(8).value(), "integer");
    EXPECT_EQ(row->read_text(9).value(), "real");
}

TEST(SqliteBinds, FailedBindIsReturnedByStep) {
    TempDir dir;
    Database db = open_test_db(dir);
    exec_ok(db, "CREATE TABLE t (x)");

    auto st = db.prepare("INSERT INTO t VALUES (?1)");
    ASSERT_TRUE(st.ok());
    st->bind(2, 5);  // no such parameter
    auto stepped = st->step();
    ASSERT_FALSE(stepped.ok());
    EXPECT_EQ(stepped.error().code, SQLITE_RANGE);
    EXPECT_EQ(stepped.error().display(), "column index out of range");

    auto too_big = db.execute("INSERT INTO t VALUES (?1)", std::uint64_t{1} << 63);
    ASSERT_FALSE(too_big.ok());
    EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM t"), 0);
}

TEST(SqliteBinds, ResetRerunsWithNewValues) {
    TempDir dir;
    Database db = open_test_db(dir);
    exec_ok(db, "CREATE TABLE t (x)");
    auto st = db.prepare("INSERT INTO t VALUES (?1)");
    ASSERT_TRUE(st.ok());
    for (int i = 1; i <= 3; ++i) {
        st->reset();
        ASSERT_TRUE(st->bind(1, i).run().ok());
    }
    EXPECT_EQ(query_int(db, "SELECT SUM(x) FROM t"), 6);
    EXPECT_EQ(db.changes(), 1);
}

TEST(SqliteTransaction, RollsBackUnlessCommitted) {
    TempDir dir;
    Database db = open_test_db(dir);
    exec_ok(db, "CREATE TABLE t (x)");
    {
        auto tx = Transaction::begin(db);
        ASSERT_TRUE(tx.ok());
        exec_ok(db, "INSERT INTO t VALUES (1)");
        // A second BEGIN inside it fails with SQLite's message.
        auto nested = Transaction::begin(db);
        ASSERT_FALSE(nested.ok());
        EXPECT_EQ(nested.error().display(), "cannot start a transaction within a transaction");
    }
    EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM t"), 0);
    {
        auto tx = Transaction::begin(db);
        ASSERT_TRUE(tx.ok());
        exec_ok(db, "INSERT INTO t VALUES (2)");
        ASSERT_TRUE(tx->commit().ok());
        EXPECT_FALSE(tx->active());
    }
    {
        auto tx = Transaction::begin(db);
        ASSERT_TRUE(tx.ok());
        exec_ok(db, "INSERT INTO t VALUES (3)");
        ASSERT_TRUE(tx->rollback().ok());
    }
    EXPECT_EQ(query_int(db, "SELECT SUM(x) FROM t"), 2);
    // The connection is usable after every path above.
    EXPECT_TRUE(Transaction::begin(db).ok());
}

TEST(SqliteOpen, CreatesTheFileAndReportsEngineFailures) {
    TempDir dir;
    {
        auto db = Database::open(dir / "new.sqlite3");
        ASSERT_TRUE(db.ok());
        ASSERT_TRUE(db->exec("CREATE TABLE t (x)").ok());
    }
    EXPECT_TRUE(std::filesystem::exists(dir / "new.sqlite3"));

    auto in_missing_dir = Database::open(dir / "no" / "such" / "dir.sqlite3");
    ASSERT_FALSE(in_missing_dir.ok());
    EXPECT_EQ(in_missing_dir.error().code, SQLITE_CANTOPEN);
    EXPECT_EQ(in_missing_dir.error().display(), "unable to open database file");

    // A file that is not a database opens lazily and fails at the first statement.
    {
        std::ofstream junk(dir / "junk.sqlite3", std::ios::binary);
        junk << std::string(4096, 'x');
    }
    auto junk = Database::open(dir / "junk.sqlite3");
    ASSERT_TRUE(junk.ok());
    auto read = junk->exec("SELECT * FROM sqlite_master");
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().display(), "file is not a database");
    EXPECT_EQ(read.error().code, SQLITE_NOTADB);
}

TEST(SqliteOpen, MovedConnectionKeepsWorking) {
    TempDir dir;
    Database first = open_test_db(dir);
    exec_ok(first, "CREATE TABLE t (x)");
    Database second = std::move(first);
    EXPECT_FALSE(first.is_open());
    EXPECT_TRUE(second.execute("INSERT INTO t VALUES (1)").ok());
    EXPECT_FALSE(first.exec("SELECT 1").ok());
}

// The statement kept per SQL text: handed out again fresh, never shared by two live uses.
TEST(SqliteStatementCache, AKeptStatementComesBackFreshAndIsNeverShared) {
    TempDir dir;
    Database db = open_test_db(dir);
    exec_ok(db, "CREATE TABLE t (x INTEGER); INSERT INTO t VALUES (1), (2), (3);");
    constexpr std::string_view kAbove = "SELECT x FROM t WHERE x > ?1 ORDER BY x";
    const auto all = [&](const std::function<void(Statement&)>& bind) {
        std::string seen;
        auto st = db.prepare(kAbove);
        EXPECT_TRUE(st.ok());
        bind(*st);
        while (st->step().value()) seen += std::to_string(st->read_i64(0).value());
        return seen;
    };

    {
        // Left bound and in the middle of its rows.
        auto st = db.prepare(kAbove);
        ASSERT_TRUE(st.ok());
        st->bind(1, 1);
        ASSERT_TRUE(st->step().value());
        EXPECT_EQ(st->read_i64(0).value(), 2);
        // A second use of the same text while the first is live runs on its own.
        EXPECT_EQ(all([](Statement& s) { s.bind(1, 0); }), "123");
        ASSERT_TRUE(st->step().value());
        EXPECT_EQ(st->read_i64(0).value(), 3);
    }
    EXPECT_EQ(all([](Statement&) {}), "") << "the binding was cleared (NULL compares to nothing)";
    EXPECT_EQ(all([](Statement& s) { s.bind(1, 2); }), "3");

    {
        // Released in the middle of its rows: no read stays open on the table.
        auto st = db.prepare("SELECT x FROM t");
        ASSERT_TRUE(st.ok());
        ASSERT_TRUE(st->step().value());
    }
    EXPECT_FALSE(db.in_transaction());
    {
        auto narrow = db.query_one_row("SELECT * FROM t");
        ASSERT_TRUE(narrow.ok());
        EXPECT_EQ(narrow->column_count(), 1);
    }
    exec_ok(db, "ALTER TABLE t ADD COLUMN y TEXT DEFAULT 'new'");
    {
        auto widened = db.query_one_row("SELECT * FROM t");
        ASSERT_TRUE(widened.ok());
        EXPECT_EQ(widened->column_count(), 2) << "a kept statement follows a schema change";
    }
    exec_ok(db, "DROP TABLE t");  // kept statements on it are idle, not running
}

TEST(SqliteStatementCache, AStatementMayOutliveItsConnection) {
    TempDir dir;
    auto st = [&] {
        Database db = open_test_db(dir);
        auto kept = db.prepare("SELECT 1");
        EXPECT_TRUE(kept.ok());
        return std::move(kept).value();
    }();
    // Finalised on its own at the end of scope; nothing to check but that nothing breaks.
    EXPECT_NE(st.handle(), nullptr);
}

}  // namespace
}  // namespace kivoro
