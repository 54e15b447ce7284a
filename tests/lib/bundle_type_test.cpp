/*
 * Checks how a bundle type is read from a marker file whose place is derived from the program's
 * path. Each table case that runs builds its own temporary tree, lays down a program and perhaps a
 * marker, and compares the answer with the expected type. A type is expected just for the word
 * deb, with or without a line end, in a root-owned file beside usr/bin/kivoro; the other cases
 * expect none. Without root, cases that expect a type or change the owner are skipped.
 */
#include "lib/app/bundle_type.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "support/temp_dir.hpp"

namespace kivoro {
namespace {

namespace fs = std::filesystem;

// The package's layout: <root>/usr/bin/kivoro and <root>/usr/share/kivoro/bundle-type, the
// marker owned by root and writable by nobody else.
TEST(BundleType, IsDebOnlyWhereThePackagesMarkerSaysSo) {
    // New files belong to the effective user, so as root the markers start out owned by root.
    const bool root_owned = ::geteuid() == 0;
    struct Case {
        const char* name;
        std::optional<std::string> marker;  // nothing: no file
        bool marker_is_folder;
        std::optional<std::string> type;
        // The defaults describe an acceptable marker, mode 0644. Cases are filled by position, so
        // one that sets owner must also write mode.
        fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                         fs::perms::others_read;
        uid_t owner = 0;
        const char* program = "usr/bin/kivoro";
    } cases[] = {
        {"the package's marker", "deb\n", false, "deb"},
        {"without a line end", "deb", false, "deb"},
        {"no marker (build folder, unpacked release)", std::nullopt, false, std::nullopt},
        {"another word", "rpm\n", false, std::nullopt},
        {"more than the word", "deb\nextra\n", false, std::nullopt},
        {"a folder in its place", std::nullopt, true, std::nullopt},
        {"writable by others", "deb\n", false, std::nullopt,
         fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_write},
        {"writable by its group", "deb\n", false, std::nullopt,
         fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_write},
        {"owned by a person", "deb\n", false, std::nullopt, fs::perms::owner_read, 65534},
        // An unpacked release kivoro/kivoro whose folder's parent has share/kivoro/bundle-type.
        {"beside an unpacked release", "deb\n", false, std::nullopt, fs::perms::owner_read, 0,
         "opt/kivoro/kivoro"},
        {"another program in bin", "deb\n", false, std::nullopt, fs::perms::owner_read, 0,
         "usr/bin/other"},
    };
    for (const Case& c : cases) {
        // Only root can lay a marker owned by root, or one owned by somebody else.
        if (!root_owned && (c.type || c.owner != 0)) continue;
        test::TempDir root;
        const fs::path file = root / c.program;
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "binary";
        // The path follows the program: opt/kivoro/kivoro leads to opt/share/kivoro/bundle-type.
        const fs::path marker = bundle_type_marker(file);
        fs::create_directories(marker.parent_path());
        if (c.marker) {
            // The temporary stream closes at the end of this statement, so the text is written out
            // before the marker is read.
            std::ofstream(marker) << *c.marker;
            // Replaces the whole mode, so the umask cannot strip the group or others write bit
            // that a case needs.
            fs::permissions(marker, c.mode);
            if (c.owner != 0) {
                ASSERT_EQ(::chown(marker.c_str(), c.owner, c.owner), 0);
            }
        }
        if (c.marker_is_folder) fs::create_directory(marker);
        EXPECT_EQ(bundle_type_of(file), c.type) << c.name;
    }
}

}  // namespace
}  // namespace kivoro
