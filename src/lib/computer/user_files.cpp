#include "lib/computer/user_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <system_error>

#include "lib/computer/command_runner.hpp"
#include "lib/computer/user_paths.hpp"
#include "records/clock.hpp"

namespace kivoro {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kHomeNotFound = "home directory tidak ditemukan";

Status<std::string> write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(system_error_text(errno));
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

struct OpenFile {
    int fd = -1;
    ~OpenFile() {
        if (fd >= 0) ::close(fd);
    }
};

std::string note_file_name() {
    const auto seconds = std::chrono::floor<std::chrono::seconds>(clock_now().time_since_epoch());
    const std::time_t t = static_cast<std::time_t>(seconds.count());
    std::tm tm{};
    ::gmtime_r(&t, &tm);
    char stamp[32];
    const std::size_t n = std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    return "kivoro-note-" + std::string(stamp, n) + ".txt";
}

fs::path notes_folder(const fs::path& home) {
    std::error_code ec;
    for (const char* place : {"Desktop", "Documents"}) {
        if (fs::exists(home / place, ec)) return home / place / "Kivoro Notes";
    }
    return home / "Kivoro Notes";
}

}  // namespace

std::optional<fs::path> resolve_write_target(const fs::path& path, const fs::path& home) {
    if (!is_allowed_user_path(path, home)) return std::nullopt;
    std::error_code ec;
    const auto status = fs::symlink_status(path, ec);
    if (!ec && fs::is_symlink(status)) {
        // A link inside the home folder may point anywhere; only a target inside it is written.
        const fs::path target = fs::canonical(path, ec);
        if (ec) return std::nullopt;
        const fs::path base = fs::canonical(home, ec);
        if (ec || !path_is_within(target, base)) return std::nullopt;
        return target;
    }
    return path;
}

Status<std::string> create_parent_folders(const fs::path& file) {
    const fs::path parent = file.parent_path();
    if (parent.empty()) return {};
    std::error_code ec;
    fs::create_directories(parent, ec);
    if (ec) return fail(system_error_text(ec.value()));
    return {};
}

Status<std::string> write_whole_file(const fs::path& file, std::string_view text) {
    OpenFile out{::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666)};
    if (out.fd < 0) return fail(system_error_text(errno));
    return write_all(out.fd, text);
}

Status<std::string> append_to_file(const fs::path& file, std::string_view text) {
    OpenFile out{::open(file.c_str(), O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666)};
    if (out.fd < 0) return fail(system_error_text(errno));
    struct stat info {};
    if (::fstat(out.fd, &info) != 0) return fail(system_error_text(errno));
    if (info.st_size > 0) {
        char last = 0;
        const ssize_t n = ::pread(out.fd, &last, 1, info.st_size - 1);
        if (n < 0) return fail(system_error_text(errno));
        if (n == 1 && last != '\n') {
            auto done = write_all(out.fd, "\n");
            if (!done.ok()) return done;
        }
    }
    return write_all(out.fd, text);
}

Result<fs::path> write_note_file(std::string_view text) {
    const auto home_text = user_home_dir();
    if (!home_text) return fail(std::string(kHomeNotFound));
    const fs::path home{*home_text};
    // An empty or relative home folder would put the note below the current folder.
    if (home.empty() || !home.is_absolute()) return fail(std::string(kHomeNotFound));
    const fs::path folder = notes_folder(home);
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return fail(system_error_text(ec.value()));
    const fs::path file = folder / note_file_name();
    auto written = write_whole_file(file, text);
    if (!written.ok()) return fail(written.error());
    return file;
}

}  // namespace kivoro
