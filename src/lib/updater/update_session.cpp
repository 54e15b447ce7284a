/*
 * Runs the check, download and install steps over one shared session. The caller takes the slot
 * with begin_update_step, runs a step and gives the slot back with end_update_step; the steps
 * themselves do not test `busy`. A check leaves the update that a download takes, and a download
 * leaves the staged release that an install takes. The mutex guards these hand-overs but is not
 * held during requests, unpacking or the switch, so a quit can get in while a step works.
 */
#include "lib/updater/update_session.hpp"

namespace kivoro {

namespace {

void discard(const StagedUpdate& staged) {
    remove_side_release(staged.staging);
}

}  // namespace

Status<std::string> begin_update_step(UpdateSession& session) {
    std::lock_guard lock(session.mutex);
    if (session.busy) return fail(kUpdateBusy);
    if (session.quitting) return fail(kUpdateQuitting);
    session.busy = true;
    return {};
}

void end_update_step(UpdateSession& session) {
    std::lock_guard lock(session.mutex);
    session.busy = false;
}

void quit_update_session(UpdateSession& session) {
    std::lock_guard lock(session.mutex);
    session.quitting = true;
    // While a step is busy its staging folder may be in use, so nothing is removed here.
    if (!session.busy && session.staged) {
        discard(*session.staged);
        session.staged.reset();
    }
}

Result<std::optional<UpdateInfo>, std::string> check_update_step(UpdateSession& session,
                                                                 const UpdaterSettings& settings) {
    auto found = check_for_update(settings, &session.quitting);
    if (!found) return fail(found.error());
    std::lock_guard lock(session.mutex);
    session.found = *found;
    return *found;
}

Status<std::string> download_update_step(UpdateSession& session, const UpdaterSettings& settings,
                                         const std::filesystem::path& app_dir) {
    std::optional<UpdateInfo> update;
    {
        // The update is copied out so that the lock is free during the download.
        std::lock_guard lock(session.mutex);
        update = session.found;
        // A new download replaces an earlier one.
        session.staged.reset();
    }
    if (!update) return fail("no update was found by the last check");
    auto staged = download_update(settings, *update, app_dir, &session.quitting);
    if (!staged) return fail(staged.error());
    std::lock_guard lock(session.mutex);
    // A quit may come after the download last looked at the flag. Testing it under the lock that
    // also stores the result means that either this step or the quit removes the folder.
    if (session.quitting) {
        discard(*staged);
        return fail(kUpdateCancelled);
    }
    session.staged = std::move(staged).value();
    return {};
}

Status<std::string> install_update_step(UpdateSession& session,
                                        const std::filesystem::path& app_dir) {
    std::optional<StagedUpdate> staged;
    {
        std::lock_guard lock(session.mutex);
        // Taking the staged update out of the session keeps a quit from deleting the folder while
        // it is being switched in.
        staged.swap(session.staged);
        if (staged && session.quitting) {
            discard(*staged);
            return fail(kUpdateCancelled);
        }
    }
    if (!staged) return fail("no update has been downloaded");
    return install_update(*staged, app_dir);
}

}  // namespace kivoro
