/*
 * Unpacks a gzipped tar archive held in memory into a new staging folder, reading it twice. The
 * first pass, list_archive, reads all of it without touching the disk and yields a listing, which
 * the caller's approval hook may refuse; only then does unpack_into write. Both passes go through
 * walk_archive, which applies the same path, type and count checks and hands accepted entries to a
 * visitor. The visitor must read an entry's data before the walk moves on, since both share one
 * archive handle. What gets created is recorded in Written, so that a failed unpack can be taken
 * back.
 */
#include "lib/updater/update_archive.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <system_error>

namespace kivoro {

namespace fs = std::filesystem;

namespace {

// Lets a unique_ptr own the libarchive handle, so that walk_archive frees it on each of its early
// returns.
struct ArchiveCloser {
    void operator()(archive* a) const { archive_read_free(a); }
};

// A relative path of plain parts: no root, no "." or "..", no empty part, no back slash.
Result<fs::path, std::string> safe_relative_path(std::string_view name) {
    while (name.starts_with("./")) name.remove_prefix(2);
    while (name.ends_with('/')) name.remove_suffix(1);
    // A name made only of the stripped pieces, such as "./", stands for the archive's root. It
    // gives an empty path, which callers must test for.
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
        // Splitting "a//b" yields "a", then an empty part, and is refused here; "a/../b" is
        // refused at its second part. The leading "./" and trailing "/" are already gone, so
        // "./kivoro/lib/" arrives as "kivoro/lib" and passes.
        if (part.empty() || part == "." || part == "..") {
            return fail("update archive holds an unsafe path: " + std::string(name));
        }
        out /= fs::path(std::string(part));
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    // Only the first part is tested, and by its beginning, so ".kivoro-update-x/a" is refused
    // while "a/.kivoro-update" is not. The name is not empty here, so the path has a first part.
    if (out.begin()->string().starts_with(".kivoro-update")) {
        return fail("update archive holds an unsafe path: " + std::string(name));
    }
    return out;
}

// What one unpack wrote, so that a failure removes exactly that.
struct Written {
    // Holds only paths this unpack created itself: create_file adds one after an exclusive create,
    // make_folders after a successful mkdir.
    std::vector<fs::path> files;
    std::vector<fs::path> folders;  // in the order they were made

    // Files go first because rmdir removes only empty folders. Folders go in reverse order of
    // making, so "a/b" is removed before "a". Failures are passed over and the rest is still
    // tried.
    void undo() const {
        for (auto it = files.rbegin(); it != files.rend(); ++it) ::unlink(it->c_str());
        for (auto it = folders.rbegin(); it != folders.rend(); ++it) ::rmdir(it->c_str());
    }
};

// Creates the folders of `relative` below `root`, none of which may be a link.
Status<std::string> make_folders(const fs::path& root, const fs::path& relative, Written& written) {
    fs::path at = root;
    for (const fs::path& part : relative) {
        at /= part;
        std::error_code ec;
        // Does not follow links, so a link to a folder is not taken for a folder and ends as a
        // clash below. A folder that is already there is passed over without being recorded, and a
        // missing name goes on to mkdir.
        const auto status = fs::symlink_status(at, ec);
        if (!ec && fs::is_directory(status)) continue;
        if (!ec && fs::exists(status)) return fail("update archive path clashes: " + part.string());
        if (::mkdir(at.c_str(), 0755) != 0) {
            return fail("cannot create folder in the staging folder: " + relative.string());
        }
        written.folders.push_back(at);
    }
    return {};
}

// A null flag means that the unpack cannot be cancelled.
bool cancelled(const std::atomic<bool>* cancel) {
    return cancel != nullptr && cancel->load();
}

// One write may take fewer bytes than asked, so the rest is offered again: of 10 bytes with 6
// taken, the next call gets the last 4. A return of zero counts as a failure, which also keeps the
// loop from spinning.
Status<std::string> write_bytes(int fd, const char* bytes, std::size_t left) {
    while (left > 0) {
        const ssize_t n = ::write(fd, bytes, left);
        if (n <= 0) return fail("cannot write file in the staging folder");
        bytes += n;
        left -= static_cast<std::size_t>(n);
    }
    return {};
}

// O_EXCL makes the open fail when the name exists, a link included, so nothing already there is
// overwritten. The path is recorded only after success; otherwise undo could remove a file that
// this unpack did not make.
int create_file(const fs::path& file, bool executable, Written& written) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          executable ? 0755 : 0644);
    if (fd >= 0) written.files.push_back(file);
    return fd;
}

Status<std::string> write_file(const fs::path& file, std::string_view bytes, Written& written) {
    const int fd = create_file(file, false, written);
    if (fd < 0) return fail("cannot write file in the staging folder: " + file.filename().string());
    auto result = write_bytes(fd, bytes.data(), bytes.size());
    // A write error can show up only at close, so close counts too, but an earlier error keeps its
    // own message.
    if (::close(fd) != 0 && result.ok()) result = fail("cannot write file in the staging folder");
    return result;
}

// Reads the data of the current entry block by block; `take` hears each block at its offset.
Status<std::string> read_entry(
    archive* a, std::uint64_t& total, const UnpackLimits& limits, const std::atomic<bool>* cancel,
    const std::function<Status<std::string>(const char*, std::size_t, la_int64_t)>& take) {
    // The end of the entry is tested before the cancel flag, so an entry read to its end is not
    // reported as cancelled.
    for (;;) {
        const void* block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        const int r = archive_read_data_block(a, &block, &size, &offset);
        if (r == ARCHIVE_EOF) return {};
        if (cancelled(cancel)) return fail(kUpdateCancelled);
        if (r != ARCHIVE_OK) {
            return fail("update archive is damaged: " + std::string(archive_error_string(a)
                                                                        ? archive_error_string(a)
                                                                        : "read error"));
        }
        // The total runs across the entries of one pass, and it is tested before the block is
        // handed on. With a limit of 100 and 90 already read, a block of 20 makes 110 and is
        // refused before it is kept or written.
        total += size;
        if (total > limits.max_total_bytes) return fail("update archive is too large");
        if (auto taken = take(static_cast<const char*>(block), size, offset); !taken) {
            return taken;
        }
    }
}

Status<std::string> write_entry(archive* a, const fs::path& file, bool executable,
                                std::uint64_t& total, const UnpackLimits& limits,
                                const std::atomic<bool>* cancel, Written& written) {
    const int fd = create_file(file, executable, written);
    if (fd < 0) return fail("cannot write file in the staging folder: " + file.filename().string());
    auto result = read_entry(
        a, total, limits, cancel,
        [fd](const char* bytes, std::size_t size, la_int64_t offset) -> Status<std::string> {
            // A sparse entry may skip ranges, so each block is placed at its own offset instead of
            // right after the last one.
            if (::lseek(fd, offset, SEEK_SET) < 0) {
                return fail("cannot write file in the staging folder");
            }
            return write_bytes(fd, bytes, size);
        });
    if (::close(fd) != 0 && result.ok()) result = fail("cannot write file in the staging folder");
    return result;
}

// The entry's path below the layout's top folder: the top folder itself is the empty path.
Result<fs::path, std::string> below_top(const fs::path& relative, const ArchiveLayout& layout,
                                        std::string_view name) {
    // With the top folder "kivoro", "kivoro/lib/a" becomes "lib/a", "kivoro" becomes the empty
    // path and "other/a" is refused. Without a top folder the path passes unchanged.
    if (layout.top_folder.empty()) return relative;
    auto part = relative.begin();
    if (part == relative.end() || *part != layout.top_folder) {
        return fail("update archive holds an entry outside its " + layout.top_folder +
                    " folder: " + std::string(name));
    }
    fs::path out;
    for (++part; part != relative.end(); ++part) out /= *part;
    return out;
}

// Describes one entry that has passed walk_archive's checks. The handle passed along with it
// stands at that entry's data.
struct EntryInfo {
    fs::path relative;  // below the top folder
    bool folder;
    bool executable;
};
using EntryVisit = std::function<Status<std::string>(const EntryInfo&, archive*)>;

// Reads the archive's headers in order, checks each entry and hands it to `visit`.
Status<std::string> walk_archive(std::string_view bytes, const UnpackLimits& limits,
                                 const std::atomic<bool>* cancel, const ArchiveLayout& layout,
                                 const EntryVisit& visit) {
    std::unique_ptr<archive, ArchiveCloser> a(archive_read_new());
    if (!a) return fail("cannot read update archive");
    // Only gzip and tar are enabled, so libarchive does not try its other formats on the bytes.
    archive_read_support_filter_gzip(a.get());
    archive_read_support_format_tar(a.get());
    if (archive_read_open_memory(a.get(), bytes.data(), bytes.size()) != ARCHIVE_OK) {
        return fail("update archive is not a .tar.gz archive");
    }
    std::size_t entries = 0;
    for (;;) {
        archive_entry* entry = nullptr;
        const int r = archive_read_next_header(a.get(), &entry);
        if (r == ARCHIVE_EOF) return {};
        if (cancelled(cancel)) return fail(kUpdateCancelled);
        if (r != ARCHIVE_OK) return fail("update archive is damaged");
        // Counts each header read, including folders and the top folder that is skipped below.
        // With a limit of 3, the fourth header ends the walk.
        if (++entries > limits.max_entries) return fail("update archive has too many entries");
        const char* name = archive_entry_pathname(entry);
        if (name == nullptr) return fail("update archive holds an entry without a name");
        auto relative = safe_relative_path(name);
        if (!relative) return fail(relative.error());
        // Links are refused outright. This comes before the type checks because a hard link can
        // carry the type of a regular file.
        if (archive_entry_hardlink(entry) != nullptr || archive_entry_symlink(entry) != nullptr) {
            return fail("update archive holds a link: " + std::string(name));
        }
        const auto type = archive_entry_filetype(entry);
        // A folder entry for the archive's root, such as "./", is skipped before below_top, which
        // would refuse an empty path when a top folder is set.
        if (type == AE_IFDIR && relative->empty()) continue;
        auto below = below_top(*relative, layout, name);
        if (!below) return fail(below.error());
        if (below->empty() && type == AE_IFDIR) continue;
        // Reached by an entry that bears the top folder's own name but is not a folder.
        if (below->empty() && !layout.top_folder.empty()) {
            return fail("update archive holds an entry outside its " + layout.top_folder +
                        " folder: " + std::string(name));
        }
        // Leaves folders and regular files with a name; devices, pipes and sockets end here.
        if (type != AE_IFDIR && (type != AE_IFREG || below->empty())) {
            return fail("update archive holds an entry that is not a file: " + std::string(name));
        }
        // Turns away an entry whose header alone declares too much, before its data is read. A
        // header may leave the size out, so read_entry counts the actual bytes as well.
        if (type == AE_IFREG && archive_entry_size_is_set(entry) &&
            static_cast<std::uint64_t>(archive_entry_size(entry)) > limits.max_total_bytes) {
            return fail("update archive is too large");
        }
        // One execute bit, for owner, group or others, is enough. Of the archive's permissions
        // only this answer is kept: create_file picks 0755 or 0644 from it.
        const bool executable = (archive_entry_perm(entry) & 0111) != 0;
        if (auto visited = visit({*below, type == AE_IFDIR, executable}, a.get()); !visited) {
            return visited;
        }
    }
}

// The first pass: what the archive holds, each name once, and the first file's bytes.
Result<ArchiveListing, std::string> list_archive(std::string_view bytes, const UnpackLimits& limits,
                                                 const std::atomic<bool>* cancel,
                                                 const ArchiveLayout& layout) {
    ArchiveListing listing;
    std::set<fs::path> files;
    std::set<fs::path> folders;
    std::uint64_t total = 0;
    auto walked = walk_archive(
        bytes, limits, cancel, layout, [&](const EntryInfo& e, archive* a) -> Status<std::string> {
            // Walks from the entry up to its top, so folders that the archive only implies are
            // listed too: "a/b/c" lists "a/b" and then "a". A file already seen under one of these
            // names is a clash, while a folder named again is accepted.
            for (fs::path parent = e.folder ? e.relative : e.relative.parent_path();
                 !parent.empty(); parent = parent.parent_path()) {
                if (files.count(parent) != 0) {
                    return fail("update archive path clashes: " + parent.string());
                }
                if (folders.insert(parent).second) listing.folders.push_back(parent);
            }
            if (e.folder) return {};
            // Catches a file whose name was used before, either by another file or as a folder:
            // "a/b" followed by a file "a" ends here.
            if (folders.count(e.relative) != 0 || !files.insert(e.relative).second) {
                return fail("update archive holds " + e.relative.string() + " twice");
            }
            listing.files.push_back(e.relative);
            const bool first = e.relative == layout.first_file;
            // The data of each file is read even when it is not kept, so that damage or too large
            // a total is found before anything is written.
            return read_entry(
                a, total, limits, cancel,
                [&](const char* data, std::size_t size, la_int64_t offset) -> Status<std::string> {
                    if (!first) return {};
                    auto& out = listing.first_file;
                    const auto at = static_cast<std::size_t>(offset);
                    // Grows the buffer to the end of the block and fills a skipped range with
                    // zeros. A block of 4 bytes at offset 8 in an empty buffer makes it 12 long,
                    // the first 8 of them zero.
                    if (out.size() < at + size) out.resize(at + size, '\0');
                    out.replace(at, size, data, size);
                    return {};
                });
        });
    if (!walked) return fail(walked.error());
    if (listing.files.empty()) return fail("update archive holds no files");
    return listing;
}

// The second pass: writes the approved archive into `staging`.
Result<std::vector<fs::path>, std::string> unpack_into(
    std::string_view bytes, const fs::path& staging, const UnpackLimits& limits,
    const std::atomic<bool>* cancel, const ArchiveLayout& layout, const ArchiveListing& listing,
    Written& written) {
    std::vector<fs::path> files;
    // Even if the archive holds it last, the layout's first file is written before the others,
    // from the bytes kept by the first pass.
    const bool has_first =
        !layout.first_file.empty() && std::find(listing.files.begin(), listing.files.end(),
                                                fs::path(layout.first_file)) != listing.files.end();
    if (has_first) {
        const fs::path first(layout.first_file);
        if (first.has_parent_path()) {
            if (auto made = make_folders(staging, first.parent_path(), written); !made) {
                return fail(made.error());
            }
        }
        if (auto done = write_file(staging / first, listing.first_file, written); !done) {
            return fail(done.error());
        }
        files.push_back(first);
    }
    // Starts from zero again, because this pass reads the archive anew and the first pass's total
    // must not count against it.
    std::uint64_t total = 0;
    auto walked = walk_archive(
        bytes, limits, cancel, layout, [&](const EntryInfo& e, archive* a) -> Status<std::string> {
            if (e.folder) return make_folders(staging, e.relative, written);
            // Already written above; creating it again would fail on the exclusive open. Its
            // unread data is skipped when the walk asks for the next header.
            if (has_first && e.relative == layout.first_file) return {};
            // An archive need not hold an entry for a folder before the files in it, so the
            // parents are made on demand.
            if (e.relative.has_parent_path()) {
                if (auto made = make_folders(staging, e.relative.parent_path(), written); !made) {
                    return made;
                }
            }
            auto done =
                write_entry(a, staging / e.relative, e.executable, total, limits, cancel, written);
            if (done) files.push_back(e.relative);
            return done;
        });
    if (!walked) return fail(walked.error());
    return files;
}

}  // namespace

Result<std::vector<fs::path>, std::string> unpack_update_archive(
    std::string_view archive, const fs::path& staging, const UnpackLimits& limits,
    const std::atomic<bool>* cancel, const ArchiveLayout& layout, const ArchiveApproval& approve) {
    auto listing = list_archive(archive, limits, cancel, layout);
    if (!listing) return fail(listing.error());
    // Asked before the staging folder is made, so a refusal leaves nothing on the disk to clean
    // up. An empty hook approves.
    if (approve) {
        if (auto approved = approve(*listing); !approved) return fail(approved.error());
    }
    // Fails when the folder already exists, so the unpack starts from an empty folder of its own,
    // open only to its owner.
    if (::mkdir(staging.c_str(), 0700) != 0) return fail("cannot create the staging folder");
    Written written;
    auto files = unpack_into(archive, staging, limits, cancel, layout, *listing, written);
    if (!files) {
        // Empties the staging folder first, as the rmdir after it removes the folder only when
        // nothing is left inside.
        written.undo();
        ::rmdir(staging.c_str());
    }
    return files;
}

}  // namespace kivoro
