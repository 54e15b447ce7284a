#pragma once

// Launch at login for the current user: an XDG autostart entry on Linux, a launch agent on
// macOS. The entry starts the installed program (the package's, or an unpacked release's own
// path) with no arguments; a copy that runs from its build folder writes none.

#include <filesystem>
#include <string>
#include <string_view>

#include "records/result.hpp"

namespace kivoro {

struct AutostartEntry {
    std::filesystem::path file;     // where the entry lives
    std::filesystem::path program;  // what it starts
    std::string name;               // "Kivoro"
    std::string identifier;         // "com.kivoro.desktop"
    std::string description;
};

// The entry that starts `program` (the running program's path as it started) under the user's
// autostart folder ($XDG_CONFIG_HOME or ~/.config on Linux; ~/Library/LaunchAgents on macOS).
Result<AutostartEntry> autostart_entry_for(const std::filesystem::path& program,
                                           std::string_view name, std::string_view identifier,
                                           std::string_view description);

// A program in a CMake build folder (its CMakeCache.txt beside it).
bool runs_from_build_folder(const std::filesystem::path& program);

// The file's text: a desktop entry (Linux) or a property list (macOS). Refused for a program
// path that is not UTF-8 or holds a control character (a line break, a tab, ...).
Result<std::string> autostart_file_text(const AutostartEntry& entry);

// Refused, with nothing written, for a path the file cannot hold, a program in a build folder
// and a program file that is not there.
Status<std::string> enable_autostart(const AutostartEntry& entry);
Status<std::string> disable_autostart(const AutostartEntry& entry);
bool autostart_enabled(const AutostartEntry& entry);

}  // namespace kivoro
