/*
 * Turns a typed application name into candidate ids and looks for their .desktop files. The ids
 * from desktop_ids_for_name go to find_desktop_entry, which tries each against the folders
 * data_folders reads from the environment on that call. Id order outranks folder order: the first
 * id is looked for in every folder before the second is tried.
 */
#include "lib/computer/desktop_entries.hpp"

#include <cstdlib>
#include <system_error>

#include "lib/computer/user_paths.hpp"

namespace kivoro {

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> data_folders() {
    std::vector<fs::path> folders;
    const char* data_home = std::getenv("XDG_DATA_HOME");
    // An empty or relative value is not absolute, so it falls back to the home folder just as an
    // unset one does.
    if (data_home && fs::path(data_home).is_absolute()) {
        folders.emplace_back(data_home);
    } else if (auto home = user_home_dir(); home && fs::path(*home).is_absolute()) {
        folders.push_back(fs::path(*home) / ".local" / "share");
    }
    const char* dirs_env = std::getenv("XDG_DATA_DIRS");
    std::string_view dirs = dirs_env && *dirs_env ? dirs_env : "/usr/local/share:/usr/share";
    while (!dirs.empty()) {
        const auto colon = dirs.find(':');
        const fs::path dir{std::string(dirs.substr(0, colon))};
        // Empty pieces fail this test too: "/a::/b" gives /a and /b.
        if (dir.is_absolute()) folders.push_back(dir);
        if (colon == std::string_view::npos) break;
        dirs.remove_prefix(colon + 1);
    }
    return folders;
}

char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool is_safe_desktop_id(std::string_view id) {
    // Ids become file names, so "/" is refused below and an id cannot lead out of the applications
    // folder.
    if (id.empty() || id.front() == '.' || id.front() == '-') return false;
    for (char c : id) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

std::vector<std::string> desktop_ids_for_name(std::string_view name) {
    std::string lower;
    std::string dashed;
    for (char c : name) {
        lower.push_back(ascii_lower(c));
        dashed.push_back(c == ' ' ? '-' : ascii_lower(c));
    }
    std::vector<std::string> ids;
    // "Text Editor" yields only "text-editor", since spaces are unsafe; "Firefox" yields "Firefox"
    // and "firefox", the dashed form being a duplicate.
    for (std::string id : {std::string(name), lower, dashed}) {
        if (!is_safe_desktop_id(id)) continue;
        bool seen = false;
        for (const std::string& have : ids) seen = seen || have == id;
        if (!seen) ids.push_back(std::move(id));
    }
    return ids;
}

std::optional<DesktopEntry> find_desktop_entry(std::span<const std::string> ids) {
    const std::vector<fs::path> folders = data_folders();
    for (const std::string& id : ids) {
        if (!is_safe_desktop_id(id)) continue;
        for (const fs::path& folder : folders) {
            const fs::path file = folder / "applications" / (id + ".desktop");
            std::error_code ec;
            // With the error code, a missing or unreadable folder counts as no entry instead of
            // throwing.
            if (fs::is_regular_file(file, ec)) return DesktopEntry{id, file};
        }
    }
    return std::nullopt;
}

}  // namespace kivoro
