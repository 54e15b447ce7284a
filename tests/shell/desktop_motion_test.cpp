// The desktop's reduced-motion setting: GNOME's key through `gsettings`, GTK's settings.ini.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "shell/desktop_motion.hpp"

namespace kivoro::shell {
namespace {

// The output must be the bare word, give or take its newline. Anything else yields no value rather
// than false, because false would mean that animations are switched off.
TEST(DesktopMotion, ReadsTheGsettingsBooleanAndNothingElse) {
    EXPECT_EQ(gsettings_boolean("true\n"), true);
    EXPECT_EQ(gsettings_boolean("false\n"), false);
    for (const char* other :
         {"", "'false'", "No such schema “org.gnome.desktop.interface”\n", "falsey", "0"}) {
        EXPECT_EQ(gsettings_boolean(other), std::nullopt) << other;
    }
}

TEST(DesktopMotion, ReadsGtkEnableAnimationsOnlyInTheSettingsGroup) {
    struct Case {
        const char* ini;
        std::optional<bool> expected;
    };
    // Spaces and CRLF line ends are tolerated, 0 and 1 count as booleans, and the last of repeated
    // keys wins. Comments, other groups, keys before the first group and words such as "off" give
    // no value.
    const Case cases[] = {
        {"[Settings]\ngtk-enable-animations=false\n", false},
        {"[Settings]\r\ngtk-theme-name = Adwaita\r\n  gtk-enable-animations = 0 \r\n", false},
        {"[Settings]\ngtk-enable-animations=true\n", true},
        {"[Settings]\ngtk-enable-animations=false\ngtk-enable-animations=1\n", true},
        {"# gtk-enable-animations=false\n[Settings]\n", std::nullopt},
        {"[Other]\ngtk-enable-animations=false\n", std::nullopt},
        {"gtk-enable-animations=false\n", std::nullopt},
        {"[Settings]\ngtk-enable-animations=off\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(gtk_ini_enable_animations(c.ini), c.expected) << c.ini;
}

// A home with an optional settings.ini and an optional `gsettings` that prints `answer`.
class DesktopMotionHome : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/kivoro-motion-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        std::filesystem::create_directories(dir_ / "bin");
        std::filesystem::create_directories(dir_ / "config" / "gtk-3.0");
        // Copied before PATH is narrowed to the test's own bin directory, which keeps an installed
        // gsettings from answering in place of the script.
        saved_path_ = std::getenv("PATH");
        ::setenv("PATH", (dir_ / "bin").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    }
    void TearDown() override {
        ::setenv("PATH", saved_path_.c_str(), 1);
        ::unsetenv("XDG_CONFIG_HOME");
        std::filesystem::remove_all(dir_);
    }
    void gsettings(const std::string& script) {
        const auto path = dir_ / "bin" / "gsettings";
        // The temporary stream closes at the end of this statement, so the script is complete
        // before it is made executable. The interpreter needs its full path, as PATH holds only
        // the test's directory. A second call replaces the earlier script.
        std::ofstream(path) << "#!/bin/sh\n" << script << "\n";
        ::chmod(path.c_str(), 0755);
    }
    void gtk_ini(const std::string& text) {
        std::ofstream(dir_ / "config" / "gtk-3.0" / "settings.ini") << text;
    }
    std::filesystem::path dir_;
    std::string saved_path_;
};

// Either source saying false is enough; true or no answer from one never overrides the other. The
// steps build on each other, so each expectation depends on the last file and script written.
TEST_F(DesktopMotionHome, EitherSettingSwitchedOffReducesMotion) {
    EXPECT_FALSE(desktop_reduces_motion());  // neither program nor file
    gtk_ini("[Settings]\ngtk-enable-animations=false\n");
    EXPECT_TRUE(desktop_reduces_motion());  // no GNOME: GTK's file
    gsettings("echo true");
    EXPECT_TRUE(desktop_reduces_motion());  // the key at its default does not undo the file
    gtk_ini("[Settings]\ngtk-enable-animations=true\n");
    EXPECT_FALSE(desktop_reduces_motion());
    // The file now says true, so only the script can cause the next result.
    gsettings("echo false");
    EXPECT_TRUE(desktop_reduces_motion());
    // A failing program counts as no answer, which leaves the decision to the file.
    gsettings("echo 'No such schema' >&2; exit 1");
    EXPECT_FALSE(desktop_reduces_motion());
}

TEST_F(DesktopMotionHome, AStuckGsettingsDoesNotHoldUpTheStart) {
    // exec turns the started process itself into the sleep instead of leaving it as a child of the
    // shell.
    gsettings("exec /bin/sleep 30");
    const auto t0 = std::chrono::steady_clock::now();
    // With no settings file and no answer in time, motion stays on. The limit of 5 seconds is far
    // below the 30 of the sleep, so waiting for the program to end would fail the test.
    EXPECT_FALSE(desktop_reduces_motion());
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
}

}  // namespace
}  // namespace kivoro::shell
