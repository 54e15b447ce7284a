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

#include "support/temp_dir.hpp"

namespace kivoro {
namespace {

namespace fs = std::filesystem;

void write_file(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::set<std::string> names_in(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
    return names;
}

// Data directory and its earlier sibling under one temporary parent.
struct DataDirs {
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
    DatabaseCopy fn() {
        return [this](const fs::path& from, const fs::path& to) {
            calls.emplace_back(from, to);
            return false;
        };
    }
};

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

TEST(DatabaseFile, BrokenLinksCountAsMissing) {
    DataDirs dirs;
    fs::create_symlink(dirs.data / "gone.sqlite3", dirs.current);
    fs::create_symlink(dirs.data / "gone-too.sqlite3", dirs.earlier);
    write_file(dirs.sibling, "sibling bytes");

    EXPECT_EQ(choose_database_file(dirs.data), dirs.current);
    EXPECT_FALSE(fs::is_symlink(dirs.current));  // the copy replaced the dangling link
    EXPECT_EQ(read_file(dirs.current), "sibling bytes");
}

TEST(DatabaseFile, TrailingSeparatorStillFindsTheSibling) {
    DataDirs dirs;
    write_file(dirs.sibling, "sibling bytes");
    EXPECT_EQ(choose_database_file(dirs.data / ""), dirs.data / "" / "poddo.sqlite3");
    EXPECT_EQ(read_file(dirs.current), "sibling bytes");
}

TEST(CopyDatabaseFile, CopiesEveryByteAndLeavesNoTemporaryFile) {
    test::TempDir dir;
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
    EXPECT_EQ(names_in(dir.path()),
              (std::set<std::string>{"from.sqlite3", "a-directory", "occupied"}));
    EXPECT_EQ(names_in(dir / "occupied"), (std::set<std::string>{"poddo.sqlite3"}));
    EXPECT_EQ(read_file(dir / "occupied" / "poddo.sqlite3" / "keep"), "x");
}

}  // namespace
}  // namespace kivoro
