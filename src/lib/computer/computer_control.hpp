#pragma once

// What the chat calls for computer actions: detect an action in a message, carry it out, and
// run it as a job on the blocking pool.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/app/host.hpp"
#include "lib/computer/computer_action.hpp"
#include "lib/computer/computer_detector.hpp"
#include "lib/computer/computer_executor.hpp"
#include "records/records.hpp"
#include "records/result.hpp"

namespace kivoro {

// detect_computer_control_action (computer_detector.hpp): the trimmed message and the history
// (oldest first, the user's new turn last) -> an action, or none.

// Carries the action out with this platform's programs: (reply, mood) or the failure text.
// Blocks (child processes, files), so the chat runs it on the blocking pool without a lock.
ComputerActionResult handle_computer_control_action(const ComputerControlAction& action,
                                                    const AppConfig& config);

// Moves the action and the config copy into one job on `spawn_blocking` and waits for it. The
// outer error is the job's abnormal end (it threw, or was dropped without running), with a text
// for the log; the inner result is handle_computer_control_action's, unchanged.
Result<ComputerActionResult> computer_action_task(ComputerControlAction action, AppConfig config,
                                                  const Spawner& spawn_blocking);

}  // namespace kivoro
