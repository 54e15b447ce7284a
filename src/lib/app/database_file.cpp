#include "lib/app/database_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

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

// Files SQLite keeps beside a database. The write-ahead log and a rollback journal hold pages
// the main file lacks (or must undo), so they travel with a copy; the log's index is rebuilt.
constexpr const char* kCarriedCompanions[] = {"-wal", "-journal"};
constexpr const char* kAllCompanions[] = {"-wal", "-shm", "-journal"};

fs::path with_suffix(const fs::path& path, const char* suffix) {
    return fs::path(path.string() + suffix);
}

// A finished temporary copy and the name it takes.
struct Placement {
    std::string temp;
    fs::path target;
};

void remove_temps(const std::vector<Placement>& placements) {
    for (const Placement& p : placements) ::unlink(p.temp.c_str());
}

// Copies `from` into a new synced temporary file beside `to` and gives its path. A missing
// source that is not `required` gives an empty path; any other failure gives nothing and
// leaves no temporary file.
std::optional<std::string> copy_to_temp(const fs::path& from, const fs::path& to, bool required) {
    FileDescriptor in{::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
    if (in.fd < 0) {
        if (!required && errno == ENOENT) return std::string();
        return std::nullopt;
    }
    struct stat source {};
    if (::fstat(in.fd, &source) != 0 || !S_ISREG(source.st_mode)) return std::nullopt;

    std::string temp = (to.parent_path() / (to.filename().string() + ".copy-XXXXXX")).string();
    FileDescriptor out{::mkostemp(temp.data(), O_CLOEXEC)};
    if (out.fd < 0) return std::nullopt;

    bool copied = ::fchmod(out.fd, source.st_mode & 0777) == 0 && copy_contents(in.fd, out.fd) &&
                  ::fsync(out.fd) == 0;
    copied = out.close() && copied;
    if (!copied) {
        ::unlink(temp.c_str());
        return std::nullopt;
    }
    return temp;
}

}  // namespace

bool copy_database_file(const fs::path& from, const fs::path& to) {
    std::vector<Placement> placements;
    auto main = copy_to_temp(from, to, true);
    if (!main) return false;
    placements.push_back({std::move(*main), to});
    for (const char* suffix : kCarriedCompanions) {
        auto companion = copy_to_temp(with_suffix(from, suffix), with_suffix(to, suffix), false);
        if (!companion) {
            remove_temps(placements);
            return false;
        }
        if (!companion->empty())
            placements.push_back({std::move(*companion), with_suffix(to, suffix)});
    }

    // Companions left by an earlier file of the target's name would be read as this copy's.
    for (const char* suffix : kAllCompanions) ::unlink(with_suffix(to, suffix).c_str());
    // The main file goes last: until it is in place the companions are inert.
    for (std::size_t i = placements.size(); i-- > 0;) {
        if (::rename(placements[i].temp.c_str(), placements[i].target.c_str()) != 0) {
            for (std::size_t placed = i + 1; placed < placements.size(); ++placed) {
                ::unlink(placements[placed].target.c_str());
            }
            placements.resize(i + 1);
            remove_temps(placements);
            return false;
        }
    }
    return true;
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
