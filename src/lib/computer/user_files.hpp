#pragma once

// Writes of the computer actions: files inside the home folder and quick-note files. Every file
// is opened without blocking and without following a link at its end, then checked through the
// open descriptor (a regular file with one link, still inside the home folder and outside the
// protected places) and written through that same descriptor.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "records/result.hpp"

namespace kivoro {

// Which safety rule refused a write: the home-folder rule (also for links, pipes, devices and
// files with a second link), or the protected places (hidden components, the app's own data).
enum class WriteRefusal { outside_home, protected_place };

// A write that did not happen: refused by a safety rule (the caller shows its own refusal
// text), or failed with the system's error text.
struct WriteFailure {
    std::optional<WriteRefusal> refusal;  // set for a refusal
    std::string text;                     // the system error text; empty for a refusal
};
using WriteStatus = Status<WriteFailure>;

// The rule a write at `path` breaks, if any: it reaches a protected place (is_protected_path,
// tested first) or leaves the home folder (is_allowed_user_path).
std::optional<WriteRefusal> write_refusal(const std::filesystem::path& path,
                                          const std::filesystem::path& home);

// Where a write of `path` may go, or the rule it breaks: it would leave the home folder (a final
// component that is a symbolic link must resolve inside the home folder too; its resolved target
// is then the file written) or reach a protected place.
Result<std::filesystem::path, WriteRefusal> resolve_write_target(const std::filesystem::path& path,
                                                                 const std::filesystem::path& home);

// Creates the file's missing parent folders (0777 before the process mask).
Status<std::string> create_parent_folders(const std::filesystem::path& file);

// Replaces the whole content (creating the file).
WriteStatus write_whole_file(const std::filesystem::path& file, std::string_view text,
                             const std::filesystem::path& home);

// Adds the text at the end of the file (creating it); a line feed goes first when the file is
// not empty and does not end with one.
WriteStatus append_to_file(const std::filesystem::path& file, std::string_view text,
                           const std::filesystem::path& home);

// Writes "kivoro-note-<UTC %Y%m%d-%H%M%S>.txt" into "Kivoro Notes" on the Desktop, else in
// Documents, else in the home folder; returns its path. A notes folder that a link puts outside
// the home folder (or into a protected place) is refused before anything is created. Errors:
// "home directory tidak ditemukan" or the system error text.
Result<std::filesystem::path, WriteFailure> write_note_file(std::string_view text);

}  // namespace kivoro
