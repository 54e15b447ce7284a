#pragma once

// The places a file action never writes, even inside the home folder: the app's own folders and
// anything below home under a hidden component (shell start files, autostart and application
// entries, keys). Also the NUL test for paths and addresses.

#include <filesystem>
#include <string_view>
#include <vector>

namespace kivoro {

// The app's identifier; its data, config and cache folders are named after it.
inline constexpr std::string_view kAppIdentifier = "com.kivoro.desktop";

// True when the text holds a NUL character: the system would be given a shorter path or address
// than the one the reply names.
bool has_nul(std::string_view text);

// The app's own folders for this home folder: on Linux <data>/<id>, <config>/<id>, <cache>/<id>
// ($XDG_DATA_HOME, $XDG_CONFIG_HOME, $XDG_CACHE_HOME when absolute, else ~/.local/share,
// ~/.config, ~/.cache); on macOS Library/Application Support, Caches and Preferences.
std::vector<std::filesystem::path> app_own_folders(const std::filesystem::path& home);

// True when a write at `path` (absolute) is refused: it lies inside one of the app's own folders,
// or below the home folder under a component that starts with ".". Judged on the path as written
// and on its resolved form (a path that does not exist yet: its resolved parent and its name),
// and by file identity: when the path or any existing folder above it, up to the home folder, has
// the device and inode of one of the app's own folders or of an entry of the home folder whose
// name starts with ".", so that links, bind mounts and other spellings of the same folder on a
// case-insensitive file system are refused too.
bool is_protected_path(const std::filesystem::path& path, const std::filesystem::path& home);

}  // namespace kivoro
