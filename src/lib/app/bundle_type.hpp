#pragma once

// How this copy of the app was installed. The Debian package installs share/kivoro/bundle-type
// (the text "deb") beside the bin/ folder of its program; a build folder, an unpacked release
// archive or a plain `cmake --install` has none, and the app then answers no bundle type.

#include <filesystem>
#include <optional>
#include <string>

namespace kivoro {

// The marker beside `program` ("<prefix>/bin/kivoro" -> "<prefix>/share/kivoro/bundle-type").
std::filesystem::path bundle_type_marker(const std::filesystem::path& program);

// "deb" when the marker says so; nothing for a missing, unreadable or other marker.
std::optional<std::string> bundle_type_of(const std::filesystem::path& program);

}  // namespace kivoro
