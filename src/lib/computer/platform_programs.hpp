#pragma once

// The one table of the programs the computer actions start, per platform, and the PATH lookup.
// Program names are looked up on PATH at call time, never run through a shell.

#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

namespace kivoro {

// A program with the arguments that always come first.
struct ProgramCall {
    std::string_view program;
    std::span<const std::string_view> leading_args;
};

enum class AppLaunchStyle {
    open_with_app_option,  // `open -a <application name>`
    desktop_entry,         // the application's desktop entry through `desktop_launchers`
};

// A program that starts a desktop entry: by its id (`gtk-launch <id>`) or by its file
// (`gio launch <file>`).
struct DesktopLauncher {
    ProgramCall call;
    bool takes_file;
};

struct PlatformPrograms {
    std::string_view name;
    // Opens one address or path with its default handler; called with exactly one argument.
    ProgramCall opener;
    AppLaunchStyle app_launch;
    // Tried in order; the first on PATH is used.
    std::span<const DesktopLauncher> desktop_launchers;
    // Runs a script given as "-e" line pairs; empty when the platform has none.
    std::string_view script_runner;
    // Read the text to copy on standard input; the first on PATH is used.
    std::span<const ProgramCall> clipboard;
    // Media transport of the music player; empty program when there is none.
    ProgramCall media_transport;
};

const PlatformPrograms& macos_programs();
const PlatformPrograms& linux_programs();
// The table of the platform this build runs on.
const PlatformPrograms& host_programs();

// The program's file on the current PATH (a name with a "/" is taken as it is, when it is an
// executable file); nothing when absent.
std::optional<std::filesystem::path> find_on_path(std::string_view program);

// The first entry whose program is on PATH.
const ProgramCall* first_present(std::span<const ProgramCall> calls);

}  // namespace kivoro
