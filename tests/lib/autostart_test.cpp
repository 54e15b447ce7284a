#include "lib/window/autostart.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/temp_dir.hpp"

namespace kivoro {
namespace {

TEST(Autostart, EnableWritesAnEntryThatStartsTheProgramAndDisableRemovesIt) {
    test::TempDir dir;
    AutostartEntry entry{dir / "autostart" / "com.kivoro.desktop.desktop",
                         "/opt/My \"Pets\"/kivoro$1", "Kivoro", "com.kivoro.desktop",
                         "Kivoro desktop companion"};
    EXPECT_FALSE(autostart_enabled(entry));
    ASSERT_TRUE(enable_autostart(entry).ok());
    EXPECT_TRUE(autostart_enabled(entry));
    std::ifstream in(entry.file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("[Desktop Entry]\nType=Application\n"), std::string::npos);
    EXPECT_NE(text.str().find("Exec=\"/opt/My \\\"Pets\\\"/kivoro\\$1\"\n"), std::string::npos);
    EXPECT_NE(text.str().find("Name=Kivoro\n"), std::string::npos);
    // Enabling twice is fine; disabling twice too.
    EXPECT_TRUE(enable_autostart(entry).ok());
    ASSERT_TRUE(disable_autostart(entry).ok());
    EXPECT_FALSE(autostart_enabled(entry));
    EXPECT_TRUE(disable_autostart(entry).ok());
}

TEST(Autostart, TheEntryLivesInTheUsersAutostartFolder) {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", "/tmp/kivoro-config", 1);
    auto entry = autostart_entry_for("/usr/bin/kivoro", "Kivoro", "com.kivoro.desktop", "d");
    ASSERT_TRUE(entry.ok());
    EXPECT_EQ(entry->file, "/tmp/kivoro-config/autostart/com.kivoro.desktop.desktop");
    EXPECT_EQ(entry->program, "/usr/bin/kivoro");
    EXPECT_FALSE(autostart_entry_for("kivoro", "Kivoro", "com.kivoro.desktop", "d").ok());
    if (old) {
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    } else {
        unsetenv("XDG_CONFIG_HOME");
    }
}

// The entry starts an installed copy: an unpacked release's own path, never a build folder.
TEST(Autostart, StartsAnInstalledCopyAndNeverABuildFolder) {
    test::TempDir dir;
    for (const char* folder : {"release", "build"}) std::filesystem::create_directory(dir / folder);
    std::ofstream(dir / "build" / "CMakeCache.txt") << "# cache\n";
    struct Case {
        std::filesystem::path program;
        bool written;
    } cases[] = {
        {dir / "release" / "kivoro", true},
        {dir / "build" / "kivoro", false},
    };
    for (const Case& c : cases) {
        AutostartEntry entry{dir / "autostart" / "com.kivoro.desktop.desktop", c.program, "Kivoro",
                             "com.kivoro.desktop", "Kivoro desktop companion"};
        auto enabled = enable_autostart(entry);
        EXPECT_EQ(enabled.ok(), c.written) << c.program;
        EXPECT_EQ(autostart_enabled(entry), c.written) << c.program;
        if (!c.written) {
            EXPECT_NE(enabled.error().find("runs from the build folder"), std::string::npos);
        }
        ASSERT_TRUE(disable_autostart(entry).ok());
    }
}

}  // namespace
}  // namespace kivoro
