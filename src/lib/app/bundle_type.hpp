#pragma once

// How this copy of the app was installed. The Debian package installs share/kivoro/bundle-type
// (the text "deb") beside the bin/ folder of its program, owned by root and writable by nobody
// else; a build folder, an unpacked release archive or a plain `cmake --install` has none, and
// the app then answers no bundle type.

#include <filesystem>
#include <optional>
#include <string>

namespace kivoro {

// The marker beside `program` ("<prefix>/bin/kivoro" -> "<prefix>/share/kivoro/bundle-type").
std::filesystem::path bundle_type_marker(const std::filesystem::path& program);

// "deb" when the package's marker says so: the program is "<prefix>/bin/kivoro" and the marker
// a regular file owned by root that only root may change. Nothing otherwise.
std::optional<std::string> bundle_type_of(const std::filesystem::path& program);

}  // namespace kivoro
