#pragma once

// Files the person hands the app by path (a drop on the window) are read under the file
// actions' rule: nothing in a protected place (is_protected_path: the hidden places below home,
// the app's own data), only a regular file with a single hard link, within a size bound.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "records/result.hpp"

namespace kivoro {

enum class HandedFileError {
    protected_place,  // a hidden place below home or the app's own data
    linked,           // more than one hard link: the same bytes live elsewhere too
    not_a_file,       // a folder, FIFO, socket or device
    too_large,        // above the bound
    unreadable,       // missing, not allowed, or a read failed
};

// The file's size, without opening it. `home` must be absolute.
Result<std::uint64_t, HandedFileError> handed_file_size(const std::filesystem::path& file,
                                                        const std::filesystem::path& home,
                                                        std::size_t max_bytes);

// The file's bytes, the open file checked again.
Result<std::string, HandedFileError> read_handed_file(const std::filesystem::path& file,
                                                      const std::filesystem::path& home,
                                                      std::size_t max_bytes);

}  // namespace kivoro
