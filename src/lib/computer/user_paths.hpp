#pragma once

// The user's home folder and the paths the actions may touch: typed paths expanded against the
// home folder, and the rule that keeps them inside it.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kivoro {

// HOME when set and valid UTF-8, else USERPROFILE under the same condition; read on every call.
std::optional<std::string> user_home_dir();

// "~/x" and plain names below the home folder, absolute paths as they are, "./x" and "../x"
// below the current folder (the home folder when that cannot be read). Surrounding white space,
// double quotes and single quotes are dropped first.
std::filesystem::path expand_user_path(std::string_view typed, const std::filesystem::path& home);

// True when the path, resolved (symbolic links, "." and ".."), lies inside the resolved home
// folder; a path that does not exist yet is judged by its parent folder. An empty or relative
// home folder allows nothing.
bool is_allowed_user_path(const std::filesystem::path& path, const std::filesystem::path& home);

// True when `path` equals `base` or lies below it, compared component by component.
bool path_is_within(const std::filesystem::path& path, const std::filesystem::path& base);

}  // namespace kivoro
