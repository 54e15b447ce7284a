#pragma once

// Desktop entries (freedesktop .desktop files) of installed applications, found by id in the
// XDG data folders, read at call time.

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kivoro {

struct DesktopEntry {
    std::string id;  // the file name without ".desktop"
    std::filesystem::path file;
};

// Letters, digits, ".", "_" and "-", not starting with "." or "-".
bool is_safe_desktop_id(std::string_view id);

// Ids a typed application name may stand for: as typed, lower case, lower case with "-" for
// spaces; only safe ids.
std::vector<std::string> desktop_ids_for_name(std::string_view name);

// The first id, in order, with a desktop entry in $XDG_DATA_HOME (else ~/.local/share) or
// $XDG_DATA_DIRS (else /usr/local/share:/usr/share), below "applications".
std::optional<DesktopEntry> find_desktop_entry(std::span<const std::string> ids);

}  // namespace kivoro
