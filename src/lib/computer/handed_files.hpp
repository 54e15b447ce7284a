#pragma once

// Files the person hands the app by path (a drop on the window, a file chosen in the open
// dialog) are read under the file actions' rule: nothing in a protected place
// (is_protected_path: the hidden places below home, the app's own data), nothing the kernel
// makes up (is_kernel_file: /proc, /sys, /dev), only a regular file with a single hard link,
// within a size bound.
//
// The path is looked up once: a link the person chose is followed, and every check is made on
// the file that was opened, by its real path and its descriptor, so that a path swapped for
// another file meanwhile never hands out that other file.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "records/result.hpp"

namespace kivoro {

enum class HandedFileError {
    protected_place,  // a hidden place below home or the app's own data
    system_file,      // a file the kernel makes up: /proc, /sys, /dev and the like
    linked,           // more than one hard link: the same bytes live elsewhere too
    not_a_file,       // a folder, FIFO, socket or device
    too_large,        // above the bound
    unreadable,       // missing, not allowed, or a read failed
};

// The file's size, from a checked descriptor that is never read. `home` must be absolute.
Result<std::uint64_t, HandedFileError> handed_file_size(const std::filesystem::path& file,
                                                        const std::filesystem::path& home,
                                                        std::size_t max_bytes);

// The file's bytes, read from the descriptor that was checked.
Result<std::string, HandedFileError> read_handed_file(const std::filesystem::path& file,
                                                      const std::filesystem::path& home,
                                                      std::size_t max_bytes);

}  // namespace kivoro
