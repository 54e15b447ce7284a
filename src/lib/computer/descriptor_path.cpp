/*
 * Asks the system for the path behind an open descriptor, by fcntl where F_GETPATH exists and by
 * the /proc/self/fd link elsewhere.
 */
#include "lib/computer/descriptor_path.hpp"

#include <fcntl.h>

#include <climits>
#include <string>
#include <system_error>

namespace kivoro {

std::optional<std::filesystem::path> descriptor_path(int fd) {
#ifdef F_GETPATH
    char buffer[PATH_MAX];
    if (::fcntl(fd, F_GETPATH, buffer) == 0) return std::filesystem::path(buffer);
    return std::nullopt;
#else
    std::error_code ec;
    std::filesystem::path target =
        std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
    // A pipe or socket links to text like "pipe:[123]", no absolute path.
    if (ec || !target.is_absolute()) return std::nullopt;
    return target;
#endif
}

}  // namespace kivoro
