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
    auto entry = autostart_entry_for("Kivoro", "com.kivoro.desktop", "d");
    ASSERT_TRUE(entry.ok());
    EXPECT_EQ(entry->file, "/tmp/kivoro-config/autostart/com.kivoro.desktop.desktop");
    EXPECT_FALSE(entry->program.empty());
    if (old) {
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    } else {
        unsetenv("XDG_CONFIG_HOME");
    }
}

}  // namespace
}  // namespace kivoro
