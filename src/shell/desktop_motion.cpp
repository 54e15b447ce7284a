#include "shell/desktop_motion.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

extern char** environ;

namespace kivoro::shell {

namespace {

constexpr std::string_view kSpace = " \t\r\n";
// `gsettings` answers in a few milliseconds; a stuck one must not hold up the start.
constexpr auto kGsettingsWait = std::chrono::milliseconds(500);
constexpr std::size_t kMaxIniBytes = 64 * 1024;

std::string_view trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(kSpace) - first + 1);
}

std::optional<bool> keyfile_boolean(std::string_view value) {
    if (value == "true" || value == "1") return true;
    if (value == "false" || value == "0") return false;
    return std::nullopt;
}

// What the query printed; empty when it failed or took too long.
std::string finish_gsettings_query(GsettingsQuery query) {
    if (query.pid < 0) return {};
    std::string text;
    bool ended = false;
    const auto deadline = std::chrono::steady_clock::now() + kGsettingsWait;
    std::array<char, 256> buffer{};
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd fd{query.out, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&fd, 1, static_cast<int>(left.count())) <= 0) break;
        const ssize_t n = ::read(query.out, buffer.data(), buffer.size());
        if (n <= 0) {
            ended = n == 0;
            break;
        }
        text.append(buffer.data(), static_cast<std::size_t>(n));
        if (text.size() > buffer.size()) break;  // no boolean is that long
    }
    if (!ended) ::kill(query.pid, SIGKILL);
    int status = 0;
    ::waitpid(query.pid, &status, 0);
    ::close(query.out);
    if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    return text;
}

std::filesystem::path config_home() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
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
    text.resize(static_cast<std::size_t>(file.gcount()));
    return gtk_ini_enable_animations(text);
}

}  // namespace

GsettingsQuery start_gsettings_query() {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::array<char*, 5> argv{const_cast<char*>("gsettings"), const_cast<char*>("get"),
                              const_cast<char*>("org.gnome.desktop.interface"),
                              const_cast<char*>("enable-animations"), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, "gsettings", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        return {};
    }
    return {pid, out[0]};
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
    return found;
}

bool desktop_reduces_motion(GsettingsQuery query) {
    if (gsettings_boolean(finish_gsettings_query(query)) == false) return true;
    const std::filesystem::path config = config_home();
    if (config.empty()) return false;
    for (const char* gtk : {"gtk-3.0", "gtk-4.0"}) {
        if (auto enabled = gtk_settings_file(config / gtk / "settings.ini")) return !*enabled;
    }
    return false;
}

}  // namespace kivoro::shell
