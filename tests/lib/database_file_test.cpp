/*
 * Checks how the app settles on its database file and how an older store is carried over to the
 * current name. choose_database_file prefers the current file, then a copy of the earlier file in
 * the same directory, then a copy of the one in the sibling directory. The copy is a parameter, so
 * tests can pass a failing one and see which copies were asked for. The CopyDatabaseFile tests
 * cover the real copy, which takes the write-ahead log along and leaves nothing behind when it
 * fails.
 */
#include "lib/app/database_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "db/sqlite.hpp"
#include "support/temp_dir.hpp"

namespace kivoro {
namespace {

namespace fs = std::filesystem;

// Creates the parent folder too, so writing the sibling file is what brings its directory into
// being.
void write_file(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// A missing file reads as an empty string, so tests that care about absence ask fs::exists.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Directory order is unspecified; a set makes the comparison independent of it. Comparing the full
// set also exposes leftover temporary files.
std::set<std::string> names_in(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
    return names;
}

// Data directory and its earlier sibling under one temporary parent.
struct DataDirs {
    // Must stay the first member: the paths below are built from it in declaration order.
    test::TempDir root;
    fs::path data = root / "com.kivoro.desktop";
    fs::path current = data / "poddo.sqlite3";
    fs::path earlier = data / "bexo.sqlite3";
    fs::path sibling = root / "com.bexo.desktop" / "bexo.sqlite3";

    DataDirs() { fs::create_directories(data); }
};

// Records the copies asked for; each one fails.
struct FailingCopy {
    std::vector<std::pair<fs::path, fs::path>> calls;
    // The returned function holds a pointer to this object, which must therefore outlive it.
    DatabaseCopy fn() {
        return [this](const fs::path& from, const fs::path& to) {
            calls.emplace_back(from, to);
            return false;
        };
    }
};

// With both older files present, the one in the same directory wins. It is copied and not moved,
// so the old store remains usable.
TEST(DatabaseFile, CopiesTheEarlierFileOfTheSameDirectory) {
    DataDirs dirs;
    write_file(dirs.earlier, "earlier bytes");
    write_file(dirs.sibling, "sibling bytes");

    EXPECT_EQ(choose_database_file(dirs.data), dirs.current);
    EXPECT_EQ(read_file(dirs.current), "earlier bytes");
    EXPECT_EQ(read_file(dirs.earlier), "earlier bytes");
    EXPECT_EQ(names_in(dirs.data), (std::set<std::string>{"poddo.sqlite3", "bexo.sqlite3"}));
}

TEST(DatabaseFile, FailedCopyOpensTheEarlierFileInPlace) {
    DataDirs dirs;
    write_file(dirs.earlier, "earlier bytes");
    write_file(dirs.sibling, "sibling bytes");
    FailingCopy copy;

    // The earlier file is opened where it is, so the user's data stays reachable even when it
    // cannot be copied.
    EXPECT_EQ(choose_database_file(dirs.data, copy.fn()), dirs.earlier);
    ASSERT_EQ(copy.calls.size(), 1u);  // the sibling is not tried after a failed copy
    EXPECT_EQ(copy.calls[0], std::make_pair(dirs.earlier, dirs.current));
    EXPECT_FALSE(fs::exists(dirs.current));
}

TEST(DatabaseFile, CopiesFromTheEarlierDataDirectory) {
    DataDirs dirs;
    write_file(dirs.sibling, "sibling bytes");

    EXPECT_EQ(choose_database_file(dirs.data), dirs.current);
    EXPECT_EQ(read_file(dirs.current), "sibling bytes");
    EXPECT_EQ(read_file(dirs.sibling), "sibling bytes");
}

// Unlike the earlier file in the same directory, a sibling that cannot be copied is not opened in
// place: the result is the current name, and the sibling stays untouched.
TEST(DatabaseFile, FailedSiblingCopyGivesANewCurrentFile) {
    DataDirs dirs;
    write_file(dirs.sibling, "sibling bytes");
    FailingCopy copy;

    EXPECT_EQ(choose_database_file(dirs.data, copy.fn()), dirs.current);
    ASSERT_EQ(copy.calls.size(), 1u);
    EXPECT_EQ(copy.calls[0], std::make_pair(dirs.sibling, dirs.current));
    EXPECT_EQ(read_file(dirs.sibling), "sibling bytes");
}

TEST(DatabaseFile, PresentCurrentFileIsNeverReplaced) {
    DataDirs dirs;
    write_file(dirs.current, "current bytes");
    write_file(dirs.earlier, "earlier bytes");
    write_file(dirs.sibling, "sibling bytes");
    FailingCopy copy;

    EXPECT_EQ(choose_database_file(dirs.data, copy.fn()), dirs.current);
    // The first call proves that no copy was even tried; the second repeats the choice with the
    // real copy.
    EXPECT_TRUE(copy.calls.empty());
    EXPECT_EQ(choose_database_file(dirs.data), dirs.current);
    EXPECT_EQ(read_file(dirs.current), "current bytes");
}

TEST(DatabaseFile, NothingAnywhereGivesTheCurrentName) {
    DataDirs dirs;
    FailingCopy copy;
    EXPECT_EQ(choose_database_file(dirs.data, copy.fn()), dirs.current);
    EXPECT_TRUE(copy.calls.empty());
    EXPECT_FALSE(fs::exists(dirs.current));  // the open creates it
}

// Existence is judged through the link. Both names are present in the directory but lead nowhere,
// so the search goes on to the sibling.
TEST(DatabaseFile, BrokenLinksCountAsMissing) {
    DataDirs dirs;
    fs::create_symlink(dirs.data / "gone.sqlite3", dirs.current);
    fs::create_symlink(dirs.data / "gone-too.sqlite3", dirs.earlier);
    write_file(dirs.sibling, "sibling bytes");

    EXPECT_EQ(choose_database_file(dirs.data), dirs.current);
    EXPECT_FALSE(fs::is_symlink(dirs.current));  // the copy replaced the dangling link
    EXPECT_EQ(read_file(dirs.current), "sibling bytes");
}

// The parent of a path that ends in a separator is the same directory without it. Taking the
// parent directly would look for the sibling inside the data directory.
TEST(DatabaseFile, TrailingSeparatorStillFindsTheSibling) {
    DataDirs dirs;
    write_file(dirs.sibling, "sibling bytes");
    EXPECT_EQ(choose_database_file(dirs.data / ""), dirs.data / "" / "poddo.sqlite3");
    EXPECT_EQ(read_file(dirs.current), "sibling bytes");
}

TEST(CopyDatabaseFile, CopiesEveryByteAndLeavesNoTemporaryFile) {
    test::TempDir dir;
    // That is 307207 bytes, deliberately not a round size, so a copy in blocks has to handle a
    // short last one. The fixed seed makes the content the same on each run.
    std::string bytes(300 * 1024 + 7, '\0');
    std::mt19937 random(7);
    for (char& c : bytes) c = static_cast<char>(random());
    write_file(dir / "from.sqlite3", bytes);

    ASSERT_TRUE(copy_database_file(dir / "from.sqlite3", dir / "to.sqlite3"));
    EXPECT_EQ(read_file(dir / "to.sqlite3"), bytes);
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"from.sqlite3", "to.sqlite3"}));
}

TEST(CopyDatabaseFile, FailuresLeaveNoPartialTarget) {
    test::TempDir dir;
    write_file(dir / "from.sqlite3", "bytes");
    fs::create_directories(dir / "a-directory");
    // A file cannot be renamed onto a directory, so this case fails at the last step, when the
    // data has already been written and must be cleaned up.
    fs::create_directories(dir / "occupied" / "poddo.sqlite3");  // a non-empty directory
    write_file(dir / "occupied" / "poddo.sqlite3" / "keep", "x");

    struct Case {
        const char* name;
        fs::path from;
        fs::path to;
    };
    const std::vector<Case> cases = {
        {"missing source", dir / "missing.sqlite3", dir / "poddo.sqlite3"},
        {"source is a directory", dir / "a-directory", dir / "poddo.sqlite3"},
        {"target directory missing", dir / "from.sqlite3", dir / "nowhere" / "poddo.sqlite3"},
        {"rename onto a directory fails", dir / "from.sqlite3", dir / "occupied" / "poddo.sqlite3"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(copy_database_file(c.from, c.to)) << c.name;
    }
    // The same listing as before the calls: neither a target nor a temporary file was left.
    EXPECT_EQ(names_in(dir.path()),
              (std::set<std::string>{"from.sqlite3", "a-directory", "occupied"}));
    EXPECT_EQ(names_in(dir / "occupied"), (std::set<std::string>{"poddo.sqlite3"}));
    EXPECT_EQ(read_file(dir / "occupied" / "poddo.sqlite3" / "keep"), "x");
}

// A store in write-ahead-log mode whose rows "a" and "b" are committed but, while `writer`
// stays open, lie only in its log.
Database open_logged_store(const fs::path& file) {
    auto db = Database::open(file);
    // A fatal assertion needs a function that returns void, so these checks are the non-fatal
    // kind.
    EXPECT_TRUE(db.ok());
    // Turning automatic checkpoints off keeps SQLite from moving the rows out of the log into the
    // main file.
    EXPECT_TRUE(db->exec("PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;"
                         "CREATE TABLE t (x TEXT); INSERT INTO t VALUES ('a');"
                         "INSERT INTO t VALUES ('b');")
                    .ok());
    // The connection is handed over open. Closing the last one would move the log into the main
    // file and delete it.
    return std::move(db).value();
}

// Errors come back as text, so a failed comparison shows the cause. An empty table gives SQL NULL,
// which becomes an empty string.
std::string rows_of(const fs::path& file) {
    auto db = Database::open(file);
    if (!db.ok()) return "open failed";
    auto st = db->prepare("SELECT group_concat(x, ',') FROM t");
    if (!st.ok()) return st.error().display();
    auto row = st->step();
    if (!row.ok()) return row.error().display();
    auto text = st->read_optional_text(0);
    return text.ok() ? text->value_or("") : text.error().display();
}

TEST(CopyDatabaseFile, CarriesTheWriteAheadLog) {
    DataDirs dirs;
    // Must live to the end of the test: while it is open, a copy of the main file alone would lack
    // both rows.
    Database writer = open_logged_store(dirs.earlier);
    ASSERT_TRUE(fs::exists(dirs.earlier.string() + "-wal"));
    ASSERT_TRUE(fs::exists(dirs.earlier.string() + "-shm"));
    // Left behind by a store of the current name that is gone: never read into the copy.
    write_file(dirs.current.string() + "-wal", "stale log");
    write_file(dirs.current.string() + "-shm", "stale index");
    write_file(dirs.current.string() + "-journal", "stale journal");

    EXPECT_EQ(choose_database_file(dirs.data), dirs.current);
    // The companion files are checked before rows_of opens the copy, because opening and closing
    // it lets SQLite create or remove them.
    EXPECT_EQ(read_file(dirs.current.string() + "-wal"), read_file(dirs.earlier.string() + "-wal"));
    // The shared-memory index is not copied: SQLite rebuilds it from the log. The stale one has to
    // go, as it describes a different log.
    EXPECT_FALSE(fs::exists(dirs.current.string() + "-shm"));
    EXPECT_FALSE(fs::exists(dirs.current.string() + "-journal"));
    EXPECT_EQ(rows_of(dirs.current), "a,b");
    EXPECT_EQ(rows_of(dirs.earlier), "a,b");
}

TEST(CopyDatabaseFile, AnUnreadableCompanionFailsTheWholeCopy) {
    test::TempDir dir;
    write_file(dir / "from.sqlite3", "main bytes");
    write_file(dir / "from.sqlite3-wal", "log bytes");
    // The main file and the log are readable, yet a copy without one existing companion could be
    // an inconsistent store, so the result is all or nothing.
    fs::create_directories(dir / "from.sqlite3-journal");  // not a file

    EXPECT_FALSE(copy_database_file(dir / "from.sqlite3", dir / "to.sqlite3"));
    EXPECT_EQ(names_in(dir.path()),
              (std::set<std::string>{"from.sqlite3", "from.sqlite3-wal", "from.sqlite3-journal"}));
}

}  // namespace
}  // namespace kivoro
