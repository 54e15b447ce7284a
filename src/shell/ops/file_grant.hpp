#pragma once

// A file the person handed the page, by a drop or in an open dialog: told and read under the
// file actions' rule (read_handed_file), with the refusal texts the page tells the person by.

#include <cstddef>
#include <cstdint>
#include <string>

#include "lib/computer/handed_files.hpp"
#include "records/result.hpp"

namespace kivoro::shell {

// "forbidden path: …", "not a regular file: …", "file too large: …", "failed to read file: …".
std::string grant_refusal_text(HandedFileError error, const std::string& path);

// The file's size, told from a checked open; the read checks its own open again.
Result<std::uint64_t, HandedFileError> granted_file_size(const std::string& path,
                                                         std::size_t max_bytes);

// The file's bytes.
Result<std::string, HandedFileError> read_granted_file(const std::string& path,
                                                       std::size_t max_bytes);

}  // namespace kivoro::shell
