/*
 * Runs a computer action with the host's programs, either directly or as a job on a pool that the
 * caller waits for. The job hands its result or its exception back through a promise.
 */
#include "lib/computer/computer_control.hpp"

#include <exception>
#include <future>
#include <memory>

#include "lib/computer/platform_programs.hpp"

namespace kivoro {

ComputerActionResult handle_computer_control_action(const ComputerControlAction& action,
                                                    const AppConfig& config) {
    return run_computer_action(action, config, host_programs());
}

Result<ComputerActionResult> computer_action_task(ComputerControlAction action, AppConfig config,
                                                  const Spawner& spawn_blocking) {
    if (!spawn_blocking) return fail("no pool for blocking work");
    // The job holds the only reference to the promise, so a job that is dropped without running
    // breaks it and the wait ends.
    auto done = std::make_shared<std::promise<ComputerActionResult>>();
    // Taken before the job is made, because the capture below moves the promise pointer away.
    std::future<ComputerActionResult> result = done->get_future();
    try {
        spawn_blocking([done = std::move(done), action = std::move(action),
                        config = std::move(config)]() mutable {
            // Keeps an exception of the action inside the job; get() throws it again in the
            // waiting thread, where the outer catch makes it an error text.
            try {
                done->set_value(handle_computer_control_action(action, config));
            } catch (...) {
                done->set_exception(std::current_exception());
            }
        });
        return result.get();
    } catch (const std::exception& e) {
        return fail(std::string(e.what()));
    } catch (...) {
        return fail("computer action job ended abnormally");
    }
}

}  // namespace kivoro
