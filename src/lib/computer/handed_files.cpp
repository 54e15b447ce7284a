#include "lib/computer/handed_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "lib/app/regular_file.hpp"
#include "lib/computer/descriptor_path.hpp"
#include "lib/computer/kernel_files.hpp"
#include "lib/computer/protected_paths.hpp"

namespace kivoro {

namespace fs = std::filesystem;

namespace {

constexpr int kReadFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

// Closes the descriptor at scope end.
struct Descriptor {
    int fd = -1;
    explicit Descriptor(int from) : fd(from) {}
    Descriptor(Descriptor&& other) noexcept : fd(other.fd) { other.fd = -1; }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor& operator=(Descriptor&&) = delete;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// A handed file, opened and checked.
struct CheckedFile {
    Descriptor in;
    std::uint64_t size;
};

// The path looked up once, links followed. Where the system can, the lookup opens nothing (a
// device or FIFO is looked at, never opened), and the file is opened for reading through that
// descriptor, not by its path again.
#ifdef O_PATH
Descriptor look_up(const fs::path& file) {
    return Descriptor{::open(file.c_str(), O_PATH | O_CLOEXEC)};
}

Descriptor open_for_reading(const Descriptor& found) {
    return Descriptor{::open(("/proc/self/fd/" + std::to_string(found.fd)).c_str(), kReadFlags)};
}
#else
Descriptor look_up(const fs::path& file) {
    return Descriptor{::open(file.c_str(), kReadFlags)};
}

Descriptor open_for_reading(const Descriptor& found) {
    return Descriptor{::dup(found.fd)};
}
#endif

bool same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Every check, on what the descriptor is and where it really is.
Result<std::uint64_t, HandedFileError> check_descriptor(int fd, const struct stat& info,
                                                        const fs::path& home,
                                                        std::size_t max_bytes) {
    const auto real = descriptor_path(fd);
    const auto fs_type = file_system_type(fd);
    if (!real || !fs_type) return fail(HandedFileError::unreadable);
    if (is_kernel_file(*fs_type, *real)) return fail(HandedFileError::system_file);
    if (is_protected_path(*real, home)) return fail(HandedFileError::protected_place);
    if (!S_ISREG(info.st_mode)) return fail(HandedFileError::not_a_file);
    // No link left: the file was removed meanwhile.
    if (info.st_nlink == 0) return fail(HandedFileError::unreadable);
    if (info.st_nlink > 1) return fail(HandedFileError::linked);
    if (info.st_size < 0 || static_cast<std::uintmax_t>(info.st_size) > max_bytes) {
        return fail(HandedFileError::too_large);
    }
    return static_cast<std::uint64_t>(info.st_size);
}

Result<CheckedFile, HandedFileError> open_handed_file(const fs::path& file, const fs::path& home,
                                                      std::size_t max_bytes) {
    // The path as written too: a hidden name is refused even where it links elsewhere.
    if (is_protected_path(file, home)) return fail(HandedFileError::protected_place);
    Descriptor found = look_up(file);
    struct stat info {};
    if (found.fd < 0 || ::fstat(found.fd, &info) != 0) return fail(HandedFileError::unreadable);
    auto size = check_descriptor(found.fd, info, home, max_bytes);
    if (!size) return fail(size.error());
    Descriptor in = open_for_reading(found);
    struct stat opened {};
    if (in.fd < 0 || ::fstat(in.fd, &opened) != 0 || !same_file(info, opened)) {
        return fail(HandedFileError::unreadable);
    }
    return CheckedFile{std::move(in), size.value()};
}

}  // namespace

Result<std::uint64_t, HandedFileError> handed_file_size(const fs::path& file, const fs::path& home,
                                                        std::size_t max_bytes) {
    auto checked = open_handed_file(file, home, max_bytes);
    if (!checked) return fail(checked.error());
    return checked.value().size;
}

Result<std::string, HandedFileError> read_handed_file(const fs::path& file, const fs::path& home,
                                                      std::size_t max_bytes) {
    auto checked = open_handed_file(file, home, max_bytes);
    if (!checked) return fail(checked.error());
    auto bytes = read_to_end(checked.value().in.fd, max_bytes,
                             static_cast<std::size_t>(checked.value().size));
    if (bytes.ok()) return std::move(bytes).value();
    if (bytes.error() == FileReadError::too_large) return fail(HandedFileError::too_large);
    return fail(HandedFileError::unreadable);
}

}  // namespace kivoro
