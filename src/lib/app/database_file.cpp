#include "lib/app/database_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace kivoro {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCurrentFile = "poddo.sqlite3";
constexpr const char* kEarlierFile = "bexo.sqlite3";
constexpr const char* kEarlierDataDir = "com.bexo.desktop";

// A file exists when its metadata can be read through any links.
bool file_exists(const fs::path& path) {
    std::error_code ec;
    fs::file_status status = fs::status(path, ec);
    return !ec && fs::exists(status);
}

bool write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool copy_contents(int in, int out) {
    char buffer[64 * 1024];
    while (true) {
        ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (!write_all(out, buffer, static_cast<std::size_t>(n))) return false;
    }
}

struct FileDescriptor {
    int fd = -1;
    ~FileDescriptor() {
        if (fd >= 0) ::close(fd);
    }
    // Closes now and reports whether the close succeeded.
    bool close() {
        int result = ::close(fd);
        fd = -1;
        return result == 0;
    }
};

}  // namespace

bool copy_database_file(const fs::path& from, const fs::path& to) {
    FileDescriptor in{::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
    if (in.fd < 0) return false;
    struct stat source {};
    if (::fstat(in.fd, &source) != 0 || !S_ISREG(source.st_mode)) return false;

    std::string temp = (to.parent_path() / (to.filename().string() + ".copy-XXXXXX")).string();
    FileDescriptor out{::mkstemp(temp.data())};
    if (out.fd < 0) return false;

    bool copied = ::fchmod(out.fd, source.st_mode & 0777) == 0 && copy_contents(in.fd, out.fd) &&
                  ::fsync(out.fd) == 0;
    copied = out.close() && copied;
    if (copied) copied = ::rename(temp.c_str(), to.c_str()) == 0;
    if (!copied) ::unlink(temp.c_str());
    return copied;
}

fs::path choose_database_file(const fs::path& data_dir) {
    return choose_database_file(data_dir, copy_database_file);
}

fs::path choose_database_file(const fs::path& data_dir, const DatabaseCopy& copy) {
    const fs::path current = data_dir / kCurrentFile;
    const fs::path earlier = data_dir / kEarlierFile;

    if (!file_exists(current)) {
        if (file_exists(earlier)) {
            copy(earlier, current);
        } else {
            fs::path dir = data_dir;
            if (!dir.has_filename() && dir.has_relative_path()) dir = dir.parent_path();
            fs::path parent = dir.parent_path();
            if (!parent.empty() && parent != dir) {
                fs::path sibling = parent / kEarlierDataDir / kEarlierFile;
                if (file_exists(sibling)) copy(sibling, current);
            }
        }
    }

    if (file_exists(current)) return current;
    if (file_exists(earlier)) return earlier;
    return current;
}

}  // namespace kivoro
