// A kernel file is told by its file system's type, or by where it really is; a person's files on
// ordinary and temporary file systems, also below /run, are not kernel files.

#include <gtest/gtest.h>
#include <linux/magic.h>

#include <cstdint>

#include "lib/computer/kernel_files.hpp"

namespace kivoro {
namespace {

constexpr std::uint32_t kExt4 = EXT4_SUPER_MAGIC;

TEST(KernelFiles, ToldByTypeOrPlace) {
    struct Case {
        std::uint32_t fs_type;
        const char* real_path;
        bool kernel;
    };
    const Case cases[] = {
        // Mounted anywhere, a pseudo file system is the kernel's.
        {PROC_SUPER_MAGIC, "/home/kim/mnt/self/environ", true},
        {SYSFS_MAGIC, "/home/kim/mnt/power/state", true},
        {CGROUP2_SUPER_MAGIC, "/home/kim/mnt/cgroup.procs", true},
        {DEVPTS_SUPER_MAGIC, "/home/kim/mnt/0", true},
        // Below the kernel's places, whatever the type says.
        {kExt4, "/proc/1/environ", true},
        {kExt4, "/sys/kernel/notes", true},
        {TMPFS_MAGIC, "/dev/shm/cache", true},
        {kExt4, "/dev", true},
        // A tmpfs below /run is the system's; a drive mounted there is the person's.
        {TMPFS_MAGIC, "/run/user/1000/keyring/control", true},
        {kExt4, "/run/media/kim/usb/notes.txt", false},
        {TMPFS_MAGIC, "/tmp/notes.txt", false},
        // The places are whole folder names.
        {kExt4, "/process/notes.txt", false},
        {kExt4, "/home/kim/dev/notes.txt", false},
        {kExt4, "/home/kim/proc", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_kernel_file(c.fs_type, c.real_path), c.kernel) << c.real_path;
    }
}

}  // namespace
}  // namespace kivoro
