// Commands on a store the disk refuses to write: reads keep answering, writes fail with the
// storage prefix, and the store takes writes again once the disk does.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "command_fixture.hpp"
#include "db/settings.hpp"
#include "records/clock.hpp"

namespace kivoro {
namespace {

using namespace std::chrono_literals;

struct StorageFailure : test::CommandFixture {
    ScopedClock clock{std::chrono::sys_days{std::chrono::year{2026} / 3 / 1} + 9h};

    // The same file through a connection that cannot write, as a read-only disk gives it.
    void swap_in_read_only_connection() {
        state.reset();
        auto db = Database::open("file:" + (dir / "poddo.sqlite3").string() + "?mode=ro");
        ASSERT_TRUE(db.ok()) << db.error().display();
        state = std::make_shared<AppState>(std::move(db).value(), AiConfig{});
    }

    void swap_in_writable_connection() {
        state.reset();
        auto db = Database::open(dir / "poddo.sqlite3");
        ASSERT_TRUE(db.ok()) << db.error().display();
        state = std::make_shared<AppState>(std::move(db).value(), AiConfig{});
    }
};

TEST_F(StorageFailure, ReadsAnswerWritesNameTheStorage) {
    ASSERT_TRUE(call("update_mute_mode", R"({"muted":true})").ok());
    swap_in_read_only_connection();
    // The pet's clock moved: the read would like to store its time step.
    clock.set(std::chrono::sys_days{std::chrono::year{2026} / 3 / 2} + 10h);

    for (const char* read : {"bootstrap_bexo", "export_local_backup"}) {
        auto answer = call(read);
        EXPECT_TRUE(answer.ok()) << read << ": " << answer.error();
    }
    auto boot = call("bootstrap_bexo");
    ASSERT_TRUE(boot.ok());
    EXPECT_NE(boot->find("\"days_alive\":2"), std::string::npos) << *boot;

    const struct {
        const char* name;
        const char* args;
    } writes[] = {
        {"update_mute_mode", R"({"muted":false})"},
        {"perform_pet_action", R"({"action":"play"})"},
        {"apply_companion_reaction_penalty", R"({"bondDelta":-1})"},
    };
    for (const auto& w : writes) {
        auto answer = call(w.name, w.args);
        ASSERT_FALSE(answer.ok()) << w.name;
        EXPECT_EQ(answer.error().rfind(kStorageFailurePrefix, 0), 0u)
            << w.name << ": " << answer.error();
    }

    // The disk takes writes again: nothing acknowledged was lost, and writes work.
    swap_in_writable_connection();
    auto config = call("update_mute_mode", R"({"muted":false})");
    ASSERT_TRUE(config.ok()) << config.error();
    EXPECT_NE(config->find("\"muted\":false"), std::string::npos);
    EXPECT_TRUE(call("bootstrap_bexo").ok());
}

TEST(DbErrorText, OnlyDiskFailuresCarryTheStoragePrefix) {
    const struct {
        int code;
        bool storage;
    } cases[] = {
        {13 /* SQLITE_FULL */, true},     {8 /* SQLITE_READONLY */, true},
        {10 /* SQLITE_IOERR */, true},    {14 /* SQLITE_CANTOPEN */, true},
        {11 /* SQLITE_CORRUPT */, false}, {19 /* SQLITE_CONSTRAINT */, false},
        {5 /* SQLITE_BUSY */, false},
    };
    for (const auto& c : cases) {
        const DbError error{c.code, c.code, "engine text"};
        const std::string text = db_error_text(error);
        EXPECT_EQ(text.rfind(kStorageFailurePrefix, 0) == 0, c.storage) << c.code << ": " << text;
        EXPECT_NE(text.find("engine text"), std::string::npos);
    }
}

}  // namespace
}  // namespace kivoro
