/*
 * Turns three environment variables into a Qt platform plugin and passes it to Qt as a
 * command-line argument. The variables are read into a plain struct first, so the choice itself
 * depends on nothing but its input. The last two functions ask Qt which platform it really runs
 * on, not what was chosen here.
 */
#include "shell/platform_choice.hpp"

#include <QGuiApplication>
#include <cstdlib>

namespace kivoro::shell {

namespace {

struct Rule {
    bool wayland;
    bool x11;
    const char* plugin;
    const char* reason;
};

// Used when the user named no platform.
constexpr Rule kRules[] = {
    {true, true, "xcb", "Wayland session with XWayland: X11 through XWayland"},
    {true, false, "wayland", "Wayland session without X11: native Wayland"},
    {false, true, "xcb", "X11 session"},
    {false, false, "", "no display named: Qt's default"},
};

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

}  // namespace

PlatformChoice choose_platform(const DisplayEnvironment& env) {
    if (!env.qt_platform.empty()) return {"", "QT_QPA_PLATFORM=" + env.qt_platform};
    const bool wayland = !env.wayland_display.empty();
    const bool x11 = !env.x11_display.empty();
    // The rows cover all four combinations, so one matches. With both displays set the first row
    // gives xcb.
    for (const Rule& rule : kRules) {
        if (rule.wayland == wayland && rule.x11 == x11) return {rule.plugin, rule.reason};
    }
    return {"", ""};
}

DisplayEnvironment display_environment() {
    return {variable("QT_QPA_PLATFORM"), variable("WAYLAND_DISPLAY"), variable("DISPLAY")};
}

std::vector<std::string> with_platform(std::vector<std::string> arguments,
                                       const PlatformChoice& choice) {
    if (choice.plugin.empty() || arguments.empty()) return arguments;
    // {"app", "x"} becomes {"app", "-platform", "xcb", "x"}; the program name has to stay first.
    arguments.insert(arguments.begin() + 1, {"-platform", choice.plugin});
    return arguments;
}

bool on_x11() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

bool on_native_wayland() {
    // "wayland", "wayland-egl", ...
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

}  // namespace kivoro::shell
