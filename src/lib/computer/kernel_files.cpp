#include "lib/computer/kernel_files.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "lib/computer/user_paths.hpp"

#ifdef __linux__
#include <linux/magic.h>
#include <sys/vfs.h>
#endif

namespace kivoro {

namespace {

#ifdef __linux__
// The pseudo file systems by their statfs type.
constexpr auto kPseudoFileSystems = std::to_array<std::uint32_t>({
    PROC_SUPER_MAGIC,
    SYSFS_MAGIC,
    DEVPTS_SUPER_MAGIC,
    DEBUGFS_MAGIC,
    TRACEFS_MAGIC,
    SECURITYFS_MAGIC,
    SELINUX_MAGIC,
    CGROUP_SUPER_MAGIC,
    CGROUP2_SUPER_MAGIC,
    BPF_FS_MAGIC,
    EFIVARFS_MAGIC,
    PSTOREFS_MAGIC,
    NSFS_MAGIC,
    BINFMTFS_MAGIC,
});
constexpr std::optional<std::uint32_t> kTmpfs = TMPFS_MAGIC;
#else
// Elsewhere the places alone tell.
constexpr std::array<std::uint32_t, 0> kPseudoFileSystems{};
constexpr std::optional<std::uint32_t> kTmpfs = std::nullopt;
#endif

// Where the kernel's files are mounted; `only_on` limits a place to one file system type (a
// drive mounted below /run/media is a person's).
struct KernelPlace {
    std::string_view folder;
    std::optional<std::uint32_t> only_on;
};

constexpr KernelPlace kKernelPlaces[] = {
    {"/proc", std::nullopt},
    {"/sys", std::nullopt},
    {"/dev", std::nullopt},
    {"/run", kTmpfs},
};

}  // namespace

std::optional<std::uint32_t> file_system_type(int fd) {
#ifdef __linux__
    struct statfs info {};
    if (::fstatfs(fd, &info) != 0) return std::nullopt;
    return static_cast<std::uint32_t>(info.f_type);
#else
    (void)fd;
    return 0;  // unknown: judged by the places
#endif
}

bool is_kernel_file(std::uint32_t fs_type, const std::filesystem::path& real_path) {
    if (std::ranges::find(kPseudoFileSystems, fs_type) != kPseudoFileSystems.end()) return true;
    return std::ranges::any_of(kKernelPlaces, [&](const KernelPlace& place) {
        return (!place.only_on || *place.only_on == fs_type) &&
               path_is_within(real_path, std::filesystem::path(place.folder));
    });
}

}  // namespace kivoro
