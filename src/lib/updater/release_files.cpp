/*
 * Decides which entries of a release folder belong to the release, finds or removes entries on
 * that basis, and checks that an update's program fits this machine. Ownership is a predicate made
 * from the folder's own list or, when it has none, from a fixed set of name patterns. The search
 * and the removal walk the tree with that same predicate, so they agree on what is foreign. Links
 * are not followed, and anything but a regular file or a folder counts as foreign.
 */
#include "lib/updater/release_files.hpp"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <system_error>
#include <vector>

#include "lib/app/regular_file.hpp"

namespace kivoro {

namespace fs = std::filesystem;

namespace {

// What a release folder held before releases carried a list ("*" stands for one part).
constexpr std::string_view kOlderReleaseNames[] = {
    "kivoro",
    "com.kivoro.desktop.desktop",
    "share/",
    "share/icons/",
    "share/icons/hicolor/",
    "share/icons/hicolor/*/",
    "share/icons/hicolor/*/apps/",
    "share/icons/hicolor/*/apps/com.kivoro.desktop.png",
    "share/metainfo/",
    "share/metainfo/com.kivoro.desktop.metainfo.xml",
};

constexpr std::size_t kMaxListBytes = 1024 * 1024;

bool matches(std::string_view pattern, std::string_view name) {
    for (;;) {
        const std::size_t p = pattern.find('/');
        const std::size_t n = name.find('/');
        const std::string_view part = pattern.substr(0, p);
        const std::string_view own = name.substr(0, n);
        if (part != "*" && part != own) return false;
        // One side has run out of parts; it is a match only if the other has too.
        if (p == std::string_view::npos || n == std::string_view::npos) {
            return p == std::string_view::npos && n == std::string_view::npos;
        }
        pattern.remove_prefix(p + 1);
        name.remove_prefix(n + 1);
    }
}

// Accepts only paths that stay below the folder they are joined to: no leading slash, no empty,
// "." or ".." part, no control character or backslash.
bool plain_relative_path(std::string_view path) {
    if (path.empty() || path.front() == '/') return false;
    // Read as unsigned so that UTF-8 bytes from 0x80 up are not taken for negative control
    // characters.
    for (unsigned char c : path) {
        if (c < 0x20 || c == 0x7f || c == '\\') return false;
    }
    std::size_t at = 0;
    // "<=" lets a trailing slash be seen: for "a/" the second round starts at 2, the size, finds
    // an empty part and refuses. For "a/b" the position goes 0, 2, 4 and ends the loop.
    while (at <= path.size()) {
        const std::size_t slash = std::min(path.find('/', at), path.size());
        const std::string_view part = path.substr(at, slash - at);
        if (part.empty() || part == "." || part == "..") return false;
        at = slash + 1;
    }
    return true;
}

// An entry's path from the release root, without a trailing slash, and its own type, so a link
// shows as a link.
struct Entry {
    std::string relative;
    fs::file_type type;
};

// The entries of one folder, in name order, links not followed.
std::vector<Entry> entries_of(const fs::path& folder, const std::string& prefix,
                              std::error_code& ec) {
    std::vector<Entry> out;
    // A read error ends the loop and stays in ec; callers must test it, since the entries gathered
    // so far may be incomplete.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code status_ec;
        // An entry whose type cannot be read becomes unknown, which both walks treat as foreign.
        const auto type = it->symlink_status(status_ec).type();
        out.push_back(
            {prefix + it->path().filename().string(), status_ec ? fs::file_type::unknown : type});
    }
    // Folder order is unspecified; sorting makes the first entry reported the same on each run.
    std::sort(out.begin(), out.end(),
              [](const Entry& a, const Entry& b) { return a.relative < b.relative; });
    return out;
}

// Depth-first search for the first entry that is not owned. A foreign folder is reported itself,
// with a trailing slash, and not entered. An empty optional means everything is owned, an error
// that some folder could not be read.
Result<std::optional<std::string>, std::string> first_foreign_below(const fs::path& root,
                                                                    const std::string& prefix,
                                                                    const OwnedEntry& owned) {
    std::error_code ec;
    const auto entries = entries_of(root / prefix, prefix, ec);
    if (ec) return fail("cannot read " + (root / prefix).string() + ": " + ec.message());
    for (const Entry& e : entries) {
        const bool folder = e.type == fs::file_type::directory;
        if ((!folder && e.type != fs::file_type::regular) || !owned(e.relative, folder)) {
            return std::optional<std::string>(folder ? e.relative + "/" : e.relative);
        }
        if (folder) {
            auto below = first_foreign_below(root, e.relative + "/", owned);
            // Passes up either a read error or a found entry; only an empty result goes on to the
            // next entry.
            if (!below || *below) return below;
        }
    }
    return std::optional<std::string>();
}

// Removes what is owned below root/prefix; the first entry kept, if any.
std::optional<std::string> remove_below(const fs::path& root, const std::string& prefix,
                                        const OwnedEntry& owned) {
    std::error_code ec;
    const auto entries = entries_of(root / prefix, prefix, ec);
    // Nothing is removed from a folder that cannot be listed in full. "." stands for the root,
    // whose prefix is empty.
    if (ec) return prefix.empty() ? std::string(".") : prefix;
    std::optional<std::string> kept;
    // Only the first kept name is remembered, but the walk goes on and removes the other owned
    // entries.
    auto keep = [&](std::string name) {
        if (!kept) kept = std::move(name);
    };
    for (const Entry& e : entries) {
        const bool folder = e.type == fs::file_type::directory;
        if ((!folder && e.type != fs::file_type::regular) || !owned(e.relative, folder)) {
            keep(folder ? e.relative + "/" : e.relative);
            continue;
        }
        if (folder) {
            // A folder that still holds something is left standing and the deeper name is
            // reported, as it tells more than the folder's own.
            if (auto below = remove_below(root, e.relative + "/", owned)) {
                keep(*below);
                continue;
            }
            // rmdir takes only an empty folder, so an entry added since the listing is not lost.
            if (::rmdir((root / e.relative).c_str()) != 0) keep(e.relative + "/");
        } else if (::unlink((root / e.relative).c_str()) != 0) {
            keep(e.relative);
        }
    }
    return kept;
}

// The ELF machine this program was built for.
constexpr std::uint16_t kThisMachine =
#if defined(__x86_64__)
    EM_X86_64;
#elif defined(__aarch64__)
    EM_AARCH64;
#elif defined(__i386__)
    EM_386;
#elif defined(__arm__)
    EM_ARM;
#elif defined(__riscv)
    EM_RISCV;
#elif defined(__powerpc64__)
    EM_PPC64;
#else
#error "unknown machine: add its ELF machine number"
#endif

}  // namespace

// One path per line, a folder marked by a trailing slash, empty lines skipped. A single bad line
// refuses the whole list. A carriage return counts as a control character, so "\r\n" endings are
// refused.
Result<ReleaseList, std::string> parse_release_list(std::string_view text) {
    ReleaseList list;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        // The last line may lack its line feed; the limit keeps the cut inside the text.
        text.remove_prefix(std::min(end + 1, text.size()));
        if (line.empty()) continue;
        const bool folder = line.back() == '/';
        if (folder) line.remove_suffix(1);
        if (!plain_relative_path(line)) {
            return fail("the release's list of files holds an unsafe path: " + std::string(line));
        }
        auto& names = folder ? list.folders : list.files;
        const std::string name(line);
        // A name may stand once over both sets: "share" after "share/" is refused, because one
        // path cannot be a file and a folder.
        if ((folder ? list.files : list.folders).count(name) != 0 || !names.insert(name).second) {
            return fail("the release's list of files names " + name + " twice");
        }
    }
    if (list.files.empty()) return fail("the release's list of files is empty");
    return list;
}

// The predicate carries its own copy of the names, so it keeps working while the folder, its list
// file included, is being removed.
OwnedEntry owned_by(ReleaseList list) {
    return [list = std::move(list)](const std::string& relative, bool folder) {
        // A folder may come with or without its slash; the set holds it without.
        const std::string name =
            folder && relative.ends_with('/') ? relative.substr(0, relative.size() - 1) : relative;
        return (folder ? list.folders : list.files).count(name) != 0;
    };
}

bool owned_by_older_release(const std::string& relative, bool folder) {
    std::string name = relative;
    // The patterns mark folders with a trailing slash, so one is added here. A file named like a
    // folder therefore does not match.
    if (folder && !name.ends_with('/')) name += '/';
    return std::any_of(std::begin(kOlderReleaseNames), std::end(kOlderReleaseNames),
                       [&](std::string_view pattern) { return matches(pattern, name); });
}

Result<std::optional<ReleaseList>, std::string> read_release_list(const fs::path& folder) {
    const fs::path file = folder / kReleaseList;
    std::error_code ec;
    // Looks at the link itself: a list that is a dangling link counts as present and goes on to
    // the read, instead of passing for a folder without a list.
    if (!fs::exists(fs::symlink_status(file, ec))) return std::optional<ReleaseList>();
    auto text = read_regular_file(file, kMaxListBytes);
    if (!text) return fail("cannot read the release's list of files " + file.string());
    auto list = parse_release_list(*text);
    // A broken list is an error, not a reason to fall back to the older names.
    if (!list) return fail(list.error());
    return std::optional<ReleaseList>(std::move(list).value());
}

Result<OwnedEntry, std::string> ownership_of(const fs::path& folder) {
    auto list = read_release_list(folder);
    if (!list) return fail(list.error());
    // Only a folder without a list is judged by the older names.
    if (!*list) return OwnedEntry(owned_by_older_release);
    return owned_by(std::move(**list));
}

Result<std::optional<std::string>, std::string> first_foreign_entry(const fs::path& folder,
                                                                    const OwnedEntry& owned) {
    return first_foreign_below(folder, "", owned);
}

// Removes the contents first, then the folder itself, which must be empty by then. Returns the
// first entry left, "." for the folder itself, or nothing when all is gone.
std::optional<std::string> remove_owned_entries(const fs::path& folder, const OwnedEntry& owned) {
    if (auto kept = remove_below(folder, "", owned)) return kept;
    if (::rmdir(folder.c_str()) != 0) return std::string(".");
    return std::nullopt;
}

Status<std::string> check_release_program(const fs::path& program) {
    const std::string name = program.filename().string();
    // Without O_NONBLOCK, opening a named pipe would wait for a writer; a link at the end of the
    // path fails to open.
    const int fd = ::open(program.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail("the update holds no " + name + " program");
    struct stat st {};
    std::array<unsigned char, sizeof(Elf64_Ehdr)> header{};
    // Type, mode and header all come from the one descriptor, so they describe the same file.
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    const ssize_t got = regular ? ::read(fd, header.data(), header.size()) : -1;
    ::close(fd);
    if (!regular) return fail("the update holds no " + name + " program");
    if ((st.st_mode & S_IXUSR) == 0) return fail("the update's " + name + " is not executable");
    const bool little = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;
    // The machine number fills bytes 18 and 19, so 20 bytes must have been read before it counts.
    const bool elf = got >= 20 && header[EI_MAG0] == ELFMAG0 && header[EI_MAG1] == ELFMAG1 &&
                     header[EI_MAG2] == ELFMAG2 && header[EI_MAG3] == ELFMAG3;
    // Joined in this machine's byte order: on x86-64 the bytes 3E 00 give 62, which is EM_X86_64.
    // A file of the other byte order is refused by the EI_DATA test below.
    const std::uint16_t machine = little
                                      ? static_cast<std::uint16_t>(header[18] | (header[19] << 8))
                                      : static_cast<std::uint16_t>((header[18] << 8) | header[19]);
    // The class must match this build's pointer size, so a 32-bit program is refused by a 64-bit
    // one.
    if (!elf || header[EI_CLASS] != (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32) ||
        header[EI_DATA] != (little ? ELFDATA2LSB : ELFDATA2MSB) || machine != kThisMachine) {
        return fail("the update's " + name + " is not a program for this machine");
    }
    return {};
}

}  // namespace kivoro
