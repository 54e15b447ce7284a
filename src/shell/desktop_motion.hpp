#pragma once

// Whether the desktop asks for reduced motion: GNOME's "enable animations"
// (org.gnome.desktop.interface enable-animations, read through the `gsettings` program where it
// is installed) or GTK's own gtk-enable-animations in the user's settings.ini (gtk-3.0, then
// gtk-4.0, under XDG_CONFIG_HOME or ~/.config), which is what GTK reads where no GNOME settings
// service runs. Either one switched off is enough: the GSettings key keeps its default (on) on
// a desktop that does not use it.

#include <optional>
#include <string_view>

namespace kivoro::shell {

// "true" or "false" as `gsettings get` prints a boolean; nullopt for anything else.
std::optional<bool> gsettings_boolean(std::string_view output);

// gtk-enable-animations in the [Settings] group of a GTK settings.ini; nullopt when it is not
// there or not a boolean.
std::optional<bool> gtk_ini_enable_animations(std::string_view ini);

// The desktop's setting for this start; reads at most one short program run and two small files.
bool desktop_reduces_motion();

}  // namespace kivoro::shell
