#include "lib/app/bundle_type.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "support/temp_dir.hpp"

namespace kivoro {
namespace {

namespace fs = std::filesystem;

// The package's layout: <root>/usr/bin/kivoro and <root>/usr/share/kivoro/bundle-type.
TEST(BundleType, IsDebOnlyWhereThePackagesMarkerSaysSo) {
    struct Case {
        const char* name;
        std::optional<std::string> marker;  // nothing: no file
        bool marker_is_folder;
        std::optional<std::string> type;
    } cases[] = {
        {"the package's marker", "deb\n", false, "deb"},
        {"without a line end", "deb", false, "deb"},
        {"no marker (build folder, unpacked release)", std::nullopt, false, std::nullopt},
        {"another word", "rpm\n", false, std::nullopt},
        {"more than the word", "deb\nextra\n", false, std::nullopt},
        {"a folder in its place", std::nullopt, true, std::nullopt},
    };
    for (const Case& c : cases) {
        test::TempDir root;
        const fs::path program = root / "usr" / "bin" / "kivoro";
        fs::create_directories(program.parent_path());
        std::ofstream(program) << "binary";
        const fs::path marker = bundle_type_marker(program);
        EXPECT_EQ(marker, root / "usr" / "share" / "kivoro" / "bundle-type");
        fs::create_directories(marker.parent_path());
        if (c.marker) std::ofstream(marker) << *c.marker;
        if (c.marker_is_folder) fs::create_directory(marker);
        EXPECT_EQ(bundle_type_of(program), c.type) << c.name;
    }
}

}  // namespace
}  // namespace kivoro
