#include "lib/updater/release_switch.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace kivoro {

namespace fs = std::filesystem;

namespace {

fs::path without_trailing_slash(const fs::path& dir) {
    fs::path normal = dir.lexically_normal();
    if (normal.has_relative_path() && normal.filename().empty()) normal = normal.parent_path();
    return normal;
}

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

bool remove_side(const fs::path& side) {
    std::error_code ec;
    fs::remove_all(side, ec);
    return !ec;
}

bool go_on(const SwitchHook& hook, SwitchStep step) {
    return !hook || hook(step);
}

}  // namespace

fs::path release_side_dir(const fs::path& app_dir) {
    const fs::path app = without_trailing_slash(app_dir);
    std::string name = ".";
    name += app.filename().string();
    name += ".kivoro-update";
    return app.parent_path() / name;
}

Status<std::string> check_release_folder(const fs::path& release) {
    if (!is_plain_file(release / kReleaseProgram)) {
        return fail(std::string("the update holds no ") + kReleaseProgram + " program");
    }
    // Without it the release could take no later update.
    if (!is_plain_file(release / kReleaseEntry)) {
        return fail(std::string("the update holds no ") + kReleaseEntry);
    }
    return {};
}

Status<std::string> switch_release(const fs::path& app_dir, const SwitchHook& after_step) {
    const fs::path app = without_trailing_slash(app_dir);
    const fs::path side = release_side_dir(app);
    auto refuse = [&](std::string why) -> Status<std::string> {
        remove_side(side);
        return fail(std::move(why));
    };
    if (!is_plain_folder(app) || !is_plain_file(app / kReleaseEntry)) {
        return refuse("updates are installed only over an unpacked release folder (" +
                      app.string() + " holds no " + kReleaseEntry + ")");
    }
    if (!is_plain_folder(side)) return fail("no update is staged");
    if (auto release = check_release_folder(side); !release) return refuse(release.error());
    // The new folder takes the old one's permissions (it was made private while it was filled).
    struct stat app_stat {};
    if (::stat(app.c_str(), &app_stat) != 0 ||
        ::chmod(side.c_str(), app_stat.st_mode & 07777) != 0) {
        return refuse("cannot set the permissions of the staged release");
    }
    if (!go_on(after_step, SwitchStep::Checked)) return {};

    if (!sync_to_disk(side, true)) return refuse("cannot write the staged release to the disk");
    if (!go_on(after_step, SwitchStep::Synced)) return {};

    // One step: either name holds a whole release before, during and after it.
    if (::renameat2(AT_FDCWD, side.c_str(), AT_FDCWD, app.c_str(), RENAME_EXCHANGE) != 0) {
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

    // The old release; if this is cut short, the next start removes the rest.
    remove_side(side);
    go_on(after_step, SwitchStep::Removed);
    return {};
}

Result<bool, std::string> repair_cut_install(const fs::path& app_dir) {
    const fs::path side = release_side_dir(app_dir);
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(side, ec))) return false;
    if (!remove_side(side)) return fail("cannot remove " + side.string());
    return true;
}

}  // namespace kivoro
