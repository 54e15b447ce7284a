#pragma once

// Launch at login for the current user: an XDG autostart entry on Linux, a launch agent on
// macOS. The entry starts the program with no arguments.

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

// The entry of the running program under the user's autostart folder ($XDG_CONFIG_HOME or
// ~/.config on Linux; ~/Library/LaunchAgents on macOS).
Result<AutostartEntry> autostart_entry_for(std::string_view name, std::string_view identifier,
                                           std::string_view description);

// The file's text: a desktop entry (Linux) or a property list (macOS).
std::string autostart_file_text(const AutostartEntry& entry);

Status<std::string> enable_autostart(const AutostartEntry& entry);
Status<std::string> disable_autostart(const AutostartEntry& entry);
bool autostart_enabled(const AutostartEntry& entry);

}  // namespace kivoro
