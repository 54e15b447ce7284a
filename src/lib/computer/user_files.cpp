#include "lib/computer/user_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "lib/computer/command_runner.hpp"
#include "lib/computer/descriptor_path.hpp"
#include "lib/computer/protected_paths.hpp"
#include "lib/computer/user_paths.hpp"
#include "records/clock.hpp"

namespace kivoro {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kHomeNotFound = "home directory tidak ditemukan";

Failure<WriteFailure> refused(WriteRefusal why = WriteRefusal::outside_home) {
    return fail(WriteFailure{why, {}});
}

Failure<WriteFailure> failed(int error) {
    return fail(WriteFailure{std::nullopt, system_error_text(error)});
}

Failure<WriteFailure> failed(std::string text) {
    return fail(WriteFailure{std::nullopt, std::move(text)});
}

WriteStatus write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return failed(errno);
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

class OpenFile {
  public:
    explicit OpenFile(int fd) : fd_(fd) {}
    ~OpenFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    OpenFile(OpenFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    OpenFile& operator=(OpenFile&&) = delete;
    int get() const { return fd_; }

  private:
    int fd_ = -1;
};

// Opens `file` for writing without blocking (a named pipe without a reader never holds the
// caller) and without following a link at its end, then checks what was opened.
Result<OpenFile, WriteFailure> open_checked(const fs::path& file, int access,
                                            const fs::path& home) {
    const int fd = ::open(file.c_str(),
                          access | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int error = errno;
        struct stat info {};
        if (error == ELOOP || (::lstat(file.c_str(), &info) == 0 && !S_ISREG(info.st_mode))) {
            return refused();
        }
        return failed(error);
    }
    OpenFile out{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0) return failed(errno);
    // A pipe, device or folder is no file to edit; a file with another link elsewhere would let
    // the write reach that other place.
    if (!S_ISREG(info.st_mode) || info.st_nlink > 1) return refused();
    if (auto real = descriptor_path(fd)) {
        if (auto why = write_refusal(*real, home)) return refused(*why);
    }
    return out;
}

std::string note_file_name() {
    return "kivoro-note-" + format_utc_time(clock_now(), "%Y%m%d-%H%M%S") + ".txt";
}

fs::path notes_folder(const fs::path& home) {
    std::error_code ec;
    for (const char* place : {"Desktop", "Documents"}) {
        if (fs::exists(home / place, ec)) return home / place / "Kivoro Notes";
    }
    return home / "Kivoro Notes";
}

}  // namespace

std::optional<WriteRefusal> write_refusal(const fs::path& path, const fs::path& home) {
    // A hidden name is told as such even where its folder does not exist yet.
    if (is_protected_path(path, home)) return WriteRefusal::protected_place;
    if (!is_allowed_user_path(path, home)) return WriteRefusal::outside_home;
    return std::nullopt;
}

Result<fs::path, WriteRefusal> resolve_write_target(const fs::path& path, const fs::path& home) {
    if (auto why = write_refusal(path, home)) return fail(*why);
    std::error_code ec;
    const auto status = fs::symlink_status(path, ec);
    if (!ec && fs::is_symlink(status)) {
        // A link inside the home folder may point anywhere; only a target inside it is written.
        const fs::path target = fs::canonical(path, ec);
        if (ec) return fail(WriteRefusal::outside_home);
        const fs::path base = fs::canonical(home, ec);
        if (ec || !path_is_within(target, base)) return fail(WriteRefusal::outside_home);
        if (is_protected_path(target, home)) return fail(WriteRefusal::protected_place);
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

WriteStatus write_whole_file(const fs::path& file, std::string_view text, const fs::path& home) {
    auto out = open_checked(file, O_WRONLY, home);
    if (!out.ok()) return fail(std::move(out).error());
    // Emptied only now that the file passed its checks.
    if (::ftruncate(out->get(), 0) != 0) return failed(errno);
    return write_all(out->get(), text);
}

WriteStatus append_to_file(const fs::path& file, std::string_view text, const fs::path& home) {
    auto out = open_checked(file, O_RDWR | O_APPEND, home);
    if (!out.ok()) return fail(std::move(out).error());
    const int fd = out->get();
    struct stat info {};
    if (::fstat(fd, &info) != 0) return failed(errno);
    if (info.st_size > 0) {
        char last = 0;
        const ssize_t n = ::pread(fd, &last, 1, info.st_size - 1);
        if (n < 0) return failed(errno);
        if (n == 1 && last != '\n') {
            auto done = write_all(fd, "\n");
            if (!done.ok()) return done;
        }
    }
    return write_all(fd, text);
}

Result<fs::path, WriteFailure> write_note_file(std::string_view text) {
    const auto home_text = user_home_dir();
    if (!home_text) return failed(std::string(kHomeNotFound));
    const fs::path home{*home_text};
    // An empty or relative home folder would put the note below the current folder.
    if (home.empty() || !home.is_absolute()) return failed(std::string(kHomeNotFound));
    const fs::path folder = notes_folder(home);
    // Judged before anything is created: a Desktop that links elsewhere gets no new folder.
    if (auto why = write_refusal(folder, home)) return refused(*why);
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return failed(ec.value());
    if (auto why = write_refusal(folder, home)) return refused(*why);
    const fs::path file = folder / note_file_name();
    auto written = write_whole_file(file, text, home);
    if (!written.ok()) return fail(std::move(written).error());
    return file;
}

}  // namespace kivoro
