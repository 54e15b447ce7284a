#pragma once

// Reads a whole regular file up to a size bound, without ever waiting on a FIFO or a device.

#include <cstddef>
#include <filesystem>
#include <string>

#include "records/result.hpp"

namespace kivoro {

enum class FileReadError {
    unreadable,  // missing, not allowed, or a read failed
    not_a_file,  // a folder, FIFO, socket or device
    too_large,   // above the bound, or grew while it was read
    linked,      // a second hard link, where only a file with one is read
};

enum class LinkRule { any, single };

// The file's bytes. The path is looked at before it is opened, so that no device is even
// opened, and the open descriptor is checked again in case the file was swapped in between.
// With LinkRule::single a file with more than one hard link is refused.
Result<std::string, FileReadError> read_regular_file(const std::filesystem::path& file,
                                                     std::size_t max_bytes,
                                                     LinkRule links = LinkRule::any);

// The rest of an open file's bytes, read to the end, not to a size seen before: a file that grew
// past the bound is refused (too_large). `expected` is the size seen, room made for it.
Result<std::string, FileReadError> read_to_end(int fd, std::size_t max_bytes,
                                               std::size_t expected = 0);

}  // namespace kivoro
