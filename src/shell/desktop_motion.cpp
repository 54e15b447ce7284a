/*
 * Decides whether to reduce motion from two sources. `start_gsettings_query` runs the command on
 * another thread, and `desktop_reduces_motion` later collects its text, waiting if it is still
 * running. A printed "false" settles the matter; any other result, even "true", leads on to the
 * GTK settings files. With no answer from either source, motion stays on.
 */
#include "shell/desktop_motion.hpp"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "lib/computer/command_runner.hpp"

namespace kivoro::shell {

namespace {

constexpr std::string_view kSpace = " \t\r\n";
// `gsettings` answers in a few milliseconds; a stuck one must not hold up the start.
constexpr auto kGsettingsWait = std::chrono::milliseconds(500);
constexpr std::size_t kMaxIniBytes = 64 * 1024;

std::string_view trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return {};
    // For " true\n" `first` is 1 and the last kept index is 4, giving length 4. The second search
    // cannot fail, because the first found a character to keep.
    return s.substr(first, s.find_last_not_of(kSpace) - first + 1);
}

std::optional<bool> keyfile_boolean(std::string_view value) {
    if (value == "true" || value == "1") return true;
    if (value == "false" || value == "0") return false;
    return std::nullopt;
}

std::filesystem::path config_home() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // A relative or empty XDG_CONFIG_HOME is passed over in favour of HOME.
    if (xdg != nullptr && *xdg == '/') return xdg;
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') return std::filesystem::path(home) / ".config";
    return {};
}

std::optional<bool> gtk_settings_file(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::string text(kMaxIniBytes, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file shorter than the buffer ends the read early, so the text is cut to the bytes that
    // arrived.
    text.resize(static_cast<std::size_t>(file.gcount()));
    return gtk_ini_enable_animations(text);
}

}  // namespace

GsettingsQuery start_gsettings_query() {
    // std::async throws when no thread can be started; the caller then gets a future that is not
    // valid.
    try {
        return {std::async(std::launch::async, [] {
            auto run = run_command_output_with_timeout(
                {"gsettings", "get", "org.gnome.desktop.interface", "enable-animations"},
                kGsettingsWait);
            if (!run || !run->success()) return std::string();
            return std::move(run->stdout_bytes);
        })};
    } catch (const std::system_error&) {
        return {};
    }
}

std::optional<bool> gsettings_boolean(std::string_view output) {
    const std::string_view value = trimmed(output);
    if (value == "true") return true;
    if (value == "false") return false;
    return std::nullopt;
}

std::optional<bool> gtk_ini_enable_animations(std::string_view ini) {
    bool in_settings = false;
    std::optional<bool> found;
    while (!ini.empty()) {
        const auto end = ini.find('\n');
        const std::string_view line = trimmed(ini.substr(0, end));
        // The last line may lack a newline; the rest then becomes empty and ends the loop.
        ini = end == std::string_view::npos ? std::string_view{} : ini.substr(end + 1);
        if (line.empty() || line.front() == '#' || line.front() == ';') continue;
        if (line.front() == '[') {
            in_settings = line == "[Settings]";
            continue;
        }
        const auto eq = line.find('=');
        if (!in_settings || eq == std::string_view::npos) continue;
        if (trimmed(line.substr(0, eq)) != "gtk-enable-animations") continue;
        // As in a key file, the last one counts.
        found = keyfile_boolean(trimmed(line.substr(eq + 1)));
    }
    // A later value that is no boolean also replaces an earlier one: "1" followed by "maybe" gives
    // nullopt.
    return found;
}

bool desktop_reduces_motion(GsettingsQuery query) {
    const std::string printed = query.output.valid() ? query.output.get() : std::string();
    // An empty optional does not equal false, so a failed query falls through to the files.
    if (gsettings_boolean(printed) == false) return true;
    const std::filesystem::path config = config_home();
    if (config.empty()) return false;
    for (const char* gtk : {"gtk-3.0", "gtk-4.0"}) {
        // The first file with a usable value decides, so gtk-4.0 counts only when gtk-3.0 gives
        // none.
        if (auto enabled = gtk_settings_file(config / gtk / "settings.ini")) return !*enabled;
    }
    return false;
}

}  // namespace kivoro::shell
