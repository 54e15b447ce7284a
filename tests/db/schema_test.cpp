#include "db/schema.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "db/settings.hpp"
#include "records/clock.hpp"
#include "store_fixture.hpp"

namespace kivoro {
namespace {

using namespace std::chrono_literals;
using test::exec_ok;
using test::open_test_db;
using test::query_int;
using test::query_text;
using test::TempDir;
using test::utc;

// Profile columns that a new file fills with one and the same timestamp. activity_until is left
// out because it is seeded as empty text. In a migrated file the columns added later hold empty
// text instead, so the list fits fresh databases.
const char* const kProfileTimeColumns[] = {
    "created_at",          "last_seen_at",           "last_hunger_at",
    "last_energy_at",      "last_nudge_at",          "active_session_started_at",
    "last_level_decay_at", "last_wellness_nudge_at",
};

std::vector<std::string> column_names(Database& db, const std::string& table) {
    std::vector<std::string> names;
    auto st = db.prepare("PRAGMA table_info(" + table + ")");
    EXPECT_TRUE(st.ok());
    if (!st.ok()) return names;
    while (st->step().value()) names.push_back(st->read_text(1).value());
    return names;
}

// A set drops the order: ALTER TABLE appends new columns at the end, so a migrated table may hold
// the same columns as a fresh one in another order.
std::set<std::string> column_set(Database& db, const std::string& table) {
    auto names = column_names(db, table);
    return {names.begin(), names.end()};
}

// Indexes of our own, by name.
std::vector<std::string> index_names(Database& db) {
    std::vector<std::string> names;
    auto st = db.prepare(
        "SELECT name FROM sqlite_master WHERE type = 'index' AND name NOT LIKE "
        "'sqlite_autoindex_%' ORDER BY name");
    EXPECT_TRUE(st.ok());
    if (!st.ok()) return names;
    while (st->step().value()) names.push_back(st->read_text(0).value());
    return names;
}

// Reads one column of the profile row. A result without text becomes "?", so that a check for
// empty text does not pass on NULL.
std::string profile_text(Database& db, const std::string& column) {
    return query_text(db, "SELECT " + column + " FROM bexo_profile WHERE id = 1").value_or("?");
}

std::int64_t profile_int(Database& db, const std::string& column) {
    return query_int(db, "SELECT " + column + " FROM bexo_profile WHERE id = 1");
}

TEST(InitSchema, NewFileGetsTablesAndSeededRows) {
    TempDir dir;
    Database db = open_test_db(dir);
    // The clock must be held before init_schema, which takes its timestamps from it; now_iso()
    // further down then gives the same text as the seeded columns.
    ScopedClock clock(utc(2026, 3, 1, 9, 5, 7) + 250ms);
    ASSERT_TRUE(init_schema(db).ok());

    std::vector<std::string> tables;
    {
        auto st = db.prepare(
            "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT "
            "LIKE 'sqlite_%' ORDER BY name");
        ASSERT_TRUE(st.ok());
        while (st->step().value()) tables.push_back(st->read_text(0).value());
    }
    EXPECT_EQ(tables, (std::vector<std::string>{"action_rate_limits", "bexo_profile", "memories",
                                                "messages", "settings"}));
    EXPECT_EQ(index_names(db),
              (std::vector<std::string>{"memories_by_importance", "memories_by_type"}));
    EXPECT_EQ(
        query_int(db, "SELECT COUNT(*) FROM sqlite_master WHERE type NOT IN ('table', 'index')"), 0)
        << "no view or trigger of our own";
    // These totals are repeated in SecondRunAddsAndInsertsNothing, so a new column means changing
    // both places. kOldSchema has 9 settings columns and 8 profile columns, so migrating it adds
    // 17 to each.
    EXPECT_EQ(column_names(db, "settings").size(), 26u);
    EXPECT_EQ(column_names(db, "bexo_profile").size(), 25u);

    const std::string now = now_iso();
    auto settings = load_settings(db);
    ASSERT_TRUE(settings.ok());
    EXPECT_EQ(settings.value(), (WindowSettings{80, 80, 240, 240, true, 1.0, 1.0, now}));
    auto config = load_app_config(db);
    ASSERT_TRUE(config.ok());
    // The seeded row and the member defaults of AppConfig are separate sources; this comparison
    // keeps them equal.
    EXPECT_EQ(config.value(), AppConfig{});
    EXPECT_EQ(config->language, "id");
    EXPECT_EQ(config->poddo_name, "Kivoro");

    for (const char* column : kProfileTimeColumns)
        EXPECT_EQ(profile_text(db, column), now) << column;
    EXPECT_EQ(profile_text(db, "milestone_data"), R"(["alive_1d"])");
    EXPECT_EQ(profile_int(db, "days_alive"), 1);
    EXPECT_EQ(profile_int(db, "bond_level"), 0);
    EXPECT_EQ(profile_int(db, "level"), 1);
    EXPECT_EQ(profile_int(db, "hunger"), 85);
    EXPECT_EQ(profile_int(db, "energy"), 90);
    EXPECT_EQ(profile_text(db, "mood"), "idle");
    EXPECT_EQ(profile_text(db, "growth_stage"), "newborn");
    EXPECT_EQ(profile_text(db, "activity_state"), "idle");
    EXPECT_EQ(profile_text(db, "activity_until"), "");
    EXPECT_EQ(profile_int(db, "wake_pending"), 0);
}

TEST(InitSchema, SeededTimeColumnsShareOneReadingOfTheClock) {
    TempDir dir;
    Database db = open_test_db(dir);
    ASSERT_TRUE(init_schema(db).ok());  // real clock: separate readings would differ
    const std::string created = profile_text(db, "created_at");
    EXPECT_FALSE(created.empty());
    for (const char* column : kProfileTimeColumns) EXPECT_EQ(profile_text(db, column), created);
}

// A file from before the preference and needs columns existed.
constexpr std::string_view kOldSchema = R"sql(
CREATE TABLE settings (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    position_x INTEGER NOT NULL DEFAULT 80,
    position_y INTEGER NOT NULL DEFAULT 80,
    width INTEGER NOT NULL DEFAULT 240,
    height INTEGER NOT NULL DEFAULT 240,
    always_on_top INTEGER NOT NULL DEFAULT 1,
    scale REAL NOT NULL DEFAULT 1.0,
    opacity REAL NOT NULL DEFAULT 1.0,
    updated_at TEXT NOT NULL
);
INSERT INTO settings VALUES (1, -300, 40, 320, 300, 0, 1.5, 0.8, '2025-01-01T00:00:00+00:00');
CREATE TABLE bexo_profile (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    created_at TEXT NOT NULL,
    days_alive INTEGER NOT NULL DEFAULT 1,
    bond_level INTEGER NOT NULL DEFAULT 0,
    conversation_count INTEGER NOT NULL DEFAULT 0,
    active_days INTEGER NOT NULL DEFAULT 1,
    last_seen_at TEXT NOT NULL,
    milestone_data TEXT NOT NULL DEFAULT '[]'
);
INSERT INTO bexo_profile (id, created_at, days_alive, bond_level, conversation_count, active_days,
                          last_seen_at, milestone_data)
VALUES (1, '2025-01-01T00:00:00+00:00', 3, 40, 12, 3, '2025-01-03T00:00:00+00:00',
        '["alive_1d","alive_3d"]');
CREATE TABLE messages (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    role TEXT NOT NULL,
    content TEXT NOT NULL,
    emotion TEXT NOT NULL,
    created_at TEXT NOT NULL
);
INSERT INTO messages (role, content, emotion, created_at)
VALUES ('user', 'halo', 'thinking', '2025-01-01T00:00:01+00:00');
)sql";

// The expected column sets are taken from a fresh file rather than written out. A column given to
// new tables but forgotten in the migration therefore fails here, since creating tables alone
// leaves an existing one as it is.
TEST(InitSchema, MigratesAnOlderFileColumnByColumn) {
    TempDir dir;
    std::set<std::string> fresh_settings, fresh_profile;
    {
        Database fresh = open_test_db(dir, "fresh.sqlite3");
        ASSERT_TRUE(init_schema(fresh).ok());
        fresh_settings = column_set(fresh, "settings");
        fresh_profile = column_set(fresh, "bexo_profile");
    }

    Database db = open_test_db(dir);
    exec_ok(db, kOldSchema);
    ScopedClock clock(utc(2026, 3, 1, 12));
    ASSERT_TRUE(init_schema(db).ok());

    EXPECT_EQ(column_set(db, "settings"), fresh_settings);
    EXPECT_EQ(column_set(db, "bexo_profile"), fresh_profile);

    // The existing row keeps its geometry and gains the preference defaults.
    auto settings = load_settings(db);
    ASSERT_TRUE(settings.ok());
    EXPECT_EQ(settings.value(),
              (WindowSettings{-300, 40, 320, 300, false, 1.5, 0.8, "2025-01-01T00:00:00+00:00"}));
    auto config = load_app_config(db);
    ASSERT_TRUE(config.ok());
    EXPECT_EQ(config.value(), AppConfig{});
    EXPECT_EQ(query_int(db, "SELECT sound_effects_enabled FROM settings"), 1);
    EXPECT_EQ(query_text(db, "SELECT user_name FROM settings"), std::nullopt);

    // The existing profile keeps its values and gains the new columns' defaults.
    EXPECT_EQ(profile_text(db, "created_at"), "2025-01-01T00:00:00+00:00");
    // A bond of 40 after 12 conversations, on a profile created in 2025, meets none of the
    // conditions of the first-day fix-up, so it must survive.
    EXPECT_EQ(profile_int(db, "bond_level"), 40);
    EXPECT_EQ(profile_int(db, "conversation_count"), 12);
    EXPECT_EQ(profile_text(db, "milestone_data"), R"(["alive_1d","alive_3d"])");
    EXPECT_EQ(profile_text(db, "mood"), "idle");
    EXPECT_EQ(profile_int(db, "level"), 1);
    EXPECT_EQ(profile_int(db, "level_xp"), 0);
    EXPECT_EQ(profile_int(db, "hunger"), 85);
    EXPECT_EQ(profile_int(db, "energy"), 90);
    EXPECT_EQ(profile_text(db, "growth_stage"), "newborn");
    EXPECT_EQ(profile_int(db, "wake_pending"), 0);
    // SQLite accepts only constant defaults when it adds a column to a table with rows, so these
    // cannot default to the current time that a new file seeds. Code that reads them must accept
    // empty text.
    for (const char* column :
         {"last_nudge_at", "last_hunger_at", "last_energy_at", "active_session_started_at",
          "last_level_decay_at", "last_wellness_nudge_at", "activity_until"}) {
        EXPECT_EQ(profile_text(db, column), "") << column;
    }
    EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM messages"), 1);
    EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM memories"), 0);
    EXPECT_EQ(index_names(db),
              (std::vector<std::string>{"memories_by_importance", "memories_by_type"}));
}

// write_without_sync lowers the connection's synchronous level to NORMAL while the callback runs
// and puts FULL back afterwards, even when the write fails. SQLite refuses to change the level
// within a transaction, so there the callback must run at the level already set.
TEST(WriteWithoutSync, RelaxesOnlyForTheWriteAndNeverInsideATransaction) {
    TempDir dir;
    Database db = open_test_db(dir);
    ASSERT_TRUE(init_schema(db).ok());
    std::int64_t level_inside = -1;
    auto written = write_without_sync(db, [&]() -> DbStatus {
        level_inside = query_int(db, "PRAGMA synchronous");
        return db.exec(
            "INSERT INTO memories (memory_type, content, created_at, updated_at) "
            "VALUES ('t', 'c', '', '')");
    });
    // The streamed text is evaluated only if the assertion fails, so error() is not called on a
    // successful result.
    ASSERT_TRUE(written.ok()) << written.error().display();
    EXPECT_EQ(level_inside, 1) << "NORMAL";
    EXPECT_EQ(query_int(db, "PRAGMA synchronous"), 2);

    auto failed = write_without_sync(db, [&] { return db.exec("INSERT INTO nowhere VALUES (1)"); });
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().display(), "no such table: nowhere");
    EXPECT_EQ(query_int(db, "PRAGMA synchronous"), 2);

    auto tx = Transaction::begin(db);
    ASSERT_TRUE(tx.ok());
    auto inside = write_without_sync(db, [&]() -> DbStatus {
        // Overwrites the 1 left by the first call, so a 2 below proves both that the callback ran
        // and that the level was not lowered.
        level_inside = query_int(db, "PRAGMA synchronous");
        return {};
    });
    EXPECT_TRUE(inside.ok()) << inside.error().display();
    EXPECT_EQ(level_inside, 2);
    ASSERT_TRUE(tx->commit().ok());
    EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM memories"), 1);
}

TEST(InitSchema, WriteAheadLogSyncedAtEveryCommit) {
    TempDir dir;
    {
        // The block closes this connection, so the second half reads the journal mode from the
        // file and not from a connection that still has it set.
        Database db = open_test_db(dir);
        exec_ok(db, kOldSchema);  // a file from before, in the rollback-journal mode
        EXPECT_EQ(query_text(db, "PRAGMA journal_mode"), "delete");
        ASSERT_TRUE(init_schema(db).ok());
        EXPECT_EQ(query_text(db, "PRAGMA journal_mode"), "wal");
        EXPECT_EQ(query_int(db, "PRAGMA synchronous"), 2) << "FULL";
    }
    // The mode stays with the file; the sync level is set again on every start.
    Database db = open_test_db(dir);
    EXPECT_EQ(query_text(db, "PRAGMA journal_mode"), "wal");
    ASSERT_TRUE(init_schema(db).ok());
    EXPECT_EQ(query_int(db, "PRAGMA synchronous"), 2);
    EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM messages"), 1);
}

TEST(InitSchema, KeepsColumnsAnIntermediateVersionAlreadyHad) {
    TempDir dir;
    Database db = open_test_db(dir);
    // Has language and user_name but none of the other preference columns, and no profile table.
    // Adding a column that exists is an SQL error, so the migration must check each column by
    // itself; one test for the whole group would fail or skip here.
    exec_ok(db, R"sql(
        CREATE TABLE settings (id INTEGER PRIMARY KEY, position_x INTEGER NOT NULL DEFAULT 80,
            position_y INTEGER NOT NULL DEFAULT 80, width INTEGER NOT NULL DEFAULT 240,
            height INTEGER NOT NULL DEFAULT 240, always_on_top INTEGER NOT NULL DEFAULT 1,
            scale REAL NOT NULL DEFAULT 1.0, opacity REAL NOT NULL DEFAULT 1.0,
            updated_at TEXT NOT NULL, language TEXT NOT NULL DEFAULT 'id', user_name TEXT);
        INSERT INTO settings (id, updated_at, language, user_name) VALUES (1, '', 'en', 'Ana');
    )sql");
    ASSERT_TRUE(init_schema(db).ok());
    auto config = load_app_config(db);
    ASSERT_TRUE(config.ok());
    EXPECT_EQ(config->language, "en");
    EXPECT_EQ(config->user_name, "Ana");
    EXPECT_EQ(config->voice_profile, "robot_f1");
}

TEST(InitSchema, SecondRunAddsAndInsertsNothing) {
    TempDir dir;
    Database db = open_test_db(dir);
    ScopedClock clock(utc(2026, 3, 1, 9));
    ASSERT_TRUE(init_schema(db).ok());
    const std::string first = now_iso();
    // The four conversations matter: the clock is still on the profile's first day, and a bond of
    // 9 without any conversation would be set to 0 by the first-day fix-up.
    exec_ok(db, "UPDATE bexo_profile SET conversation_count = 4, bond_level = 9, hunger = 30");
    exec_ok(db, "UPDATE settings SET language = 'en', width = 500");

    // One hour on, a row inserted or stamped anew would carry 10:00 and differ from first.
    clock.set(utc(2026, 3, 1, 10));
    ASSERT_TRUE(init_schema(db).ok());
    EXPECT_EQ(column_names(db, "settings").size(), 26u);
    EXPECT_EQ(column_names(db, "bexo_profile").size(), 25u);
    EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM settings"), 1);
    EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM bexo_profile"), 1);
    EXPECT_EQ(query_text(db, "SELECT updated_at FROM settings"), first);
    EXPECT_EQ(query_text(db, "SELECT language FROM settings"), "en");
    EXPECT_EQ(query_int(db, "SELECT width FROM settings"), 500);
    EXPECT_EQ(profile_text(db, "created_at"), first);
    EXPECT_EQ(profile_int(db, "bond_level"), 9);
    EXPECT_EQ(profile_int(db, "hunger"), 30);
}

// A name is replaced when, trimmed and without regard to case, it is blank or exactly poddo. "
// PoDdO  " becomes Kivoro, while "poddo the great" and "Poddoo" merely begin with the word and
// stay.
TEST(InitSchema, PetNameFixUpAtStart) {
    struct Case {
        const char* stored;
        const char* after;
    };
    const Case cases[] = {
        {"", "Kivoro"},         {"   ", "Kivoro"},
        {"poddo", "Kivoro"},    {"  PoDdO  ", "Kivoro"},
        {"Poddo", "Kivoro"},    {"poddo the great", "poddo the great"},
        {"Poddoo", "Poddoo"},   {"Mochi", "Mochi"},
        {" Mochi ", " Mochi "},  // only the fix-up words are rewritten; loads trim
    };
    TempDir dir;
    Database db = open_test_db(dir);
    ASSERT_TRUE(init_schema(db).ok());
    for (const Case& c : cases) {
        auto stored = db.execute("UPDATE settings SET poddo_name = ?1", c.stored);
        ASSERT_TRUE(stored.ok());
        ASSERT_TRUE(init_schema(db).ok());
        // Reads the column itself, because load_app_config would trim or replace the name and hide
        // what was stored.
        EXPECT_EQ(query_text(db, "SELECT poddo_name FROM settings"), c.after) << c.stored;
    }
}

// The bond goes back to 0 when it is at most 20, no conversation took place, and the profile's
// creation day is today or later. The other rows must keep their bond.
TEST(InitSchema, FirstDayBondFixUp) {
    // The first day is judged from created_at; the stored days_alive may be stale.
    struct Case {
        const char* what;
        TimePoint created_at;
        std::int64_t days_alive;
        std::int64_t conversations;
        std::int64_t bond;
        std::int64_t expected_bond;
    };
    // One minute past midnight, so calendar days and elapsed time disagree: a profile created at
    // 23:59 the day before is two minutes old, yet it counts as born yesterday and keeps its 15.
    const TimePoint now = utc(2026, 3, 10, 0, 1);
    const Case cases[] = {
        {"first day, bond 20", utc(2026, 3, 10), 1, 0, 20, 0},
        {"first day, bond 21", utc(2026, 3, 10), 1, 0, 21, 21},
        {"first day, chatted", utc(2026, 3, 10), 1, 1, 20, 20},
        {"born days ago, stale days_alive 1", utc(2026, 3, 5), 1, 0, 15, 15},
        {"born yesterday a minute before midnight", utc(2026, 3, 9, 23, 59), 1, 0, 15, 15},
        {"first day, stale days_alive 9", utc(2026, 3, 10), 9, 0, 15, 0},
        {"born in the future", utc(2026, 3, 12), 1, 0, 5, 0},
    };
    for (const Case& c : cases) {
        TempDir dir;
        Database db = open_test_db(dir);
        ScopedClock clock(c.created_at);
        ASSERT_TRUE(init_schema(db).ok());
        auto stored = db.execute(
            "UPDATE bexo_profile SET created_at = ?1, days_alive = ?2, conversation_count = ?3, "
            "bond_level = ?4",
            format_iso(c.created_at), c.days_alive, c.conversations, c.bond);
        ASSERT_TRUE(stored.ok());
        clock.set(now);
        ASSERT_TRUE(init_schema(db).ok());
        EXPECT_EQ(profile_int(db, "bond_level"), c.expected_bond) << c.what;
        EXPECT_EQ(profile_int(db, "days_alive"), c.days_alive) << c.what << ": left as stored";
    }
}

TEST(InitSchema, FailsWithSqliteMessageOnAFileThatIsNoDatabase) {
    TempDir dir;
    {
        // The name must be the one open_test_db uses by default, or the test would open an empty
        // new database. The bytes lack SQLite's header, and the block closes the stream so that
        // they are written out before the file is opened.
        std::ofstream junk(dir / "poddo.sqlite3", std::ios::binary);
        junk << std::string(8192, 'j');
    }
    Database db = open_test_db(dir);
    auto status = init_schema(db);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().display(), "file is not a database");
}

TEST(EnsureColumn, AddsOnlyWhenMissing) {
    TempDir dir;
    Database db = open_test_db(dir);
    exec_ok(db, "CREATE TABLE t (a TEXT); INSERT INTO t VALUES ('x')");
    ASSERT_TRUE(ensure_column(db, "t", "b", "INTEGER NOT NULL DEFAULT 7").ok());
    // A second ALTER TABLE would fail with a duplicate column, so success shows that the existing
    // column was noticed.
    ASSERT_TRUE(ensure_column(db, "t", "b", "INTEGER NOT NULL DEFAULT 7").ok());
    // The name alone decides: a exists as TEXT, and the request for REAL succeeds without adding a
    // column.
    ASSERT_TRUE(ensure_column(db, "t", "a", "REAL").ok());
    EXPECT_EQ(column_names(db, "t"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(query_int(db, "SELECT b FROM t"), 7);

    // table_info returns no rows for an unknown table, which looks the same as a missing column;
    // the call must still end in SQLite's own error.
    auto ghost = ensure_column(db, "ghost", "a", "TEXT");
    ASSERT_FALSE(ghost.ok());
    EXPECT_EQ(ghost.error().display(), "no such table: ghost");
}

// Table and column names become part of the SQL text and cannot be bound as parameters, so
// ensure_column accepts plain identifiers and refuses the rest. The rows cover punctuation in
// either name, an empty name and a leading digit.
TEST(EnsureColumn, RefusesNamesThatAreNotPlainIdentifiers) {
    TempDir dir;
    Database db = open_test_db(dir);
    exec_ok(db, "CREATE TABLE t (a TEXT)");
    for (auto [table, column] :
         {std::pair{"t); DROP TABLE t; --", "b"}, std::pair{"t", "b TEXT; DROP TABLE t"},
          std::pair{"t", ""}, std::pair{"1t", "b"}}) {
        EXPECT_FALSE(ensure_column(db, table, column, "TEXT").ok()) << table << " / " << column;
    }
    // Shows that the table still exists and gained no column; a dropped table would give an empty
    // list.
    EXPECT_EQ(column_names(db, "t"), (std::vector<std::string>{"a"}));
}

}  // namespace
}  // namespace kivoro
