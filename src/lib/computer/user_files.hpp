#pragma once

// Writes of the computer actions: files inside the home folder and quick-note files.

#include <filesystem>
#include <optional>
#include <string_view>

#include "records/result.hpp"

namespace kivoro {

// Where a write of `path` may go: nothing when it would leave the home folder (the rule of
// is_allowed_user_path, and a final component that is a symbolic link must resolve inside the
// home folder too; its resolved target is then the file written).
std::optional<std::filesystem::path> resolve_write_target(const std::filesystem::path& path,
                                                          const std::filesystem::path& home);

// Creates the file's missing parent folders (0777 before the process mask).
Status<std::string> create_parent_folders(const std::filesystem::path& file);

// Replaces the whole content (creating the file). Never follows a symbolic link at the end.
Status<std::string> write_whole_file(const std::filesystem::path& file, std::string_view text);

// Adds the text at the end of the file (creating it); a line feed goes first when the file is
// not empty and does not end with one. Never follows a symbolic link at the end.
Status<std::string> append_to_file(const std::filesystem::path& file, std::string_view text);

// Writes "kivoro-note-<UTC %Y%m%d-%H%M%S>.txt" into "Kivoro Notes" on the Desktop, else in
// Documents, else in the home folder; returns its path. Errors: "home directory tidak ditemukan"
// or the system error text.
Result<std::filesystem::path> write_note_file(std::string_view text);

}  // namespace kivoro
