#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "computer_fixture.hpp"
#include "lib/computer/url_text.hpp"
#include "lib/computer/user_files.hpp"
#include "lib/computer/user_paths.hpp"
#include "records/clock.hpp"

namespace kivoro {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::ScopedEnv;
using test::write_file;

struct UserPathsTest : test::ComputerFixture {};

TEST_F(UserPathsTest, HomeFolderFromTheEnvironment) {
    EXPECT_EQ(user_home_dir(), home.string());
    {
        ScopedEnv no_home{"HOME", std::nullopt};
        ScopedEnv profile{"USERPROFILE", "/users/x"};
        EXPECT_EQ(user_home_dir(), "/users/x");
    }
    {
        ScopedEnv bad_home{"HOME", "/home/\xFF"};
        EXPECT_EQ(user_home_dir(), std::nullopt);
    }
    ScopedEnv empty{"HOME", ""};
    EXPECT_EQ(user_home_dir(), "");
}

TEST_F(UserPathsTest, ExpandsTypedPaths) {
    const fs::path h = "/h";
    EXPECT_EQ(expand_user_path("  \"'~/Documents'\" ", h), fs::path("/h/Documents"));
    EXPECT_EQ(expand_user_path("/etc/hosts", h), fs::path("/etc/hosts"));
    EXPECT_EQ(expand_user_path("~", h), fs::path("/h/~"));
    EXPECT_EQ(expand_user_path("notes/a.txt", h), fs::path("/h/notes/a.txt"));
    EXPECT_EQ(expand_user_path("./a.txt", h), fs::current_path() / "./a.txt");
}

TEST_F(UserPathsTest, AllowedPathsStayInsideTheHomeFolder) {
    fs::create_directories(home / "docs");
    write_file(home / "docs" / "a.txt", "a");
    fs::create_directories(root / "home-sibling");
    fs::create_symlink(outside, home / "out-link");

    EXPECT_TRUE(is_allowed_user_path(home / "docs" / "a.txt", home));
    EXPECT_TRUE(is_allowed_user_path(home / "docs" / "new.txt", home));
    EXPECT_FALSE(is_allowed_user_path(home / "docs" / ".." / ".." / "outside", home));
    EXPECT_FALSE(is_allowed_user_path(home / "out-link" / "x.txt", home));
    EXPECT_FALSE(is_allowed_user_path(root / "home-sibling", home));
    EXPECT_FALSE(is_allowed_user_path(home / "missing" / "new.txt", home));
    // An empty or relative home folder allows nothing.
    EXPECT_FALSE(is_allowed_user_path(home / "docs" / "a.txt", ""));
    EXPECT_FALSE(is_allowed_user_path("docs/a.txt", "."));
}

TEST_F(UserPathsTest, WriteTargetsNeverLeaveTheHomeFolder) {
    write_file(home / "real.txt", "r");
    fs::create_symlink(home / "real.txt", home / "inside-link.txt");
    fs::create_symlink(outside / "planted.txt", home / "dangling-link.txt");
    fs::create_symlink(outside / "x.txt", home / "outside-link.txt");
    write_file(outside / "x.txt", "x");

    EXPECT_EQ(resolve_write_target(home / "new.txt", home), home / "new.txt");
    EXPECT_EQ(resolve_write_target(home / "inside-link.txt", home),
              fs::canonical(home / "real.txt"));
    EXPECT_EQ(resolve_write_target(home / "dangling-link.txt", home), std::nullopt);
    EXPECT_EQ(resolve_write_target(home / "outside-link.txt", home), std::nullopt);

    // Even called directly, the writers do not follow a link at the end.
    EXPECT_FALSE(write_whole_file(home / "dangling-link.txt", "x").ok());
    EXPECT_FALSE(append_to_file(home / "dangling-link.txt", "x").ok());
    EXPECT_FALSE(fs::exists(outside / "planted.txt"));
}

TEST_F(UserPathsTest, AppendAddsALineFeedOnlyWhereNeeded) {
    struct Case {
        std::optional<std::string> before;
        std::string after;
    };
    const Case cases[] = {
        {std::nullopt, "new"},
        {"", "new"},
        {"old", "old\nnew"},
        {"old\n", "old\nnew"},
        // Bytes that are not UTF-8 stay as they are.
        {"\xFF\xFE", "\xFF\xFE\nnew"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const fs::path file = home / ("f" + std::to_string(n++) + ".txt");
        if (c.before) write_file(file, *c.before);
        ASSERT_TRUE(append_to_file(file, "new").ok());
        EXPECT_EQ(read_file(file), c.after);
    }
}

TEST_F(UserPathsTest, NoteFilesGoToTheDesktopThenDocumentsThenHome) {
    ScopedClock clock{TimePoint(std::chrono::seconds(1775469600))};  // 2026-04-06 10:00:00 UTC
    auto first = write_note_file("one");
    ASSERT_TRUE(first.ok()) << first.error();
    EXPECT_EQ(*first, home / "Kivoro Notes" / "kivoro-note-20260406-100000.txt");

    fs::create_directories(home / "Documents");
    EXPECT_EQ(*write_note_file("two"),
              home / "Documents" / "Kivoro Notes" / "kivoro-note-20260406-100000.txt");
    fs::create_directories(home / "Desktop");
    auto third = write_note_file("three");
    // Same second, same name: the later note replaces the earlier one.
    auto again = write_note_file("four");
    EXPECT_EQ(*third, *again);
    EXPECT_EQ(read_file(*again), "four");
    EXPECT_EQ(again->parent_path(), home / "Desktop" / "Kivoro Notes");

    ScopedEnv relative{"HOME", "relative/home"};
    EXPECT_EQ(write_note_file("x").error(), "home directory tidak ditemukan");
    ScopedEnv none{"HOME", std::nullopt};
    EXPECT_EQ(write_note_file("x").error(), "home directory tidak ditemukan");
}

TEST(UrlText, NormaliseAndEncode) {
    EXPECT_EQ(*normalize_url_for_open("  http://a.b/c d "), "http://a.b/c d");
    EXPECT_EQ(*normalize_url_for_open("www.a.com/x"), "https://www.a.com/x");
    EXPECT_EQ(*normalize_url_for_open("example.com"), "https://example.com");
    EXPECT_EQ(normalize_url_for_open("  ").error(), "url kosong");
    EXPECT_EQ(normalize_url_for_open("example.com/x").error(),
              "hanya URL http/https yang didukung");
    EXPECT_EQ(normalize_url_for_open("my site.com").error(), "hanya URL http/https yang didukung");
    EXPECT_EQ(normalize_url_for_open("HTTPS://A.COM").error(),
              "hanya URL http/https yang didukung");
    EXPECT_EQ(normalize_url_for_open("ftp://a").error(), "hanya URL http/https yang didukung");

    EXPECT_EQ(encode_uri_component_simple("a b-._~é/&"), "a%20b-._~%C3%A9%2F%26");
    EXPECT_EQ(encode_uri_component_simple(""), "");
}

}  // namespace
}  // namespace kivoro
