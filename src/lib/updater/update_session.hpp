#pragma once

// The update jobs of one run: the update the last check found, the one the last download
// staged, one step at a time, and the quit that makes the step in flight give up and discards
// what was staged and never installed. Reached from the window's thread and from a step's task.

#include <mutex>
#include <optional>
#include <string>

#include "lib/updater/updater.hpp"
#include "records/result.hpp"

namespace kivoro {

struct UpdateSession {
    std::mutex mutex;
    std::optional<UpdateInfo> found;
    std::optional<StagedUpdate> staged;
    bool busy = false;
    // Set once the application quits: the step in flight gives up.
    CancelFlag quitting{false};
};

inline constexpr char kUpdateBusy[] = "an update is already running";
inline constexpr char kUpdateQuitting[] = "the application is quitting";

// Takes the one step slot; refused while a step runs or once the application quits.
Status<std::string> begin_update_step(UpdateSession& session);
void end_update_step(UpdateSession& session);

// The application quits: a staged update no step is using is removed at once; one a step is
// using is removed by that step.
void quit_update_session(UpdateSession& session);

// Asks the feed and keeps what it offers as the update a download takes.
Result<std::optional<UpdateInfo>, std::string> check_update_step(UpdateSession& session,
                                                                 const UpdaterSettings& settings);

// Downloads and stages the update the last check found, in place of any earlier download.
Status<std::string> download_update_step(UpdateSession& session, const UpdaterSettings& settings,
                                         const std::filesystem::path& app_dir);

// Switches the staged update in; it is used up either way.
Status<std::string> install_update_step(UpdateSession& session,
                                        const std::filesystem::path& app_dir);

}  // namespace kivoro
