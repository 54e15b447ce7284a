#include "lib/computer/platform_programs.hpp"

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <string>

namespace kivoro {

namespace {

constexpr std::array<std::string_view, 1> kGioLaunch = {"launch"};
constexpr std::array<std::string_view, 2> kXclipArgs = {"-selection", "clipboard"};
constexpr std::array<std::string_view, 2> kXselArgs = {"--clipboard", "--input"};
constexpr std::array<std::string_view, 1> kPlayerctlArgs = {"--player=spotify"};

constexpr std::array<ProgramCall, 1> kMacClipboard = {{{"pbcopy", {}}}};
constexpr std::array<ProgramCall, 3> kLinuxClipboard = {{
    {"wl-copy", {}},
    {"xclip", kXclipArgs},
    {"xsel", kXselArgs},
}};
constexpr std::array<DesktopLauncher, 2> kLinuxLaunchers = {{
    {{"gtk-launch", {}}, false},
    {{"gio", kGioLaunch}, true},
}};

const PlatformPrograms kMac{"macos", {"open", {}}, AppLaunchStyle::open_with_app_option,
                            {},      "osascript",  kMacClipboard,
                            {"", {}}};
// Debian's `open` is another program (openvt); `xdg-open` is the opener here.
const PlatformPrograms kLinux{
    "linux", {"xdg-open", {}}, AppLaunchStyle::desktop_entry, kLinuxLaunchers,
    "",      kLinuxClipboard,  {"playerctl", kPlayerctlArgs}};

bool is_executable_file(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return false;
    return ::access(file.c_str(), X_OK) == 0;
}

}  // namespace

// The AppleScript lines name the macOS application "Spotify"; `open -a` gets its alias's name.
// kMac's `open` is only ever the macOS program; on Linux only tests choose this table.
const PlatformPrograms& macos_programs() {
    return kMac;
}

const PlatformPrograms& linux_programs() {
    return kLinux;
}

const PlatformPrograms& host_programs() {
#ifdef __APPLE__
    return kMac;
#else
    return kLinux;
#endif
}

std::optional<std::filesystem::path> find_on_path(std::string_view program) {
    if (program.empty()) return std::nullopt;
    if (program.find('/') != std::string_view::npos) {
        std::filesystem::path file{std::string(program)};
        if (is_executable_file(file)) return file;
        return std::nullopt;
    }
    const char* path = std::getenv("PATH");
    if (!path) return std::nullopt;
    std::string_view dirs{path};
    while (true) {
        const auto colon = dirs.find(':');
        const std::string_view dir = dirs.substr(0, colon);
        // An empty entry would mean the current folder, which is never searched.
        if (!dir.empty()) {
            std::filesystem::path file =
                std::filesystem::path(std::string(dir)) / std::string(program);
            if (is_executable_file(file)) return file;
        }
        if (colon == std::string_view::npos) break;
        dirs.remove_prefix(colon + 1);
    }
    return std::nullopt;
}

const ProgramCall* first_present(std::span<const ProgramCall> calls) {
    for (const ProgramCall& call : calls) {
        if (find_on_path(call.program)) return &call;
    }
    return nullptr;
}

}  // namespace kivoro
