// A writer process killed at any moment keeps every write it saw committed.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "db/history.hpp"
#include "db/pet_state.hpp"
#include "db/schema.hpp"
#include "store_fixture.hpp"

namespace kivoro {
namespace {

using test::open_test_db;
using test::query_int;
using test::query_text;
using test::TempDir;

// In the child: appends message 1, 2, ... and refreshes the pet after each, then reports the
// number on `acks` once both have returned. Never returns.
[[noreturn]] void write_until_killed(const std::filesystem::path& file, int acks) {
    auto db = Database::open(file);
    if (!db.ok() || !init_schema(*db).ok()) ::_exit(2);
    for (std::int32_t i = 1;; ++i) {
        if (!append_message(*db, "user", std::to_string(i), "happy").ok()) ::_exit(3);
        if (!refresh_profile(*db).ok()) ::_exit(4);
        if (::write(acks, &i, sizeof i) != sizeof i) ::_exit(5);
    }
}

TEST(Durability, AKilledWriterLosesNoAcknowledgedWrite) {
    // Kills early, around the log's first automatic checkpoint and well after it.
    for (const std::int32_t kill_after : {20, 260, 700}) {
        TempDir dir;
        const auto file = dir / "poddo.sqlite3";
        int pipe_fds[2];
        ASSERT_EQ(::pipe(pipe_fds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipe_fds[0]);
            write_until_killed(file, pipe_fds[1]);
        }
        ::close(pipe_fds[1]);

        std::int32_t acknowledged = 0;
        std::int32_t n = 0;
        while (acknowledged < kill_after && ::read(pipe_fds[0], &n, sizeof n) == sizeof n) {
            acknowledged = n;
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << status;
        while (::read(pipe_fds[0], &n, sizeof n) == sizeof n) acknowledged = n;
        ::close(pipe_fds[0]);
        ASSERT_GE(acknowledged, kill_after);

        Database db = open_test_db(dir);
        EXPECT_EQ(query_text(db, "PRAGMA integrity_check"), "ok");
        const std::int64_t stored = query_int(db, "SELECT COUNT(*) FROM messages");
        EXPECT_GE(stored, acknowledged) << "killed after " << kill_after;
        EXPECT_LE(stored, acknowledged + 1) << "at most the one write in flight besides";
        EXPECT_EQ(query_int(db,
                            "SELECT COUNT(*) FROM messages WHERE CAST(content AS INTEGER) "
                            "BETWEEN 1 AND " +
                                std::to_string(stored)),
                  stored)
            << "the stored messages are the first ones, without a gap";
    }
}

}  // namespace
}  // namespace kivoro
