/*
 * Finds the home folder from the environment, expands typed paths against it and decides whether a
 * path stays inside it. The decision resolves both sides on disk first, because the component
 * comparison knows nothing of links or "..".
 */
#include "lib/computer/user_paths.hpp"

#include <cstdlib>
#include <system_error>

#include "lib/computer/phrase_text.hpp"
#include "records/text.hpp"

namespace kivoro {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> unicode_env(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !is_valid_utf8(value)) return std::nullopt;
    return std::string(value);
}

std::optional<fs::path> resolved(const fs::path& path) {
    std::error_code ec;
    fs::path out = fs::canonical(path, ec);
    if (ec) return std::nullopt;
    return out;
}

}  // namespace

std::optional<std::string> user_home_dir() {
    if (auto home = unicode_env("HOME")) return home;
    return unicode_env("USERPROFILE");
}

fs::path expand_user_path(std::string_view typed, const fs::path& home) {
    const std::string text = trim_white_then_quotes(typed);
    // Both characters are cut: joining home with "/x" would drop home and give "/x".
    if (text.starts_with("~/")) return home / text.substr(2);
    if (text.starts_with("/")) return fs::path(text);
    if (text.starts_with("./") || text.starts_with("../")) {
        std::error_code ec;
        fs::path here = fs::current_path(ec);
        return (ec ? home : here) / text;
    }
    return home / text;
}

bool path_is_within(const fs::path& path, const fs::path& base) {
    auto p = path.begin();
    for (auto b = base.begin(); b != base.end(); ++b, ++p) {
        // A trailing separator gives an empty last component; it asks for nothing more.
        if (b->empty() && std::next(b) == base.end()) return true;
        // Whole components are compared, so "/home/anand" is not inside "/home/ana".
        if (p == path.end() || *p != *b) return false;
    }
    return true;
}

bool is_allowed_user_path(const fs::path& path, const fs::path& home) {
    // An empty or relative home folder would make every path, or paths below the current
    // folder, count as inside it.
    if (home.empty() || !home.is_absolute()) return false;
    // Home may itself be reached through a link; unresolved, it would not match the resolved
    // paths.
    const fs::path base = resolved(home).value_or(home);
    if (auto full = resolved(path)) return path_is_within(*full, base);
    // Reached when the path cannot be resolved, as for a new file. Only one level up is tried: a
    // missing parent folder means refusal.
    const fs::path parent = path.parent_path();
    if (parent.empty() || parent == path) return false;
    if (auto full = resolved(parent)) return path_is_within(*full, base);
    return false;
}

}  // namespace kivoro
