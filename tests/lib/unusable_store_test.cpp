// A store the app opens but cannot change (its messages table turned into a view): the import
// of a backup and the account reset start from a fresh store and keep the old file beside it.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "backup_fixture.hpp"
#include "db/sqlite.hpp"
#include "lib/backup/account_reset.hpp"
#include "lib/backup/backup_export.hpp"
#include "lib/backup/backup_import.hpp"
#include "records/clock.hpp"

namespace kivoro {
namespace {

namespace fs = std::filesystem;
using test::BackupStore;
using test::FakeWindow;

constexpr std::string_view kMessagesAsView =
    "CREATE TABLE kept_messages (id INTEGER PRIMARY KEY, role TEXT, content TEXT, emotion TEXT, "
    "created_at TEXT);"
    "INSERT INTO kept_messages VALUES (1, 'user', 'a line to keep', 'thinking', "
    "'2024-01-01T00:00:00+00:00');"
    "CREATE VIEW messages AS SELECT id, role, content, emotion, created_at FROM kept_messages;";

// The files of the folder whose names start with `prefix`.
std::vector<fs::path> files_starting(const fs::path& dir, const std::string& prefix) {
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().filename().string().starts_with(prefix)) out.push_back(entry.path());
    }
    return out;
}

std::string text_of(const fs::path& file, std::string_view sql) {
    auto db = Database::open(file);
    if (!db.ok()) return "open failed: " + db.error().display();
    auto row = db->query_one_row(sql);
    if (!row.ok()) return row.error().display();
    auto text = row->read_text(0);
    return text.ok() ? text.value() : text.error().display();
}

class UnusableStore : public ::testing::Test {
  protected:
    void SetUp() override {
        broken_.exec("UPDATE settings SET language = 'en', poddo_name = 'Momo'");
    }

    // The old store, kept under the time of the change, with what it held.
    void expect_kept_beside() {
        const auto kept = files_starting(broken_.dir(), "poddo.sqlite3.unusable-20240501T120000Z");
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(kept[0].filename(), "poddo.sqlite3.unusable-20240501T120000Z");
        EXPECT_EQ(text_of(kept[0], "SELECT content FROM kept_messages"), "a line to keep");
        EXPECT_EQ(text_of(kept[0], "SELECT type FROM sqlite_master WHERE name = 'messages'"),
                  "view");
        EXPECT_EQ(text_of(kept[0], "SELECT poddo_name FROM settings"), "Momo");
        // The store in use is a new one, with real tables.
        EXPECT_EQ(broken_.text("SELECT type FROM sqlite_master WHERE name = 'messages'"), "table");
    }

    ScopedClock clock_{test::utc(2024, 5, 1, 12)};
    BackupStore broken_{kMessagesAsView};
    FakeWindow window_;
};

TEST_F(UnusableStore, ResetStartsFreshKeepingTheOldFileAndTheLanguage) {
    auto payload = reset_local_account(broken_.state(), window_.env());
    ASSERT_TRUE(payload.ok()) << payload.error();
    EXPECT_TRUE(payload->onboarding_needed);
    EXPECT_EQ(payload->config.language, "en");
    EXPECT_EQ(payload->config.poddo_name, "Kivoro");
    expect_kept_beside();
    // The fresh store takes writes.
    broken_.exec(
        "INSERT INTO messages (role, content, emotion, created_at) VALUES "
        "('user', 'hello', 'thinking', 't')");
    EXPECT_EQ(broken_.integer("SELECT COUNT(*) FROM messages"), 1);
}

TEST_F(UnusableStore, ABackupLoadsIntoAFreshStore) {
    BackupStore source;
    test::fill_store(source);
    auto backup = export_local_backup(source.state());
    ASSERT_TRUE(backup.ok()) << backup.error();

    auto payload = import_local_backup(broken_.state(), window_.env(), backup.value());
    ASSERT_TRUE(payload.ok()) << payload.error();
    EXPECT_EQ(test::all_messages(broken_), test::all_messages(source));
    EXPECT_EQ(payload->config.poddo_name, "Momo");
    expect_kept_beside();
}

// A store that can be used is never set aside, whatever else fails.
TEST_F(UnusableStore, AUsableStoreIsNeverSetAside) {
    BackupStore healthy;
    healthy.exec(
        "CREATE TRIGGER refuse_seed BEFORE INSERT ON bexo_profile "
        "BEGIN SELECT RAISE(ABORT, 'seed refused'); END;");
    auto payload = reset_local_account(healthy.state(), window_.env());
    ASSERT_FALSE(payload.ok());
    EXPECT_EQ(payload.error(), "seed refused");
    EXPECT_TRUE(files_starting(healthy.dir(), "poddo.sqlite3.unusable").empty());
}

}  // namespace
}  // namespace kivoro
