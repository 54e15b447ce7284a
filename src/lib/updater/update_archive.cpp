#include "lib/updater/update_archive.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <system_error>

namespace kivoro {

namespace fs = std::filesystem;

namespace {

struct ArchiveCloser {
    void operator()(archive* a) const { archive_read_free(a); }
};

// A relative path of plain parts: no root, no "." or "..", no empty part, no back slash.
Result<fs::path, std::string> safe_relative_path(std::string_view name) {
    while (name.starts_with("./")) name.remove_prefix(2);
    while (name.ends_with('/')) name.remove_suffix(1);
    if (name.empty()) return fs::path();
    if (name.front() == '/' || name.find('\\') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos) {
        return fail("update archive holds an unsafe path: " + std::string(name));
    }
    fs::path out;
    std::string_view rest = name;
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        if (part.empty() || part == "." || part == "..") {
            return fail("update archive holds an unsafe path: " + std::string(name));
        }
        out /= fs::path(std::string(part));
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    if (out.begin()->string().starts_with(".kivoro-update")) {
        return fail("update archive holds an unsafe path: " + std::string(name));
    }
    return out;
}

// Creates the folders of `relative` below `root`, none of which may be a link.
Status<std::string> make_folders(const fs::path& root, const fs::path& relative) {
    fs::path at = root;
    for (const fs::path& part : relative) {
        at /= part;
        std::error_code ec;
        const auto status = fs::symlink_status(at, ec);
        if (!ec && fs::is_directory(status)) continue;
        if (!ec && fs::exists(status)) return fail("update archive path clashes: " + part.string());
        if (::mkdir(at.c_str(), 0755) != 0) {
            return fail("cannot create folder in the staging folder: " + relative.string());
        }
    }
    return {};
}

bool cancelled(const std::atomic<bool>* cancel) {
    return cancel != nullptr && cancel->load();
}

Status<std::string> write_entry(archive* a, const fs::path& file, bool executable,
                                std::uint64_t& total, const UnpackLimits& limits,
                                const std::atomic<bool>* cancel) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          executable ? 0755 : 0644);
    if (fd < 0) return fail("cannot write file in the staging folder: " + file.filename().string());
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    Status<std::string> result;
    for (;;) {
        const int r = archive_read_data_block(a, &block, &size, &offset);
        if (r == ARCHIVE_EOF) break;
        if (cancelled(cancel)) {
            result = fail(kUpdateCancelled);
            break;
        }
        if (r != ARCHIVE_OK) {
            result =
                fail("update archive is damaged: " +
                     std::string(archive_error_string(a) ? archive_error_string(a) : "read error"));
            break;
        }
        total += size;
        if (total > limits.max_total_bytes) {
            result = fail("update archive is too large");
            break;
        }
        if (::lseek(fd, offset, SEEK_SET) < 0) {
            result = fail("cannot write file in the staging folder");
            break;
        }
        const char* bytes = static_cast<const char*>(block);
        std::size_t left = size;
        while (left > 0) {
            const ssize_t n = ::write(fd, bytes, left);
            if (n <= 0) break;
            bytes += n;
            left -= static_cast<std::size_t>(n);
        }
        if (left > 0) {
            result = fail("cannot write file in the staging folder");
            break;
        }
    }
    if (::close(fd) != 0 && result.ok()) result = fail("cannot write file in the staging folder");
    return result;
}

Result<std::vector<fs::path>, std::string> unpack_into(std::string_view bytes,
                                                       const fs::path& staging,
                                                       const UnpackLimits& limits,
                                                       const std::atomic<bool>* cancel) {
    std::unique_ptr<archive, ArchiveCloser> a(archive_read_new());
    if (!a) return fail("cannot read update archive");
    archive_read_support_filter_gzip(a.get());
    archive_read_support_format_tar(a.get());
    if (archive_read_open_memory(a.get(), bytes.data(), bytes.size()) != ARCHIVE_OK) {
        return fail("update archive is not a .tar.gz archive");
    }
    std::vector<fs::path> files;
    std::uint64_t total = 0;
    std::size_t entries = 0;
    for (;;) {
        archive_entry* entry = nullptr;
        const int r = archive_read_next_header(a.get(), &entry);
        if (r == ARCHIVE_EOF) break;
        if (cancelled(cancel)) return fail(kUpdateCancelled);
        if (r != ARCHIVE_OK) return fail("update archive is damaged");
        if (++entries > limits.max_entries) return fail("update archive has too many entries");
        const char* name = archive_entry_pathname(entry);
        if (name == nullptr) return fail("update archive holds an entry without a name");
        auto relative = safe_relative_path(name);
        if (!relative) return fail(relative.error());
        if (archive_entry_hardlink(entry) != nullptr || archive_entry_symlink(entry) != nullptr) {
            return fail("update archive holds a link: " + std::string(name));
        }
        const auto type = archive_entry_filetype(entry);
        if (type == AE_IFDIR) {
            if (relative->empty()) continue;
            if (auto made = make_folders(staging, *relative); !made) return fail(made.error());
            continue;
        }
        if (type != AE_IFREG || relative->empty()) {
            return fail("update archive holds an entry that is not a file: " + std::string(name));
        }
        if (archive_entry_size_is_set(entry) &&
            static_cast<std::uint64_t>(archive_entry_size(entry)) > limits.max_total_bytes) {
            return fail("update archive is too large");
        }
        if (relative->has_parent_path()) {
            if (auto made = make_folders(staging, relative->parent_path()); !made) {
                return fail(made.error());
            }
        }
        const bool executable = (archive_entry_perm(entry) & 0111) != 0;
        if (auto written =
                write_entry(a.get(), staging / *relative, executable, total, limits, cancel);
            !written) {
            return fail(written.error());
        }
        files.push_back(*relative);
    }
    if (files.empty()) return fail("update archive holds no files");
    return files;
}

}  // namespace

Result<std::vector<fs::path>, std::string> unpack_update_archive(std::string_view archive,
                                                                 const fs::path& staging,
                                                                 const UnpackLimits& limits,
                                                                 const std::atomic<bool>* cancel) {
    if (::mkdir(staging.c_str(), 0700) != 0) return fail("cannot create the staging folder");
    auto files = unpack_into(archive, staging, limits, cancel);
    if (!files) {
        std::error_code ec;
        fs::remove_all(staging, ec);
    }
    return files;
}

}  // namespace kivoro
