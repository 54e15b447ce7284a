#pragma once

// Which file in the data directory becomes the one database, copying in an earlier file when
// the current one is missing.

#include <filesystem>
#include <functional>

namespace kivoro {

// Copies the file `from` to `to`; false when the copy failed (then `to` is left as it was).
using DatabaseCopy =
    std::function<bool(const std::filesystem::path& from, const std::filesystem::path& to)>;

// Copies through a temporary file in the target's directory that is renamed into place, so a
// failed copy never leaves a partial target. The temporary file is removed on failure.
bool copy_database_file(const std::filesystem::path& from, const std::filesystem::path& to);

// The path to open: "poddo.sqlite3" in data_dir, after copying in "bexo.sqlite3" from data_dir
// or from the sibling "com.bexo.desktop" when it is missing; the earlier file of data_dir
// itself when that copy failed.
std::filesystem::path choose_database_file(const std::filesystem::path& data_dir);
std::filesystem::path choose_database_file(const std::filesystem::path& data_dir,
                                           const DatabaseCopy& copy);

}  // namespace kivoro
