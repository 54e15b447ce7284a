#pragma once

// Files the kernel makes up rather than keeps: /proc, /sys, /dev and the other pseudo file
// systems. Their bytes are the running system's (a process's environment or memory map, device
// state), never a document a person hands over.

#include <cstdint>
#include <filesystem>
#include <optional>

namespace kivoro {

// The type of the file system the open descriptor lives on (statfs f_type); nothing when the
// system cannot say.
std::optional<std::uint32_t> file_system_type(int fd);

// True for a file on a pseudo file system, judged by its type, or by where it really is
// (`real_path`, links resolved): below /proc, /sys or /dev, or on a tmpfs below /run.
bool is_kernel_file(std::uint32_t fs_type, const std::filesystem::path& real_path);

}  // namespace kivoro
