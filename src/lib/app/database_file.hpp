#pragma once

// Which file in the data directory becomes the one database, copying in an earlier file when
// the current one is missing.

#include <filesystem>
#include <functional>

namespace kivoro {

// Copies the file `from` to `to`; false when the copy failed (then `to` is left as it was).
using DatabaseCopy =
    std::function<bool(const std::filesystem::path& from, const std::filesystem::path& to)>;

// Copies through temporary files in the target's directory that are renamed into place, so a
// failed copy never leaves a partial target; the temporary files are removed on failure. The
// source's write-ahead log ("-wal") and rollback journal ("-journal") travel with it when
// present, since they hold pages the main file lacks; a log index or journal already lying
// beside the target (of no file, as the target is missing) is removed before the copy is
// placed. The main file is renamed last.
bool copy_database_file(const std::filesystem::path& from, const std::filesystem::path& to);

// The path to open: "poddo.sqlite3" in data_dir, after copying in "bexo.sqlite3" from data_dir
// or from the sibling "com.bexo.desktop" when it is missing; the earlier file of data_dir
// itself when that copy failed.
std::filesystem::path choose_database_file(const std::filesystem::path& data_dir);
std::filesystem::path choose_database_file(const std::filesystem::path& data_dir,
                                           const DatabaseCopy& copy);

}  // namespace kivoro
