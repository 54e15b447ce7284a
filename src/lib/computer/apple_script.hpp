#pragma once

// AppleScript runs: the script's lines as "-e" arguments of one script-runner child (no shell),
// with the runner's time-out.

#include <span>
#include <string>
#include <string_view>

#include "lib/computer/command_runner.hpp"
#include "lib/computer/platform_programs.hpp"
#include "records/result.hpp"

namespace kivoro {

// Error of a script run on a platform without AppleScript.
inline constexpr std::string_view kNoAppleScript = "AppleScript is not available on this system";

// For a value inside a double-quoted AppleScript string: backslashes doubled, then a backslash
// before every double quote.
std::string escape_script_text(std::string_view text);

// Runs the lines in order. Errors: the runner's (start failure, time-out), kNoAppleScript.
Result<CommandOutput> run_script(std::span<const std::string> lines,
                                 const PlatformPrograms& platform = host_programs());

}  // namespace kivoro
