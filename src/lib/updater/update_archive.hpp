#pragma once

// Unpacking a verified update archive (.tar.gz) into a staging folder. Only plain files and
// folders at relative paths are taken; an absolute path, a ".." part, a link, a device or an
// archive beyond the limits fails the whole unpack before anything is written. The archive is
// read twice: once to list and approve what it holds, once to write it. A failed unpack
// removes what it wrote, and only that.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "records/result.hpp"

namespace kivoro {

inline constexpr char kUpdateCancelled[] = "the update was cancelled";

struct UnpackLimits {
    std::size_t max_entries = 10'000;
    std::uint64_t max_total_bytes = 512ull * 1024 * 1024;
};

struct ArchiveLayout {
    // Every entry lies in this one folder, whose contents the staging folder receives; empty:
    // the archive's entries as they are.
    std::string top_folder;
    // A file (relative to the top folder) that is read in the listing and written first.
    std::string first_file;
};

// What an archive holds, relative to its top folder; folders include every file's parents.
struct ArchiveListing {
    std::vector<std::filesystem::path> files;
    std::vector<std::filesystem::path> folders;
    std::string first_file;  // its bytes; empty when the archive has no such file
};

// Says whether a listed archive may be written.
using ArchiveApproval = std::function<Status<std::string>(const ArchiveListing&)>;

// Unpacks `archive` into `staging`, which must not exist yet (its parent must). Returns the
// relative paths of the files written, in archive order. Once `cancel` is set the unpack
// fails at the next block it would write.
Result<std::vector<std::filesystem::path>, std::string> unpack_update_archive(
    std::string_view archive, const std::filesystem::path& staging, const UnpackLimits& limits = {},
    const std::atomic<bool>* cancel = nullptr, const ArchiveLayout& layout = {},
    const ArchiveApproval& approve = {});

}  // namespace kivoro
