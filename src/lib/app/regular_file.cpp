/*
 * Reads a file into memory under a size bound, checking its kind before and after opening it. The
 * second check looks at the descriptor that is then read, so its answer holds for the bytes
 * returned.
 */
#include "lib/app/regular_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace kivoro {

namespace {

// Closes the descriptor at scope end.
struct FileDescriptor {
    // Not to be copied: each copy would close the same descriptor.
    int fd = -1;
    ~FileDescriptor() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

Result<std::string, FileReadError> read_regular_file(const std::filesystem::path& file,
                                                     std::size_t max_bytes, LinkRule links) {
    const auto linked = [links](const struct stat& info) {
        return links == LinkRule::single && info.st_nlink > 1;
    };
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) return fail(FileReadError::unreadable);
    if (!S_ISREG(info.st_mode)) return fail(FileReadError::not_a_file);
    if (linked(info)) return fail(FileReadError::linked);
    // O_NONBLOCK keeps the open from waiting if a FIFO has taken the path since the first check;
    // O_NOCTTY keeps a terminal from becoming the controlling one.
    FileDescriptor in{::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    if (in.fd < 0) return fail(FileReadError::unreadable);
    if (::fstat(in.fd, &info) != 0) return fail(FileReadError::unreadable);
    if (!S_ISREG(info.st_mode)) return fail(FileReadError::not_a_file);
    if (linked(info)) return fail(FileReadError::linked);
    if (info.st_size < 0 || static_cast<std::uintmax_t>(info.st_size) > max_bytes) {
        return fail(FileReadError::too_large);
    }
    return read_to_end(in.fd, max_bytes, static_cast<std::size_t>(info.st_size));
}

Result<std::string, FileReadError> read_to_end(int fd, std::size_t max_bytes,
                                               std::size_t expected) {
    std::string bytes;
    // `expected` only sizes the buffer, and never beyond the bound; the loop reads until end of
    // file.
    bytes.reserve(std::min(expected, max_bytes));
    char chunk[64 * 1024];
    while (true) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(FileReadError::unreadable);
        if (n == 0) break;
        // Checked before appending, so the result never exceeds the bound; exactly `max_bytes`
        // bytes are still accepted.
        if (bytes.size() + static_cast<std::size_t>(n) > max_bytes) {
            return fail(FileReadError::too_large);
        }
        bytes.append(chunk, static_cast<std::size_t>(n));
    }
    return bytes;
}

}  // namespace kivoro
