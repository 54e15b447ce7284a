/*
 * Runs run_setup against a fake host and window, with a real SQLite file in a temporary folder.
 * Setup registers the shortcut, opens or creates the store, then applies the stored geometry to
 * the window in a fixed order; the tests read that order from the recorded calls. A failed
 * shortcut is tolerated, while a failed store or window step ends setup with a SetupFailure, from
 * which the notice text is built. Tests that need an existing store run setup once, edit the file
 * and run setup again.
 */
#include "lib/app/setup.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "db/settings.hpp"
#include "support/temp_dir.hpp"

namespace kivoro {
namespace {

// A window that records every call made to it.
struct FakeWindow {
    std::vector<std::string> calls;
    // A prefix of the call to refuse, so "position" matches "position 80,80" whatever the numbers
    // are. Left empty, every call succeeds.
    std::string fail_on;

    Status<std::string> record(const std::string& call) {
        // Recorded before the refusal is decided, so a call that fails still appears in the list.
        calls.push_back(call);
        if (!fail_on.empty() && call.rfind(fail_on, 0) == 0) {
            return fail(window_runtime_error("refused"));
        }
        return {};
    }

    // The callbacks hold a pointer to this FakeWindow, so it must outlive the handle and must not
    // move while the handle is in use.
    WindowHandle handle() {
        WindowHandle h;
        h.set_min_size = [this](PhysicalSize s) {
            return record("min " + std::to_string(s.width) + "x" + std::to_string(s.height));
        };
        h.set_size = [this](PhysicalSize s) {
            return record("size " + std::to_string(s.width) + "x" + std::to_string(s.height));
        };
        h.set_position = [this](PhysicalPosition p) {
            return record("position " + std::to_string(p.x) + "," + std::to_string(p.y));
        };
        h.set_always_on_top = [this](bool on) { return record(on ? "top on" : "top off"); };
        // The two getters return zeros and are not recorded, so reading the window's geometry
        // never changes the expected call lists.
        h.outer_position = [] { return Result<PhysicalPosition>(PhysicalPosition{}); };
        h.outer_size = [] { return Result<PhysicalSize>(PhysicalSize{}); };
        return h;
    }
};

struct SetupFixture : ::testing::Test {
    test::TempDir temp;
    FakeWindow window;
    bool has_window = true;
    // Succeeds by default; a test that wants a refusal assigns it before calling run_setup,
    // because the callback reads it at call time.
    Status<std::string> shortcut_result;
    int shortcut_calls = 0;

    // The two nested folders do not exist in a fresh temporary directory, so a first start also
    // has to create them.
    std::filesystem::path data_dir() const { return temp / "share" / "com.kivoro.desktop"; }

    // The host's callbacks point back into the fixture, so changing has_window or shortcut_result
    // affects a host that is already built.
    Host shell() {
        Host s;
        s.register_shortcut = [this] {
            ++shortcut_calls;
            return shortcut_result;
        };
        s.app_data_dir = [this] { return Result<std::filesystem::path>(data_dir()); };
        s.main_window = [this]() -> std::optional<WindowHandle> {
            if (!has_window) return std::nullopt;
            return window.handle();
        };
        return s;
    }
};

TEST_F(SetupFixture, FirstStartCreatesTheStoreAndAppliesTheSeededGeometry) {
    auto state = run_setup(shell());
    ASSERT_TRUE(state.ok()) << state.error().message;
    EXPECT_EQ(shortcut_calls, 1);
    EXPECT_TRUE(std::filesystem::exists(data_dir() / "poddo.sqlite3"));
    // The exact list fixes the order as well as the values: minimum size, size, position, then
    // always-on-top.
    EXPECT_EQ(window.calls, (std::vector<std::string>{"min 200x206", "size 240x240",
                                                      "position 80,80", "top on"}));
    auto settings = with_db(**state, [](Database& db) { return load_settings(db); });
    ASSERT_TRUE(settings.ok()) << settings.error();
    EXPECT_EQ(settings->width, 240u);
}

TEST_F(SetupFixture, StoredGeometryIsRaisedToTheMinimumAndNegativePositionsKept) {
    // This first run creates the store and its settings row, which the UPDATE below needs in order
    // to have a row to change.
    ASSERT_TRUE(run_setup(shell()).ok());
    {
        auto db = Database::open(data_dir() / "poddo.sqlite3");
        ASSERT_TRUE(db.ok());
        ASSERT_TRUE(
            db->exec("UPDATE settings SET position_x = -1500, position_y = -20, width = 150, "
                     "height = 100, always_on_top = 0 WHERE id = 1")
                .ok());
    }
    // Drops the calls of the first run, so the list compared below belongs to the second start
    // alone.
    window.calls.clear();
    ASSERT_TRUE(run_setup(shell()).ok());
    // Width 150 becomes 200 and height 100 becomes 206, the minimum in each direction. The
    // position passes through unchanged, since negative coordinates are valid on a desktop with a
    // monitor left of or above the main one.
    EXPECT_EQ(window.calls, (std::vector<std::string>{"min 200x206", "size 200x206",
                                                      "position -1500,-20", "top off"}));
}

TEST_F(SetupFixture, StoredValuesOutOfRangeDoNotStopTheStart) {
    ASSERT_TRUE(run_setup(shell()).ok());
    {
        auto db = Database::open(data_dir() / "poddo.sqlite3");
        ASSERT_TRUE(db.ok());
        // SQLite's flexible column types let text sit in a numeric column, so a reader of this row
        // cannot rely on the declared type.
        ASSERT_TRUE(db->exec("UPDATE settings SET width = -5, height = 'tall', position_x = "
                             "9999999999 WHERE id = 1; UPDATE bexo_profile SET level = -5")
                        .ok());
    }
    window.calls.clear();
    auto state = run_setup(shell());
    ASSERT_TRUE(state.ok()) << state.error().message;
    // Each bad value is handled by itself: width -5 ends at the minimum 200, the text height gives
    // 240 as on a first start, and 9999999999 is capped at the largest 32-bit integer. The
    // untouched y stays 80.
    EXPECT_EQ(window.calls, (std::vector<std::string>{"min 200x206", "size 200x240",
                                                      "position 2147483647,80", "top on"}));
}

TEST_F(SetupFixture, AShortcutThatCannotBeRegisteredDoesNotStopTheStart) {
    shortcut_result = fail("Alt+Space is already taken by another program");
    auto state = run_setup(shell());
    EXPECT_TRUE(state.ok());
}

TEST_F(SetupFixture, NoMainWindowMeansNothingIsApplied) {
    has_window = false;
    ASSERT_TRUE(run_setup(shell()).ok());
    EXPECT_TRUE(window.calls.empty());
}

TEST_F(SetupFixture, AFailingWindowStepFailsTheSetupAndKeepsEarlierSteps) {
    window.fail_on = "position";
    auto state = run_setup(shell());
    ASSERT_FALSE(state.ok());
    EXPECT_EQ(state.error().message, "runtime error: refused");
    // The refused position call is the last one: always-on-top is never attempted, and the minimum
    // size and size already applied are not undone.
    EXPECT_EQ(window.calls,
              (std::vector<std::string>{"min 200x206", "size 240x240", "position 80,80"}));
}

TEST_F(SetupFixture, AFileThatIsNotADatabaseFailsWithTheEngineMessage) {
    std::filesystem::create_directories(data_dir());
    std::ofstream(data_dir() / "poddo.sqlite3")
        << "plain text that is certainly not an SQLite database header, long enough";
    auto state = run_setup(shell());
    ASSERT_FALSE(state.ok());
    EXPECT_EQ(setup_failure_message(state.error().message),
              "Failed to setup app: error encountered during setup hook: file is not a database");
}

// Binary mode and an unformatted read keep the bytes exact, as the untouched-file check below
// compares them one for one.
std::string file_bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(SetupFixture, AStoreThatCannotBeUsedIsLeftAsItIsAndNamedInTheNotice) {
    const std::filesystem::path store = data_dir() / "poddo.sqlite3";
    struct Case {
        const char* name;
        // A plain function pointer, so the makers capture nothing and get the path as an argument.
        // An ASSERT inside one returns from the maker only, not from the test.
        void (*make)(const std::filesystem::path& store);
        const char* reason;
    };
    const Case cases[] = {
        {"garbage",
         [](const std::filesystem::path& f) {
             std::ofstream(f) << "plain text that is certainly not an SQLite database header, "
                                 "long enough";
         },
         "file is not a database"},
        {"one damaged page",
         [](const std::filesystem::path& f) {
             {
                 // 200 rows of 300 random bytes are about 60,000 bytes, well over ten pages of
                 // 4096, so the page overwritten below lies inside the file. The inner scope
                 // closes the database before the raw write.
                 auto db = Database::open(f);
                 ASSERT_TRUE(db.ok());
                 ASSERT_TRUE(db->exec("PRAGMA page_size = 4096; CREATE TABLE filler(b BLOB); "
                                      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                      "FROM n WHERE i < 200) INSERT INTO filler SELECT "
                                      "randomblob(300) FROM n")
                                 .ok());
             }
             std::fstream io(f, std::ios::binary | std::ios::in | std::ios::out);
             // Offset 12288 is the start of the fourth page. The header on page one stays intact,
             // so the file is still recognised as a database and the damage shows up as a
             // malformed image instead.
             io.seekp(4096 * 3);
             const std::string junk(4096, '\x5a');
             io.write(junk.data(), static_cast<std::streamsize>(junk.size()));
         },
         "database disk image is malformed"},
        {"a newer version's file",
         [](const std::filesystem::path& f) {
             auto db = Database::open(f);
             ASSERT_TRUE(db.ok());
             // This settings table lacks the columns the app reads, yet the expected error is
             // about the version, so the version has to be checked before the table is used.
             ASSERT_TRUE(db->exec("CREATE TABLE settings(id INTEGER PRIMARY KEY, future TEXT); "
                                  "PRAGMA user_version = 7")
                             .ok());
         },
         "the data file comes from a newer version of the app (schema version 7"},
        {"a newer version's file in write-ahead mode",
         [](const std::filesystem::path& f) {
             auto db = Database::open(f);
             ASSERT_TRUE(db.ok());
             // Write-ahead mode is stored in the file itself, so merely opening such a store could
             // write to it; the byte comparison below covers that.
             ASSERT_TRUE(db->exec("PRAGMA journal_mode = WAL; CREATE TABLE t(x); "
                                  "CREATE TRIGGER t_new AFTER INSERT ON t BEGIN SELECT 1; END; "
                                  "PRAGMA user_version = 2")
                             .ok());
         },
         "the data file comes from a newer version of the app (schema version 2"},
        {"a folder in its place",
         [](const std::filesystem::path& f) { std::filesystem::create_directories(f / "inside"); },
         "unable to open database file"},
    };
    for (const Case& c : cases) {
        // Every case starts from an empty folder, so no store or side file from the previous case
        // can influence it.
        std::filesystem::remove_all(data_dir());
        std::filesystem::create_directories(data_dir());
        c.make(store);
        // A folder has no bytes to compare, so the empty string stands for it and skips the
        // content check; its existence is still checked.
        const std::string before = std::filesystem::is_regular_file(store) ? file_bytes(store) : "";
        window.calls.clear();

        auto state = run_setup(shell());
        ASSERT_FALSE(state.ok()) << c.name;
        const SetupFailure& failure = state.error();
        // Compares the start of the message only, because the reasons for newer versions stop in
        // the middle of the sentence.
        EXPECT_EQ(failure.message.rfind(c.reason, 0), 0u) << c.name << ": " << failure.message;
        ASSERT_TRUE(failure.store.has_value()) << c.name;
        EXPECT_EQ(*failure.store, store);
        EXPECT_FALSE(failure.store_removed);
        EXPECT_TRUE(std::filesystem::exists(store)) << c.name;
        if (!before.empty()) {
            EXPECT_EQ(file_bytes(store), before) << c.name << ": file written";
        }
        // The store is dealt with before the window, so a start that fails here has not changed
        // the window at all.
        EXPECT_TRUE(window.calls.empty()) << c.name;

        const std::string notice = setup_failure_notice("Kivoro", failure);
        EXPECT_NE(notice.find(store.string()), std::string::npos) << notice;
        EXPECT_NE(notice.find(failure.message), std::string::npos) << notice;
        EXPECT_NE(notice.find("left untouched"), std::string::npos) << notice;
    }
}

TEST_F(SetupFixture, AFirstStartThatCannotWriteItsStoreLeavesNoEmptyFileBehind) {
    // The engine's journal cannot be created where a folder of its name stands.
    std::filesystem::create_directories(data_dir() / "poddo.sqlite3-journal");
    // Blocks the write-ahead log in the same way, so switching the journal mode offers no way to
    // write either.
    std::filesystem::create_directories(data_dir() / "poddo.sqlite3-wal");
    auto state = run_setup(shell());
    ASSERT_FALSE(state.ok());
    // Here the database file was created by this very start and holds nothing of the user's, so it
    // is removed, unlike the existing stores above, and the notice says so.
    EXPECT_TRUE(state.error().store_removed);
    EXPECT_FALSE(std::filesystem::exists(data_dir() / "poddo.sqlite3"));
    EXPECT_NE(setup_failure_notice("Kivoro", state.error()).find("removed"), std::string::npos);
}

TEST(DefaultAppDataDir, FollowsXdgDataHomeThenHome) {
    const char* old_home = std::getenv("HOME");
    const char* old_xdg = std::getenv("XDG_DATA_HOME");
    // Copied at once, because a later setenv or unsetenv may invalidate the pointer getenv
    // returned.
    const std::string saved_home = old_home ? old_home : "";
    const std::string saved_xdg = old_xdg ? old_xdg : "";

    setenv("HOME", "/home/kim", 1);
    setenv("XDG_DATA_HOME", "/data/kim", 1);
    EXPECT_EQ(default_app_data_dir("com.kivoro.desktop").value(), "/data/kim/com.kivoro.desktop");
    // The XDG base directory rules require absolute paths, so a relative value counts as unset and
    // the path falls back to .local/share under HOME.
    setenv("XDG_DATA_HOME", "relative/ignored", 1);
    EXPECT_EQ(default_app_data_dir("com.kivoro.desktop").value(),
              "/home/kim/.local/share/com.kivoro.desktop");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(default_app_data_dir("com.kivoro.desktop").value(),
              "/home/kim/.local/share/com.kivoro.desktop");

    setenv("HOME", saved_home.c_str(), 1);
    // The variable is already unset at this point, so it needs restoring only if it existed
    // before; the environment is shared by the whole test process.
    if (old_xdg) setenv("XDG_DATA_HOME", saved_xdg.c_str(), 1);
}

}  // namespace
}  // namespace kivoro
