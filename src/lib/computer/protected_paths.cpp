/*
 * Decides whether a file action must be refused at a path. The written and resolved forms are
 * first compared as text with the home folder and the app's own folders, which also covers folders
 * that do not exist yet. Then the folders above the path are compared by device and inode with the
 * guarded ones that do exist. The environment and the file system are read again on each call.
 */
#include "lib/computer/protected_paths.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <system_error>

#include "lib/computer/user_paths.hpp"

namespace kivoro {

namespace fs = std::filesystem;

namespace {

// The variable wins when it holds an absolute path; otherwise `below_home` is joined to the home
// folder.
struct BaseFolder {
    const char* variable;  // nullptr: none
    std::string_view below_home;
};

#ifdef __APPLE__
constexpr std::array<BaseFolder, 3> kBaseFolders = {{
    {nullptr, "Library/Application Support"},
    {nullptr, "Library/Caches"},
    {nullptr, "Library/Preferences"},
}};
#else
constexpr std::array<BaseFolder, 3> kBaseFolders = {{
    {"XDG_DATA_HOME", ".local/share"},
    {"XDG_CONFIG_HOME", ".config"},
    {"XDG_CACHE_HOME", ".cache"},
}};
#endif

// Normal form without a trailing separator.
fs::path plain(const fs::path& path) {
    fs::path out = path.lexically_normal();
    // Normalizing keeps a trailing separator as an empty last name, so "/home/a/docs/" would not
    // equal "/home/a/docs". The root has no relative part and stays as it is.
    if (out.has_relative_path() && out.filename().empty()) out = out.parent_path();
    return out;
}

std::optional<fs::path> canonical_or_none(const fs::path& path) {
    std::error_code ec;
    fs::path out = fs::canonical(path, ec);
    if (ec) return std::nullopt;
    return out;
}

// The path with its links resolved; for a path that does not exist yet, its parent resolved.
std::optional<fs::path> resolved_form(const fs::path& path) {
    // `canonical` fails unless the whole path exists. For a new file "/home/a/link/x.txt", where
    // the link leads to "/data", the parent step gives "/data/x.txt". If the parent is missing
    // too, only the written form is left to judge.
    if (auto full = canonical_or_none(path)) return full;
    const fs::path parent = path.parent_path();
    if (parent.empty() || parent == path) return std::nullopt;
    if (auto base = canonical_or_none(parent)) return *base / path.filename();
    return std::nullopt;
}

// The written form and, when it differs, the resolved one.
std::vector<fs::path> forms(const fs::path& path) {
    std::vector<fs::path> out{plain(path)};
    if (auto full = resolved_form(path); full && plain(*full) != out.front()) {
        out.push_back(plain(*full));
    }
    return out;
}

bool hidden_below(const fs::path& path, const fs::path& home) {
    if (!path_is_within(path, home)) return false;
    // Only components below home count, so a home folder that itself lies under a hidden folder
    // does not make everything hidden. Home itself gives ".", which is skipped;
    // "/home/a/.ssh/keys" is caught at ".ssh".
    for (const fs::path& part : path.lexically_relative(home)) {
        const std::string name = part.string();
        if (!name.empty() && name != "." && name.front() == '.') return true;
    }
    return false;
}

// What a folder or file is, whatever path reaches it: a link, a bind mount, another spelling on a
// case-insensitive file system.
struct FileIdentity {
    dev_t device;
    ino_t inode;
    bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> identity_of(const fs::path& path) {
    struct stat info {};
    // `stat` follows links, so a link has the identity of the folder it leads to. A missing file
    // has none.
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return FileIdentity{info.st_dev, info.st_ino};
}

// The app's own folders and the hidden entries of the home folder that exist now.
std::vector<FileIdentity> protected_identities(const fs::path& home) {
    std::vector<FileIdentity> out;
    for (const fs::path& folder : app_own_folders(home)) {
        if (auto id = identity_of(folder)) out.push_back(*id);
    }
    std::error_code ec;
    // The error code overloads end the loop instead of throwing when home cannot be read. The
    // iterator leaves out "." and "..", so the test for a leading dot needs no exception for them.
    for (fs::directory_iterator it(home, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.starts_with('.')) {
            if (auto id = identity_of(it->path())) out.push_back(*id);
        }
    }
    return out;
}

// True when the path or a folder above it, up to the home folder, is one of `guarded`.
bool reaches_identity(const fs::path& path, const std::vector<fs::path>& homes,
                      const std::vector<FileIdentity>& guarded) {
    for (fs::path at = path; !at.empty(); at = at.parent_path()) {
        // Checked before the identity test, so the walk ends at home without judging home or the
        // folders above it.
        if (std::find(homes.begin(), homes.end(), at) != homes.end()) return false;
        // A folder that does not exist yet is passed over and its parent is tried next, so a path
        // several missing levels deep is still judged by the folders that exist.
        if (auto id = identity_of(at)) {
            if (std::find(guarded.begin(), guarded.end(), *id) != guarded.end()) return true;
        }
        // The parent of the root is the root, so without this stop the loop would not end.
        if (!at.has_relative_path()) return false;
    }
    return false;
}

}  // namespace

bool has_nul(std::string_view text) {
    return text.find('\0') != std::string_view::npos;
}

std::vector<fs::path> app_own_folders(const fs::path& home) {
    std::vector<fs::path> folders;
    for (const BaseFolder& base : kBaseFolders) {
        const char* value = base.variable ? std::getenv(base.variable) : nullptr;
        // An unset, empty or relative value falls back to home. When home is not absolute either,
        // the row adds no folder.
        if (value != nullptr && fs::path(value).is_absolute()) {
            folders.push_back(fs::path(value) / kAppIdentifier);
        } else if (home.is_absolute()) {
            folders.push_back(home / base.below_home / kAppIdentifier);
        }
    }
    return folders;
}

bool is_protected_path(const fs::path& path, const fs::path& home) {
    const std::vector<fs::path> paths = forms(path);
    // Home is taken in both forms as well, so a path written through a linked home and one written
    // through its real location both match.
    std::vector<fs::path> homes = forms(home);
    std::vector<fs::path> own;
    for (const fs::path& folder : app_own_folders(home)) {
        for (fs::path& form : forms(folder)) own.push_back(std::move(form));
    }
    for (const fs::path& p : paths) {
        for (const fs::path& h : homes) {
            if (hidden_below(p, h)) return true;
        }
        for (const fs::path& folder : own) {
            if (path_is_within(p, folder)) return true;
        }
    }
    // Reached only when the text tests found nothing, so the scan of the home folder is spared for
    // paths already refused.
    const std::vector<FileIdentity> guarded = protected_identities(home);
    for (const fs::path& p : paths) {
        if (reaches_identity(p, homes, guarded)) return true;
    }
    return false;
}

}  // namespace kivoro
