#pragma once

// Opening addresses, paths and applications with the platform's opener, and the Automation
// permission of macOS scripts. Nothing here waits for the started program.

#include <optional>
#include <string>
#include <string_view>

#include "lib/computer/platform_programs.hpp"
#include "records/result.hpp"

namespace kivoro {

// The application an alias of the launcher table stands for ("vscode" -> "Visual Studio
// Code"); matched exactly. Nothing for a name that is no alias.
std::optional<std::string_view> app_name_for_alias(std::string_view alias);

// Starts the application the name stands for (an alias, else the name as typed) and returns the
// application name used. macOS: `open -a <name>`. Linux: its desktop entry through gtk-launch or
// gio; an application without a desktop entry is an error, a name is never run as a command.
Result<std::string> launch_named_app(std::string_view name,
                                     const PlatformPrograms& platform = host_programs());

// Starts the opener with the one target (a web address or an application address).
Status<std::string> open_with_system(std::string_view target,
                                     const PlatformPrograms& platform = host_programs());

// The same for a file or folder path; error "path tidak valid unicode" for a path that is not
// UTF-8.
Status<std::string> open_path_with_system(std::string_view path,
                                          const PlatformPrograms& platform = host_programs());

// True when a script's error text means the Automation permission is missing.
bool is_automation_permission_denied(std::string_view text);

// The message that asks the user to allow Kivoro to control the application.
std::string automation_permission_message(std::string_view app_name);

}  // namespace kivoro
