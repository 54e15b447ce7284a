#pragma once

// Which Qt platform plugin the window runs on, decided before the QApplication exists. On a
// Wayland desktop that also offers X11 (XWayland) the app runs on X11: only there can it place
// its window, keep it above the others, let clicks through and grab Alt+Space.

#include <string>
#include <string_view>
#include <vector>

namespace kivoro::shell {

// The variables the choice reads; an empty value counts as unset.
struct DisplayEnvironment {
    std::string qt_platform;      // QT_QPA_PLATFORM
    std::string wayland_display;  // WAYLAND_DISPLAY
    std::string x11_display;      // DISPLAY
};

struct PlatformChoice {
    // The plugin asked of Qt ("xcb", "wayland"), or empty: Qt's own choice (QT_QPA_PLATFORM
    // when the user set it).
    std::string plugin;
    // For the log.
    std::string reason;
};

PlatformChoice choose_platform(const DisplayEnvironment& env);

// This process's environment.
DisplayEnvironment display_environment();

// The QApplication's arguments with the choice put in right after the program.
std::vector<std::string> with_platform(std::vector<std::string> arguments,
                                       const PlatformChoice& choice);

// The running platform, once the QGuiApplication exists. The X-only parts of the shell run
// only on X11 (xcb); on native Wayland the compositor places the window, decides its stacking,
// and gives no pointer position outside it and no global key.
bool on_x11();
bool on_native_wayland();

}  // namespace kivoro::shell
