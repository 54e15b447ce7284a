// The platform chosen before the QApplication exists, from the display variables.

#include <gtest/gtest.h>

#include "shell/platform_choice.hpp"

namespace kivoro::shell {
namespace {

TEST(PlatformChoice, WaylandWithXWaylandRunsOnX11UnlessTheUserChose) {
    struct Case {
        DisplayEnvironment env;
        const char* plugin;
    };
    // An X11 display wins whenever one is set, and Wayland is named only when it stands alone. An
    // empty plugin means that nothing is chosen here and Qt decides.
    const Case cases[] = {
        {{"", "wayland-0", ":0"}, "xcb"},
        {{"", "wayland-0", ""}, "wayland"},
        {{"", "", ":1"}, "xcb"},
        {{"", "", ""}, ""},
        // The user's choice is Qt's to read, whatever else is set.
        {{"wayland", "wayland-0", ":0"}, ""},
        {{"xcb", "wayland-0", ""}, ""},
        {{"offscreen", "", ""}, ""},
    };
    for (const Case& c : cases) {
        const PlatformChoice choice = choose_platform(c.env);
        EXPECT_EQ(choice.plugin, c.plugin)
            << c.env.qt_platform << "|" << c.env.wayland_display << "|" << c.env.x11_display;
        // A reason is given even when no plugin is chosen.
        EXPECT_FALSE(choice.reason.empty());
    }
    EXPECT_EQ(choose_platform({"wayland", "w", ":0"}).reason, "QT_QPA_PLATFORM=wayland");
}

TEST(PlatformChoice, ThePluginGoesRightAfterTheProgram) {
    const std::vector<std::string> args{"kivoro", "--webEngineArgs", "--single-process"};
    // The pair goes before --webEngineArgs because Qt hands what follows that marker to the web
    // engine, where -platform would not select the plugin.
    EXPECT_EQ(with_platform(args, {"xcb", "r"}),
              (std::vector<std::string>{"kivoro", "-platform", "xcb", "--webEngineArgs",
                                        "--single-process"}));
    // An empty plugin leaves the list as it was, without a lone -platform.
    EXPECT_EQ(with_platform(args, {"", "r"}), args);
}

}  // namespace
}  // namespace kivoro::shell
