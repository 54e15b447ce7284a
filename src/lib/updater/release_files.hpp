#pragma once

// What a release folder owns. A release carries the list of its own entries (kReleaseList: one
// relative path a line, folders with a trailing "/", the list itself included); a folder of the
// older layout, unpacked before releases carried a list, owns only the names such a release
// had. Everything else in the folder is the person's: an update never replaces, moves or
// removes it.

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "records/result.hpp"

namespace kivoro {

inline constexpr char kReleaseList[] = "release-files";
// The one folder a release archive holds, and the program inside it.
inline constexpr char kReleaseFolder[] = "kivoro";

struct ReleaseList {
    std::set<std::string> files;
    std::set<std::string> folders;
};

// Refuses an empty list, a path that is absolute, has an empty, "." or ".." part, a control
// character, or a name listed twice.
Result<ReleaseList, std::string> parse_release_list(std::string_view text);

// Whether `relative` (a file or a folder) is one of the entries a list or a rule owns.
using OwnedEntry = std::function<bool(const std::string& relative, bool folder)>;

OwnedEntry owned_by(ReleaseList list);
// The names of a release of the layout before lists.
bool owned_by_older_release(const std::string& relative, bool folder);

// The list `folder` carries (nothing when it has none), or why it cannot be read.
Result<std::optional<ReleaseList>, std::string> read_release_list(
    const std::filesystem::path& folder);

// The rule for what `folder` owns: its list, or the older layout's names when it has none.
Result<OwnedEntry, std::string> ownership_of(const std::filesystem::path& folder);

// The first entry below `folder` that `owned` does not own, in name order with a folder before
// what it holds; a link or a special file is never owned. Nothing when all of it is owned.
Result<std::optional<std::string>, std::string> first_foreign_entry(
    const std::filesystem::path& folder, const OwnedEntry& owned);

// Removes the owned files below `folder`, then the owned folders left empty, then `folder`
// itself when it is empty. Returns the first entry kept (nothing when all is gone).
std::optional<std::string> remove_owned_entries(const std::filesystem::path& folder,
                                                const OwnedEntry& owned);

// The program is a regular, executable file built for this machine (its ELF class, byte order
// and machine).
Status<std::string> check_release_program(const std::filesystem::path& program);

}  // namespace kivoro
