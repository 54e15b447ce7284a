/*
 * Replaces an application folder by exchanging its name with that of a staged folder beside it,
 * after both have been checked. switch_release is the main path: it checks the application folder,
 * then the staged one, syncs, checks the application folder again, exchanges the names and clears
 * what then lies beside. The checks and the removal take their rule for what belongs to a release
 * from release_files.hpp. No state is kept between calls: the folder named by release_side_dir is
 * the only trace, and repair_cut_install looks there for leftovers.
 */
#include "lib/updater/release_switch.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include <spdlog/spdlog.h>

#include "lib/updater/release_files.hpp"

namespace kivoro {

namespace fs = std::filesystem;

namespace {

// Normalising "/opt/kivoro/" keeps the slash, and such a path has an empty filename, so its parent
// path "/opt/kivoro" is taken instead. The root has no relative part and stays as it is.
// release_side_dir needs this because it builds its name from the filename.
fs::path without_trailing_slash(const fs::path& dir) {
    fs::path normal = dir.lexically_normal();
    if (normal.has_relative_path() && normal.filename().empty()) normal = normal.parent_path();
    return normal;
}

// Looks at the path itself, not through a link, so a link to a file does not pass; a failed look
// counts as no.
bool is_plain_file(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(fs::symlink_status(path, ec));
}

bool is_plain_folder(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(fs::symlink_status(path, ec));
}

// Writes everything of the file system that holds `path` to the disk, then `path` itself.
bool sync_to_disk(const fs::path& path, bool whole_file_system) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = (!whole_file_system || ::syncfs(fd) == 0) && ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

bool go_on(const SwitchHook& hook, SwitchStep step) {
    return !hook || hook(step);
}

}  // namespace

std::string foreign_entry_refusal(const fs::path& folder, const std::string& entry) {
    return kForeignEntryRefusal + folder.string() + " holds " + entry +
           ", which is not part of the release. Move it out of that folder, or update by "
           "unpacking the new release.";
}

// For "/opt/kivoro/" this gives "/opt/.kivoro.kivoro-update". Both names lie in one parent, so
// syncing that one folder covers their exchange.
fs::path release_side_dir(const fs::path& app_dir) {
    const fs::path app = without_trailing_slash(app_dir);
    std::string name = ".";
    name += app.filename().string();
    name += ".kivoro-update";
    return app.parent_path() / name;
}

Status<std::string> check_app_folder(const fs::path& app_dir) {
    const fs::path app = without_trailing_slash(app_dir);
    if (!is_plain_folder(app) || !is_plain_file(app / kReleaseEntry)) {
        return fail("updates are installed only over an unpacked release folder (" + app.string() +
                    " holds no " + kReleaseEntry + ")");
    }
    auto owned = ownership_of(app);
    if (!owned) return fail("the update was not installed: " + owned.error());
    auto foreign = first_foreign_entry(app, *owned);
    if (!foreign) return fail("the update was not installed: " + foreign.error());
    if (*foreign) return fail(foreign_entry_refusal(app, **foreign));
    return {};
}

Status<std::string> check_release_folder(const fs::path& release) {
    auto list = read_release_list(release);
    if (!list) return fail(list.error());
    // An installed folder may be of the older layout, but a staged one must carry a list: the
    // checks below compare against it.
    if (!*list)
        return fail(std::string("the update holds no list of its files (") + kReleaseList + ")");
    const ReleaseList& names = **list;
    for (const char* own : {kReleaseList, kReleaseProgram, kReleaseEntry}) {
        if (names.files.count(own) == 0) {
            return fail(std::string("the update's list of files does not name ") + own);
        }
    }
    // These two loops go from the list to the disk; first_foreign_entry then goes from the disk to
    // the list, so together they demand an exact match.
    for (const std::string& file : names.files) {
        if (!is_plain_file(release / file)) return fail("the update holds no " + file);
    }
    for (const std::string& folder : names.folders) {
        if (!is_plain_folder(release / folder)) return fail("the update holds no " + folder + "/");
    }
    auto foreign = first_foreign_entry(release, owned_by(names));
    if (!foreign) return fail(foreign.error());
    if (*foreign) return fail("the update holds " + **foreign + ", which its list does not name");
    return check_release_program(release / kReleaseProgram);
}

Result<bool, std::string> remove_side_release(const fs::path& side, std::string* kept) {
    // A link or a file in its place is never followed or removed.
    if (!is_plain_folder(side)) {
        if (kept != nullptr) *kept = ".";
        return false;
    }
    auto owned = ownership_of(side);
    // A list cut short or unreadable: only the older layout's names are removed.
    const OwnedEntry rule = owned ? std::move(owned).value() : OwnedEntry(owned_by_older_release);
    // The list file counts as owned under either rule, so an unreadable list does not itself keep
    // the folder from being removed.
    auto left = remove_owned_entries(side, [&](const std::string& relative, bool folder) {
        return (!folder && relative == kReleaseList) || rule(relative, folder);
    });
    if (!left) return true;
    if (kept != nullptr) *kept = *left;
    return false;
}

Status<std::string> switch_release(const fs::path& app_dir, const SwitchHook& after_step) {
    const fs::path app = without_trailing_slash(app_dir);
    const fs::path side = release_side_dir(app);
    // Drops the staged release but still returns the reason given, whatever the removal did.
    auto refuse = [&](std::string why) -> Status<std::string> {
        remove_side_release(side);
        return fail(std::move(why));
    };
    if (auto folder = check_app_folder(app); !folder) return refuse(folder.error());
    if (!is_plain_folder(side)) return fail("no update is staged");
    if (auto release = check_release_folder(side); !release) return refuse(release.error());
    // The new folder takes the old one's permissions (it was made private while it was filled).
    struct stat app_stat {};
    // The mask keeps the permission bits and drops the file type: a mode of 040755 becomes 0755.
    // This comes before the sync so that the new mode reaches the disk too.
    if (::stat(app.c_str(), &app_stat) != 0 ||
        ::chmod(side.c_str(), app_stat.st_mode & 07777) != 0) {
        return refuse("cannot set the permissions of the staged release");
    }
    // A stop returns success and skips refuse, so the staged folder stays behind for
    // repair_cut_install to find.
    if (!go_on(after_step, SwitchStep::Checked)) return {};

    if (!sync_to_disk(side, true)) return refuse("cannot write the staged release to the disk");
    if (!go_on(after_step, SwitchStep::Synced)) return {};

    // Once more just before the switch, so that nothing of the person's is switched out.
    if (auto folder = check_app_folder(app); !folder) return refuse(folder.error());
    // One step: either name holds a whole release before, during and after it.
    if (::renameat2(AT_FDCWD, side.c_str(), AT_FDCWD, app.c_str(), RENAME_EXCHANGE) != 0) {
        // Saved at once, since the removal inside refuse makes system calls that can overwrite
        // errno.
        const int error = errno;
        if (error == EINVAL || error == ENOSYS) {
            return refuse(
                "this file system cannot switch a release whole, so the update was "
                "not installed");
        }
        return refuse("cannot put the new release in place: " + std::string(std::strerror(error)));
    }
    sync_to_disk(app.parent_path(), false);
    if (!go_on(after_step, SwitchStep::Switched)) return {};

    // What the old release owned; if this is cut short, the next start removes the rest.
    std::string kept;
    // After the exchange the side name holds the old release, so the call that drops a staged
    // release now drops the old one. Entries it keeps only cause a warning, as the new release is
    // already in place.
    if (auto removed = remove_side_release(side, &kept); removed && !*removed) {
        spdlog::warn("kept {}: it holds {}, which is not part of the release", side.string(), kept);
    }
    go_on(after_step, SwitchStep::Removed);
    return {};
}

Result<bool, std::string> repair_cut_install(const fs::path& app_dir) {
    const fs::path side = release_side_dir(app_dir);
    std::error_code ec;
    // The link itself is looked at, so a dangling link counts as present and is reported below
    // instead of being passed over.
    if (!fs::exists(fs::symlink_status(side, ec))) return false;
    if (!is_plain_folder(side)) return fail(side.string() + " is not a folder; it was kept");
    std::string kept;
    auto removed = remove_side_release(side, &kept);
    if (!removed) return fail(removed.error());
    if (!*removed)
        return fail("kept " + side.string() + ": it holds " + kept +
                    ", which is not part of the release");
    return true;
}

}  // namespace kivoro
