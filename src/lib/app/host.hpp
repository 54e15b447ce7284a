#pragma once

// What the window shell gives the core. The shell fills in one Host; each feature takes only
// the member it uses (a window lookup, an event function), never the whole Host.

#include <filesystem>
#include <functional>
#include <string>

#include "lib/window/push_to_talk.hpp"
#include "lib/window/window_handle.hpp"
#include "records/result.hpp"

namespace kivoro {

// Runs a job on one of the runtime's pools.
using Spawner = std::function<void(std::function<void()>)>;

struct Host {
    // The window "main", when there is one.
    MainWindowLookup main_window;
    // The async runtime's pool for tasks, and its pool for blocking work.
    Spawner spawn;
    Spawner spawn_blocking;
    // The runtime's thread for store work: one job at a time, in the order posted.
    Spawner run_in_order;
    // Sends a named event with a JSON payload to every page.
    EventSink send_event;
    // The per-user application data folder of the bundle identifier.
    std::function<Result<std::filesystem::path>()> app_data_dir;
    // Registers Alt+Space; its presses go out through `send_event`.
    std::function<Status<std::string>()> register_shortcut;
};

}  // namespace kivoro
