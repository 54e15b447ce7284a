// A file handed over by path is told and read under one rule: the size and the read refuse
// the same files, and neither waits on a FIFO or hands out a second name of another file.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "computer_fixture.hpp"
#include "lib/computer/handed_files.hpp"
#include "support/temp_dir.hpp"

namespace kivoro {
namespace {

namespace fs = std::filesystem;
using test::write_file;

// The first of `candidates` that exists; nothing when none does.
std::optional<fs::path> first_existing(std::initializer_list<const char*> candidates) {
    for (const char* candidate : candidates) {
        std::error_code ec;
        if (fs::exists(candidate, ec)) return fs::path(candidate);
    }
    return std::nullopt;
}

TEST(HandedFiles, SizeAndReadRefuseTheSameFiles) {
    test::TempDir home;
    constexpr std::size_t kBound = 16;
    fs::create_directories(home / ".ssh");
    write_file(home / ".ssh" / "id_rsa", "secret");
    // A second name below home for the bytes of a hidden key.
    fs::create_hard_link(home / ".ssh" / "id_rsa", home / "recipe.txt");
    ASSERT_EQ(::mkfifo((home / "pipe.txt").c_str(), 0600), 0);
    write_file(home / "note.txt", "plain note");
    write_file(home / "long.txt", std::string(kBound + 1, 'x'));

    struct Case {
        const char* name;
        std::optional<HandedFileError> error;  // none: read
    };
    const Case cases[] = {
        {"recipe.txt", HandedFileError::linked},
        {"pipe.txt", HandedFileError::not_a_file},
        {".ssh/id_rsa", HandedFileError::protected_place},
        {"long.txt", HandedFileError::too_large},
        {"gone.txt", HandedFileError::unreadable},
        {"note.txt", std::nullopt},
    };
    const auto started = std::chrono::steady_clock::now();
    for (const Case& c : cases) {
        const fs::path file = home / c.name;
        auto size = handed_file_size(file, home.path(), kBound);
        auto bytes = read_handed_file(file, home.path(), kBound);
        if (!c.error) {
            ASSERT_TRUE(size.ok() && bytes.ok()) << c.name;
            EXPECT_EQ(size.value(), 10u);
            EXPECT_EQ(bytes.value(), "plain note");
            continue;
        }
        ASSERT_FALSE(size.ok()) << c.name;
        ASSERT_FALSE(bytes.ok()) << c.name;
        EXPECT_EQ(size.error(), *c.error) << c.name;
        EXPECT_EQ(bytes.error(), *c.error) << c.name;
    }
    // The FIFO had no writer: it was never waited on.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
}

// What a path reaches is what is judged: a link the person chose to a document still opens,
// a link to anything the kernel makes up, to a device or a FIFO, or into a hidden place does not.
TEST(HandedFiles, JudgesWhatThePathReaches) {
    test::TempDir home;
    test::TempDir elsewhere;
    constexpr std::size_t kBound = 1024 * 1024;
    fs::create_directories(home / ".ssh");
    write_file(home / ".ssh" / "id_rsa", "secret");
    write_file(elsewhere / "letter.txt", "dear kim");
    ASSERT_EQ(::mkfifo((elsewhere / "pipe").c_str(), 0600), 0);
    const auto sys_file = first_existing(
        {"/sys/kernel/mm/transparent_hugepage/enabled", "/sys/devices/system/cpu/online"});

    struct Case {
        const char* name;
        std::optional<fs::path> target;        // a link to it; none: the row is skipped
        std::optional<HandedFileError> error;  // none: read
    };
    const Case cases[] = {
        {"environ.txt", fs::path("/proc/self/environ"), HandedFileError::system_file},
        {"maps.txt", fs::path("/proc/self/maps"), HandedFileError::system_file},
        {"proc-folder", fs::path("/proc/self"), HandedFileError::system_file},
        {"setting.txt", sys_file, HandedFileError::system_file},
        {"zero.bin", fs::path("/dev/zero"), HandedFileError::system_file},
        {"pipe.txt", elsewhere / "pipe", HandedFileError::not_a_file},
        {"folder.txt", elsewhere.path(), HandedFileError::not_a_file},
        {"key.txt", home / ".ssh" / "id_rsa", HandedFileError::protected_place},
        {"letter.txt", elsewhere / "letter.txt", std::nullopt},
    };
    const auto started = std::chrono::steady_clock::now();
    for (const Case& c : cases) {
        if (!c.target) continue;
        const fs::path link = home / c.name;
        fs::create_symlink(*c.target, link);
        // A link to that link too: a chain is followed to its end and judged there.
        const fs::path chain = home / (std::string("via-") + c.name);
        fs::create_symlink(link, chain);
        for (const fs::path& file : {link, chain}) {
            auto size = handed_file_size(file, home.path(), kBound);
            auto bytes = read_handed_file(file, home.path(), kBound);
            if (!c.error) {
                ASSERT_TRUE(size.ok() && bytes.ok()) << file;
                EXPECT_EQ(size.value(), 8u);
                EXPECT_EQ(bytes.value(), "dear kim");
                continue;
            }
            ASSERT_FALSE(size.ok()) << file;
            ASSERT_FALSE(bytes.ok()) << file;
            EXPECT_EQ(size.error(), *c.error) << file;
            EXPECT_EQ(bytes.error(), *c.error) << file;
        }
    }
    // Named directly, the kernel's files are refused the same way.
    for (const char* file : {"/proc/self/environ", "/dev/zero", "/dev/null"}) {
        auto bytes = read_handed_file(file, home.path(), kBound);
        ASSERT_FALSE(bytes.ok()) << file;
        EXPECT_EQ(bytes.error(), HandedFileError::system_file) << file;
    }
    // Neither the FIFO nor /dev/zero was waited on or read without end.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
}

// Another process swaps the handed path between a note and a link to a key in a hidden folder
// while it is granted: each grant hands out the note or refuses, never the key.
TEST(HandedFiles, APathSwappedMeanwhileNeverHandsOutTheOtherFile) {
    test::TempDir home;
    const test::ScopedEnv home_env{"HOME", home.path().string()};
    constexpr std::size_t kBound = 4096;
    constexpr int kGrants = 1500;
    const std::string note = "a note for the chat";
    const std::string secret = "-----BEGIN OPENSSH PRIVATE KEY-----";
    fs::create_directories(home / ".ssh");
    fs::create_directories(home / "Documents");
    write_file(home / ".ssh" / "id_rsa", secret);
    const fs::path handed = home / "Documents" / "note.txt";
    const fs::path other = home / "Documents" / "other.txt";
    write_file(handed, note);
    fs::create_symlink(home / ".ssh" / "id_rsa", other);
    // The two names trade places in one step, so each stays as long as the other.
    const auto swap = [&] {
        return ::renameat2(AT_FDCWD, handed.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE) == 0;
    };
    if (!swap() || !swap()) GTEST_SKIP() << "no exchanging rename here";

    std::atomic<bool> stop{false};
    std::atomic<int> flips{0};
    std::thread swapper([&] {
        while (!stop.load()) {
            if (swap()) ++flips;
        }
    });

    int notes = 0;
    int refusals = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int i = 0; i < kGrants && std::chrono::steady_clock::now() < deadline; ++i) {
        auto size = handed_file_size(handed, home.path(), kBound);
        if (size) {
            ASSERT_EQ(size.value(), note.size()) << "grant " << i;
        }
        auto bytes = read_handed_file(handed, home.path(), kBound);
        if (!bytes) {
            ++refusals;
            continue;
        }
        ASSERT_NE(bytes.value(), secret) << "grant " << i;
        ASSERT_EQ(bytes.value(), note) << "grant " << i;
        ++notes;
    }
    stop = true;
    swapper.join();
    EXPECT_EQ(notes + refusals, kGrants) << "the grants ran out of time";
    EXPECT_GT(flips.load(), 0);
    EXPECT_GT(notes, 0) << refusals << " refusals";
}

}  // namespace
}  // namespace kivoro
