/*
 * Starts applications and opens addresses or paths with the programs of the platform table. An
 * application name first goes through the alias table, then the launch style chooses between the
 * opener with `-a` and a desktop entry launcher. Each route builds an argument list and hands it
 * to `spawn_detached`, so names with spaces need no quoting. The last two functions recognize a
 * refused Automation permission in a script's error output and word the reply for it.
 */
#include "lib/computer/system_open.hpp"

#include <array>
#include <cerrno>
#include <vector>

#include "ai/text/keyword_match.hpp"
#include "lib/computer/command_runner.hpp"
#include "lib/computer/desktop_entries.hpp"
#include "records/bilingual.hpp"
#include "records/text.hpp"

namespace kivoro {

namespace {

// Desktop entry ids on Linux, most common first.
constexpr std::array<std::string_view, 5> kChromeIds = {
    "google-chrome", "com.google.Chrome", "chromium", "chromium-browser", "org.chromium.Chromium"};
constexpr std::array<std::string_view, 3> kFirefoxIds = {"firefox", "firefox-esr",
                                                         "org.mozilla.firefox"};
constexpr std::array<std::string_view, 2> kEdgeIds = {"microsoft-edge", "com.microsoft.Edge"};
constexpr std::array<std::string_view, 2> kBraveIds = {"brave-browser", "com.brave.Browser"};
constexpr std::array<std::string_view, 3> kCodeIds = {"code", "com.visualstudio.code", "code-oss"};
constexpr std::array<std::string_view, 6> kTextEditorIds = {
    "org.gnome.TextEditor", "org.gnome.gedit",   "gedit",
    "org.kde.kate",         "org.xfce.mousepad", "mousepad"};
constexpr std::array<std::string_view, 2> kSlackIds = {"slack", "com.slack.Slack"};
constexpr std::array<std::string_view, 2> kNotionIds = {"notion-app", "notion"};
constexpr std::array<std::string_view, 2> kFigmaIds = {"figma-linux", "io.github.Figma_Linux"};
constexpr std::array<std::string_view, 6> kFileManagerIds = {
    "org.gnome.Nautilus", "nautilus", "org.kde.dolphin", "thunar", "nemo", "pcmanfm"};
constexpr std::array<std::string_view, 2> kSpotifyIds = {"spotify", "com.spotify.Client"};
constexpr std::array<std::string_view, 3> kCalendarIds = {"org.gnome.Calendar", "gnome-calendar",
                                                          "org.kde.korganizer"};
constexpr std::array<std::string_view, 5> kTerminalIds = {"org.gnome.Terminal", "gnome-terminal",
                                                          "org.gnome.Console", "org.kde.konsole",
                                                          "xfce4-terminal"};

struct AppAlias {
    std::string_view alias;
    std::string_view app_name;
    std::span<const std::string_view> desktop_ids;  // Linux; none for macOS-only applications
};

// The alias is matched exactly, including case: "chrome" is found, while "Chrome" is not and is
// used as an application name as it stands. The id lists are static arrays, so the spans stay
// valid.
constexpr std::array<AppAlias, 14> kAliases = {{
    {"chrome", "Google Chrome", kChromeIds},
    {"firefox", "Firefox", kFirefoxIds},
    {"safari", "Safari", {}},
    {"edge", "Microsoft Edge", kEdgeIds},
    {"brave", "Brave Browser", kBraveIds},
    {"vscode", "Visual Studio Code", kCodeIds},
    {"notes_editor", "TextEdit", kTextEditorIds},
    {"slack", "Slack", kSlackIds},
    {"notion", "Notion", kNotionIds},
    {"figma", "Figma", kFigmaIds},
    {"file_manager", "Finder", kFileManagerIds},
    {"spotify", "Spotify", kSpotifyIds},
    {"calendar", "Calendar", kCalendarIds},
    {"terminal", "Terminal", kTerminalIds},
}};

// Written in lower case, because the error text is lowered before the comparison.
constexpr std::array<std::string_view, 5> kPermissionMarkers = {
    "-1743", "not authorized to send apple events", "not permitted to send keystrokes",
    "automation", "permission denied"};

constexpr std::string_view kPermissionMessage =
    "Automation permission for Kivoro -> {0} is not granted. Open macOS System Settings > "
    "Privacy & Security > Automation, then allow Kivoro to control {0}.";

// Fixed arguments come right after the program, so callers append their own last: `gio launch` and
// then the file.
std::vector<std::string> call_argv(const ProgramCall& call) {
    std::vector<std::string> argv{std::string(call.program)};
    for (std::string_view arg : call.leading_args) argv.emplace_back(arg);
    return argv;
}

const AppAlias* find_alias(std::string_view name) {
    for (const AppAlias& row : kAliases) {
        if (row.alias == name) return &row;
    }
    return nullptr;
}

Status<std::string> launch_desktop_entry(std::string_view name, const AppAlias* alias,
                                         const PlatformPrograms& platform) {
    std::vector<std::string> ids;
    // A known alias is searched by its own ids alone; ids are derived from the name only when
    // there is no alias. "safari" has no ids and so passes on an empty list.
    if (alias) {
        for (std::string_view id : alias->desktop_ids) ids.emplace_back(id);
    } else {
        ids = desktop_ids_for_name(name);
    }
    // The entry is looked up before a launcher, so an application that is not installed is
    // reported by its name even when no launcher is present either.
    const auto entry = find_desktop_entry(ids);
    if (!entry) return fail("no desktop entry found for " + std::string(name));
    // The first launcher on PATH settles the outcome: its result is returned even when starting it
    // fails, and the next one is not tried.
    for (const DesktopLauncher& launcher : platform.desktop_launchers) {
        if (!find_on_path(launcher.call.program)) continue;
        std::vector<std::string> argv = call_argv(launcher.call);
        // `gtk-launch` gets the id and `gio launch` the path of the entry file; neither accepts
        // the other's form.
        argv.push_back(launcher.takes_file ? entry->file.string() : entry->id);
        return spawn_detached(argv);
    }
    // Reached when none of the platform's launchers is on PATH, hence the system's text for a
    // missing file.
    return fail(system_error_text(ENOENT) + ": gtk-launch, gio");
}

}  // namespace

// The returned view points into the static table, so it stays valid after the call.
std::optional<std::string_view> app_name_for_alias(std::string_view alias) {
    if (const AppAlias* row = find_alias(alias)) return row->app_name;
    return std::nullopt;
}

Result<std::string> launch_named_app(std::string_view name, const PlatformPrograms& platform) {
    const AppAlias* alias = find_alias(name);
    // This name is used for the launch and returned on success: "vscode" gives "Visual Studio
    // Code", and a name without an alias comes back unchanged.
    const std::string app_name(alias ? alias->app_name : name);
    if (platform.app_launch == AppLaunchStyle::desktop_entry) {
        auto started = launch_desktop_entry(app_name, alias, platform);
        if (!started.ok()) return fail(started.error());
        return app_name;
    }
    // On macOS "chrome" becomes `open`, `-a`, `Google Chrome`, with the name as a single argument.
    std::vector<std::string> argv = call_argv(platform.opener);
    argv.emplace_back("-a");
    argv.push_back(app_name);
    auto started = spawn_detached(argv);
    if (!started.ok()) return fail(started.error());
    return app_name;
}

// The target goes last and as one argument, whatever characters it holds.
Status<std::string> open_with_system(std::string_view target, const PlatformPrograms& platform) {
    std::vector<std::string> argv = call_argv(platform.opener);
    argv.emplace_back(target);
    return spawn_detached(argv);
}

Status<std::string> open_path_with_system(std::string_view path, const PlatformPrograms& platform) {
    // Refused before anything is started; `open_with_system` itself does not make this test.
    if (!is_valid_utf8(path)) return fail("path tidak valid unicode");
    return open_with_system(path, platform);
}

// Markers such as "automation" are broad, so this is meant for the error output of a failed
// script, not for text in general.
bool is_automation_permission_denied(std::string_view text) {
    return contains_any(lowercase_full(text), kPermissionMarkers);
}

// The one name given fills both places marked {0}.
std::string automation_permission_message(std::string_view app_name) {
    return fill_placeholders(kPermissionMessage, {app_name});
}

}  // namespace kivoro
