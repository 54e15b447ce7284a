#pragma once

// Whether the desktop asks for reduced motion: GNOME's "enable animations"
// (org.gnome.desktop.interface enable-animations, read through the `gsettings` program where it
// is installed) or GTK's own gtk-enable-animations in the user's settings.ini (gtk-3.0, then
// gtk-4.0, under XDG_CONFIG_HOME or ~/.config), which is what GTK reads where no GNOME settings
// service runs. Either one switched off is enough: the GSettings key keeps its default (on) on
// a desktop that does not use it.

#include <future>
#include <optional>
#include <string>
#include <string_view>

namespace kivoro::shell {

// A `gsettings get org.gnome.desktop.interface enable-animations` on its way: started early in
// the start-up, it has answered by the time the web engine's switches are made.
struct GsettingsQuery {
    // What it printed; empty when it failed or took too long. Not valid when it never started.
    std::future<std::string> output;
};

// Starts the query on a thread of its own, through the computer actions' command runner.
GsettingsQuery start_gsettings_query();

// "true" or "false" as `gsettings get` prints a boolean; nullopt for anything else.
std::optional<bool> gsettings_boolean(std::string_view output);

// gtk-enable-animations in the [Settings] group of a GTK settings.ini; nullopt when it is not
// there or not a boolean.
std::optional<bool> gtk_ini_enable_animations(std::string_view ini);

// The desktop's setting for this start: the query's answer (it is ended after 500 ms) and at
// most two small files.
bool desktop_reduces_motion(GsettingsQuery query);
inline bool desktop_reduces_motion() {
    return desktop_reduces_motion(start_gsettings_query());
}

}  // namespace kivoro::shell
