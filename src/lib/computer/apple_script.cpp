/*
 * Hands a script to the platform's script runner as arguments and escapes values for its string
 * literals. run_script passes lines on unchanged, so a caller escapes each value first.
 */
#include "lib/computer/apple_script.hpp"

#include <vector>

namespace kivoro {

std::string escape_script_text(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        // Added backslashes are not scanned again, so one quote gains exactly one.
        if (c == '\\') {
            out.append("\\\\");
        } else if (c == '"') {
            out.append("\\\"");
        } else {
            out.push_back(c);
        }
    }
    return out;
}

Result<CommandOutput> run_script(std::span<const std::string> lines,
                                 const PlatformPrograms& platform) {
    if (platform.script_runner.empty()) return fail(std::string(kNoAppleScript));
    std::vector<std::string> argv{std::string(platform.script_runner)};
    for (const std::string& line : lines) {
        argv.emplace_back("-e");
        argv.push_back(line);
    }
    return run_command_output_with_timeout(argv);
}

}  // namespace kivoro
