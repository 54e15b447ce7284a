#pragma once

// Unpacking a verified update archive (.tar.gz) into a staging folder. Only plain files and
// folders at relative paths are taken; an absolute path, a ".." part, a link, a device or an
// archive beyond the limits fails the whole unpack, and the staging folder is removed again.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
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

// Unpacks `archive` into `staging`, which must not exist yet (its parent must). Returns the
// relative paths of the files written, in archive order. Once `cancel` is set the unpack
// fails at the next block it would write.
Result<std::vector<std::filesystem::path>, std::string> unpack_update_archive(
    std::string_view archive, const std::filesystem::path& staging, const UnpackLimits& limits = {},
    const std::atomic<bool>* cancel = nullptr);

}  // namespace kivoro
