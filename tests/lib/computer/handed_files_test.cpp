// A file handed over by path is told and read under one rule: the size and the read refuse
// the same files, and neither waits on a FIFO or hands out a second name of another file.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "computer_fixture.hpp"
#include "lib/computer/handed_files.hpp"
#include "support/temp_dir.hpp"

namespace kivoro {
namespace {

namespace fs = std::filesystem;
using test::write_file;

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

}  // namespace
}  // namespace kivoro
