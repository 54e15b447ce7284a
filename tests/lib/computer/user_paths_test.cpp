/*
 * Checks the functions that find the home folder, expand typed paths and decide where a file may
 * be written, using real directories, links, pipes and mounts. Paths go through three layers: pure
 * checks (is_allowed_user_path, is_protected_path), then resolve_write_target, which turns a path
 * into a target or a WriteRefusal, then the writers, which are also called directly to show that
 * they refuse on their own. write_note_file sits on top and picks its folder from HOME and the
 * clock. Tests change the environment through scoped objects, and most check after a refusal that
 * nothing was created or altered.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/mount.h>
#endif

#include <string>

#include "computer_fixture.hpp"
#include "lib/computer/protected_paths.hpp"
#include "lib/computer/url_text.hpp"
#include "lib/computer/user_files.hpp"
#include "lib/computer/user_paths.hpp"
#include "records/clock.hpp"

namespace kivoro {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using test::read_file;
using test::ScopedEnv;
using test::write_file;

// The tests use home, outside and root from the fixture without creating them. HOME already names
// home when a test starts, as the first assertion below shows.
struct UserPathsTest : test::ComputerFixture {};

// USERPROFILE is consulted when HOME is unset. An unset or undecodable home and an empty one are
// different results: the first gives nullopt, the second an empty string.
TEST_F(UserPathsTest, HomeFolderFromTheEnvironment) {
    EXPECT_EQ(user_home_dir(), home.string());
    {
        ScopedEnv no_home{"HOME", std::nullopt};
        ScopedEnv profile{"USERPROFILE", "/users/x"};
        EXPECT_EQ(user_home_dir(), "/users/x");
    }
    {
        // The byte FF cannot occur in UTF-8, so the value has no valid text form and counts as no
        // home folder.
        ScopedEnv bad_home{"HOME", "/home/\xFF"};
        EXPECT_EQ(user_home_dir(), std::nullopt);
    }
    ScopedEnv empty{"HOME", ""};
    // The empty value is passed on as it is, so callers must still reject it. is_allowed_user_path
    // does so by allowing nothing below an empty home.
    EXPECT_EQ(user_home_dir(), "");
}

TEST_F(UserPathsTest, ExpandsTypedPaths) {
    const fs::path h = "/h";
    // Outer blanks go first, then both kinds of quotes, and then "~/" is replaced: the input
    // shrinks to ~/Documents and becomes /h/Documents.
    EXPECT_EQ(expand_user_path("  \"'~/Documents'\" ", h), fs::path("/h/Documents"));
    EXPECT_EQ(expand_user_path("/etc/hosts", h), fs::path("/etc/hosts"));
    // Without a slash after it, "~" is an ordinary relative name and lands below the home folder.
    EXPECT_EQ(expand_user_path("~", h), fs::path("/h/~"));
    EXPECT_EQ(expand_user_path("notes/a.txt", h), fs::path("/h/notes/a.txt"));
    // A leading "./" means the working directory, while a plain relative name such as notes/a.txt
    // is taken from home. Path comparison goes by component, so the expected value must keep its
    // "." part.
    EXPECT_EQ(expand_user_path("./a.txt", h), fs::current_path() / "./a.txt");
}

// A path may name a file that does not exist yet, provided that its folder exists. The decision
// falls on the place the path really leads to, after ".." parts and links are followed.
TEST_F(UserPathsTest, AllowedPathsStayInsideTheHomeFolder) {
    fs::create_directories(home / "docs");
    write_file(home / "docs" / "a.txt", "a");
    // This name starts with the same letters as the home folder. A comparison of plain text
    // prefixes would accept it, so the check has to work on whole path components.
    fs::create_directories(root / "home-sibling");
    fs::create_symlink(outside, home / "out-link");

    EXPECT_TRUE(is_allowed_user_path(home / "docs" / "a.txt", home));
    EXPECT_TRUE(is_allowed_user_path(home / "docs" / "new.txt", home));
    // The text begins with home, but the two ".." parts climb out of docs and then out of home,
    // which leaves root/outside.
    EXPECT_FALSE(is_allowed_user_path(home / "docs" / ".." / ".." / "outside", home));
    EXPECT_FALSE(is_allowed_user_path(home / "out-link" / "x.txt", home));
    EXPECT_FALSE(is_allowed_user_path(root / "home-sibling", home));
    // Here the folder itself is missing, unlike docs/new.txt above, where just the last name is
    // new.
    EXPECT_FALSE(is_allowed_user_path(home / "missing" / "new.txt", home));
    // An empty or relative home folder allows nothing.
    EXPECT_FALSE(is_allowed_user_path(home / "docs" / "a.txt", ""));
    EXPECT_FALSE(is_allowed_user_path("docs/a.txt", "."));
}

// A target is returned in resolved form: a new name stays as it is, and a link inside home is
// replaced by the file it points to. Links that lead out are refused whether or not their target
// exists.
TEST_F(UserPathsTest, WriteTargetsNeverLeaveTheHomeFolder) {
    write_file(home / "real.txt", "r");
    fs::create_symlink(home / "real.txt", home / "inside-link.txt");
    // The target does not exist, so a test for existence would report this name as free. Creating
    // a file through the link would then plant it outside home.
    fs::create_symlink(outside / "planted.txt", home / "dangling-link.txt");
    fs::create_symlink(outside / "x.txt", home / "outside-link.txt");
    write_file(outside / "x.txt", "x");

    EXPECT_EQ(resolve_write_target(home / "new.txt", home).value(), home / "new.txt");
    EXPECT_EQ(resolve_write_target(home / "inside-link.txt", home).value(),
              fs::canonical(home / "real.txt"));
    EXPECT_EQ(resolve_write_target(home / "dangling-link.txt", home).error(),
              WriteRefusal::outside_home);
    EXPECT_EQ(resolve_write_target(home / "outside-link.txt", home).error(),
              WriteRefusal::outside_home);

    // Even called directly, the writers do not follow a link at the end.
    EXPECT_FALSE(write_whole_file(home / "dangling-link.txt", "x", home).ok());
    EXPECT_FALSE(append_to_file(home / "dangling-link.txt", "x", home).ok());
    // Checks the link's target and not the link: it would exist if either writer had created a
    // file through it.
    EXPECT_FALSE(fs::exists(outside / "planted.txt"));
}

TEST_F(UserPathsTest, AppendAddsALineFeedOnlyWhereNeeded) {
    struct Case {
        // No value means that the file is absent before the append, which is a different case from
        // a file that exists and is empty.
        std::optional<std::string> before;
        std::string after;
    };
    // The separator depends on the last byte alone. "old" has no line feed at its end, so one goes
    // in before "new"; "old\n" already has one and gets no second; an empty or absent file has no
    // line to end.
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
        // A file of its own for each case (f0.txt, f1.txt and so on) keeps one case's text out of
        // the next.
        const fs::path file = home / ("f" + std::to_string(n++) + ".txt");
        if (c.before) write_file(file, *c.before);
        ASSERT_TRUE(append_to_file(file, "new", home).ok());
        EXPECT_EQ(read_file(file), c.after);
    }
}

// The folders are created in reverse order of preference. Each new one must win although the
// earlier choices still exist, which proves the ranking and not just the presence check.
TEST_F(UserPathsTest, NoteFilesGoToTheDesktopThenDocumentsThenHome) {
    ScopedClock clock{TimePoint(std::chrono::seconds(1775469600))};  // 2026-04-06 10:00:00 UTC
    // Neither Desktop nor Documents exists at this point, so the notes folder is created directly
    // in home.
    auto first = write_note_file("one");
    ASSERT_TRUE(first.ok()) << first.error().text;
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

    // A relative home would make the note's place depend on the working directory, so it is
    // reported in the same way as a missing one.
    ScopedEnv relative{"HOME", "relative/home"};
    EXPECT_EQ(write_note_file("x").error().text, "home directory tidak ditemukan");
    // With HOME unset the lookup falls back to USERPROFILE, so this expectation also needs that
    // variable to give no usable home.
    ScopedEnv none{"HOME", std::nullopt};
    EXPECT_EQ(write_note_file("x").error().text, "home directory tidak ditemukan");
}

// Two rules make a place protected: a component below home that starts with a dot, or a position
// in one of the app's own folders. Both are applied to the resolved path as well, so a
// harmless-looking link name does not hide its target.
TEST_F(UserPathsTest, ProtectedPlacesBelowHome) {
    // The config folder gets a name without a dot and the cache folder lies outside home. The
    // hidden-name rule therefore cannot explain their refusal, and the rows below test the
    // app-folder rule by itself.
    ScopedEnv config{"XDG_CONFIG_HOME", (home / "conf").string()};
    ScopedEnv cache{"XDG_CACHE_HOME", (root / "cache").string()};
    fs::create_directories(home / "conf" / "com.kivoro.desktop");
    fs::create_directories(home / "docs");
    fs::create_directories(home / ".ssh");
    fs::create_symlink(home / ".ssh", home / "keys");
    fs::create_symlink(home / "conf", home / "settings");
    fs::create_directories(home / ".local" / "share" / "com.kivoro.desktop");
    fs::create_symlink(home / ".local" / "share" / "com.kivoro.desktop", home / "shortcut");
    struct Case {
        fs::path path;
        bool refused;
    };
    // In docs/x.bashrc the dot is inside the name, so the file is not hidden. The parts "." and
    // ".." are steps and not hidden names: docs/./../.profile is refused for the .profile it ends
    // at.
    const Case cases[] = {
        {home / "a.txt", false},
        {home / "docs" / "a.txt", false},
        {home / "docs" / "x.bashrc", false},
        {home / "conf" / "other-app" / "a.txt", false},
        // Hidden components below home: start files, autostart, application entries, keys.
        {home / ".bashrc", true},
        {home / ".config" / "autostart" / "x.desktop", true},
        {home / ".local" / "share" / "applications" / "x.desktop", true},
        {home / "docs" / ".hidden" / "a.txt", true},
        {home / "docs" / "." / ".." / ".profile", true},
        // Through a link whose target is hidden.
        {home / "keys" / "authorized_keys", true},
        // The app's own folders: data, config and cache, wherever the environment puts them.
        {home / ".local" / "share" / "com.kivoro.desktop" / "poddo.sqlite3", true},
        {home / "conf" / "com.kivoro.desktop" / "settings.json", true},
        {home / "conf" / "com.kivoro.desktop", true},
        {home / "settings" / "com.kivoro.desktop" / "x", true},
        {root / "cache" / "com.kivoro.desktop" / "x", true},
        // A link to the data folder, also for folders that do not exist yet below it.
        {home / "shortcut" / "poddo.sqlite3", true},
        {home / "shortcut" / "new" / "deeper" / "x.txt", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_protected_path(c.path, home), c.refused) << c.path;
        // A refused row must also come back from resolve_write_target with this very reason. The
        // cache row lies outside home and still reports protected_place, so that reason takes
        // precedence over outside_home.
        if (c.refused) {
            const auto target = resolve_write_target(c.path, home);
            ASSERT_FALSE(target.ok()) << c.path;
            EXPECT_EQ(target.error(), WriteRefusal::protected_place) << c.path;
        }
    }
    // A hidden folder above home is no reason to refuse.
    const fs::path hidden_home = root / ".sandbox" / "home";
    fs::create_directories(hidden_home);
    // The same folder is passed as home, so .sandbox is above the starting point and is not looked
    // at.
    EXPECT_FALSE(is_protected_path(hidden_home / "a.txt", hidden_home));
    // The s suffix keeps all three characters. A plain literal converted to a string would end at
    // the NUL, and the function would see just "a".
    EXPECT_TRUE(has_nul("a\0b"s));
    EXPECT_FALSE(has_nul("a b"));
}

#ifdef __linux__
// Binds `from` onto `to` for the scope; `bound` is false when the system does not allow it.
struct ScopedBind {
    // A bind mount needs an existing mount point, so the folder is created first. It stays behind
    // as an empty folder when the mount is not allowed.
    ScopedBind(const fs::path& from, const fs::path& to) : point(to) {
        fs::create_directories(to);
        bound = ::mount(from.c_str(), to.c_str(), nullptr, MS_BIND, nullptr) == 0;
    }
    // A mount outlives the process that made it, so it has to be undone here. MNT_DETACH takes it
    // out of the tree at once, even if something below it is still open.
    ~ScopedBind() {
        if (bound) ::umount2(point.c_str(), MNT_DETACH);
    }
    // A copy would unmount the same point a second time.
    ScopedBind(const ScopedBind&) = delete;
    ScopedBind& operator=(const ScopedBind&) = delete;
    fs::path point;
    bool bound = false;
};

// A bind mount has no link to resolve: the canonical form of home/mirror is still home/mirror. The
// check therefore cannot rest on path text alone and must recognise the folder itself.
TEST_F(UserPathsTest, ProtectedPlacesReachedThroughABindMount) {
    if (::geteuid() != 0) GTEST_SKIP() << "bind mounts need root";
    const fs::path data = home / ".local" / "share" / "com.kivoro.desktop";
    fs::create_directories(data);
    write_file(data / "poddo.sqlite3", "store");
    fs::create_directories(home / ".ssh");
    write_file(home / ".ssh" / "authorized_keys", "key");
    fs::create_directories(home / "docs");
    // The mounts are locals, so they are gone when the test body returns, before the fixture is
    // torn down.
    ScopedBind mirror{data, home / "mirror"};
    // Root inside a container may still lack the right to mount. Once this first mount has worked,
    // the next two are required to work as well.
    if (!mirror.bound) GTEST_SKIP() << "mount --bind is not allowed here";
    ScopedBind keys{home / ".ssh", home / "keys"};
    ScopedBind docs{home / "docs", home / "papers"};
    ASSERT_TRUE(keys.bound && docs.bound);
    struct Case {
        fs::path path;
        bool refused;
    };
    const Case cases[] = {
        {home / "mirror" / "poddo.sqlite3", true},
        {home / "mirror", true},
        {home / "mirror" / "new" / "x.txt", true},
        {home / "keys" / "authorized_keys", true},
        // A bind mount of an ordinary folder is an ordinary folder.
        {home / "papers" / "a.txt", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_protected_path(c.path, home), c.refused) << c.path;
        const auto target = resolve_write_target(c.path, home);
        // For an ordinary folder this asks just that the reason is not protected_place; the write
        // to papers further down shows that such a target is really usable.
        EXPECT_EQ(!target.ok() && target.error() == WriteRefusal::protected_place, c.refused)
            << c.path;
    }
    auto replaced = write_whole_file(home / "mirror" / "poddo.sqlite3", "garbage", home);
    ASSERT_FALSE(replaced.ok());
    EXPECT_EQ(replaced.error().refusal, WriteRefusal::protected_place);
    EXPECT_EQ(append_to_file(home / "keys" / "authorized_keys", "x", home).error().refusal,
              WriteRefusal::protected_place);
    // Both refusals must come before any byte changes, so the originals are read through their
    // real paths.
    EXPECT_EQ(read_file(data / "poddo.sqlite3"), "store");
    EXPECT_EQ(read_file(home / ".ssh" / "authorized_keys"), "key");
    EXPECT_TRUE(write_whole_file(home / "papers" / "a.txt", "fine", home).ok());
    EXPECT_EQ(read_file(home / "docs" / "a.txt"), "fine");
}
#endif

// These files pass the checks on their paths, so the writers must examine what they have opened:
// it has to be a regular file with a single name.
TEST_F(UserPathsTest, WritersCheckWhatTheyOpened) {
    write_file(outside / "shared.txt", "outside");
    // A hard link is a second name for the same file and has no target that could be resolved. The
    // twin files below show that a second name is refused even when both names are inside home.
    fs::create_hard_link(outside / "shared.txt", home / "hard.txt");
    write_file(home / "twin-a.txt", "twin");
    fs::create_hard_link(home / "twin-a.txt", home / "twin-b.txt");
    // Opening a pipe for writing normally waits for a reader. This one has none in the loop, so a
    // writer that waited would hang the test.
    ASSERT_EQ(::mkfifo((home / "pipe").c_str(), 0600), 0);
    fs::create_directories(home / "folder");
    for (const char* name : {"hard.txt", "twin-a.txt", "pipe", "folder"}) {
        const fs::path file = home / name;
        auto replaced = write_whole_file(file, "x", home);
        ASSERT_FALSE(replaced.ok()) << name;
        EXPECT_EQ(replaced.error().refusal, WriteRefusal::outside_home)
            << name << ": " << replaced.error().text;
        auto appended = append_to_file(file, "x", home);
        ASSERT_FALSE(appended.ok()) << name;
        EXPECT_EQ(appended.error().refusal, WriteRefusal::outside_home)
            << name << ": " << appended.error().text;
    }
    // Opening with truncation would have emptied these files before the check could refuse them.
    EXPECT_EQ(read_file(outside / "shared.txt"), "outside");
    EXPECT_EQ(read_file(home / "twin-b.txt"), "twin");

    // A pipe with a reader: opened at once, refused, and the reader gets nothing.
    const int reader = ::open((home / "pipe").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(write_whole_file(home / "pipe", "x", home).error().refusal,
              WriteRefusal::outside_home);
    char byte = 0;
    // The read gives 0 when no writer holds the pipe and -1 when one does but has sent nothing. A
    // result of 1 would mean that the byte arrived.
    EXPECT_LE(::read(reader, &byte, 1), 0);
    ::close(reader);

    // A file the system cannot open is its error, not a refusal.
    write_file(home / "locked.txt", "l");
    ::chmod((home / "locked.txt").c_str(), 0400);
    // Root may write despite the file's mode, so the error appears for ordinary users only.
    if (::geteuid() != 0) {
        auto locked = write_whole_file(home / "locked.txt", "x", home);
        ASSERT_FALSE(locked.ok());
        EXPECT_FALSE(locked.error().refusal);
        EXPECT_EQ(locked.error().text, "Permission denied (os error 13)");
    }
}

// The notes folder has to be judged by where Desktop leads, and before it is created.
TEST_F(UserPathsTest, NoteFolderReachedThroughALinkStaysInsideHome) {
    ScopedClock clock{TimePoint(std::chrono::seconds(1775469600))};
    fs::create_symlink(outside, home / "Desktop");
    auto refused = write_note_file("one");
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().refusal, WriteRefusal::outside_home);
    // A check made after creating the folder would return the right refusal but leave this
    // directory behind.
    EXPECT_FALSE(fs::exists(outside / "Kivoro Notes"));

    // Removes the link itself; the folder it points to stays.
    fs::remove(home / "Desktop");
    fs::create_directories(home / ".config" / "autostart");
    fs::create_symlink(home / ".config" / "autostart", home / "Desktop");
    EXPECT_EQ(write_note_file("two").error().refusal, WriteRefusal::protected_place);
    EXPECT_FALSE(fs::exists(home / ".config" / "autostart" / "Kivoro Notes"));

    // A Desktop that links to another folder inside home is fine.
    fs::remove(home / "Desktop");
    fs::create_directories(home / "Schreibtisch");
    fs::create_symlink(home / "Schreibtisch", home / "Desktop");
    auto saved = write_note_file("three");
    ASSERT_TRUE(saved.ok()) << saved.error().text;
    // Reads through the real folder to show that the note went to the link's target.
    EXPECT_EQ(read_file(home / "Schreibtisch" / "Kivoro Notes" / "kivoro-note-20260406-100000.txt"),
              "three");
}

TEST(UrlText, NormaliseAndEncode) {
    EXPECT_EQ(*normalize_url_for_open("  http://a.b/c d "), "http://a.b/c d");
    EXPECT_EQ(*normalize_url_for_open("www.a.com/x"), "https://www.a.com/x");
    EXPECT_EQ(*normalize_url_for_open("example.com"), "https://example.com");
    EXPECT_EQ(normalize_url_for_open("  ").error(), "url kosong");
    EXPECT_EQ(normalize_url_for_open("example.com/x").error(),
              "hanya URL http/https yang didukung");
    EXPECT_EQ(normalize_url_for_open("my site.com").error(), "hanya URL http/https yang didukung");
    // The scheme is compared in lower case only, so capitals are refused and not converted.
    EXPECT_EQ(normalize_url_for_open("HTTPS://A.COM").error(),
              "hanya URL http/https yang didukung");
    EXPECT_EQ(normalize_url_for_open("ftp://a").error(), "hanya URL http/https yang didukung");
    // The opener would see only the part before the NUL.
    EXPECT_EQ(normalize_url_for_open("https://a.com\0.evil"s).error(),
              "hanya URL http/https yang didukung");

    // Letters, "-", ".", "_" and "~" stay. Everything else is encoded byte by byte, so é with its
    // two UTF-8 bytes becomes %C3%A9.
    EXPECT_EQ(encode_uri_component_simple("a b-._~é/&"), "a%20b-._~%C3%A9%2F%26");
    EXPECT_EQ(encode_uri_component_simple(""), "");
}

}  // namespace
}  // namespace kivoro
