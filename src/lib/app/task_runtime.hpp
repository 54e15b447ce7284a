#pragma once

// The async runtime of the commands. Tasks (chat, speech, transcription) wait on outside
// services and the backup commands read or write the whole store, so each gets a thread of its
// own: a hung request or a large import never holds up the next command. Store work runs on one
// thread of its own, one job at a time in the order it was posted, so the window's thread never
// waits on the disk. Blocking work (computer actions) runs on a fixed pool. Destruction runs the
// store jobs still queued, then waits for the work in flight.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

namespace kivoro {

class TaskRuntime {
  public:
    explicit TaskRuntime(std::size_t blocking_threads);
    ~TaskRuntime();
    TaskRuntime(const TaskRuntime&) = delete;
    TaskRuntime& operator=(const TaskRuntime&) = delete;

    void spawn(std::function<void()> task);
    void spawn_blocking(std::function<void()> job);
    void run_in_order(std::function<void()> job);

    // Tasks and store jobs started or queued and not yet finished.
    std::size_t running_tasks() const;
    // Waits up to `timeout` for every task and queued store job to finish; true when none is left.
    bool wait_idle(std::chrono::milliseconds timeout) const;

  private:
    struct Pools;
    std::unique_ptr<Pools> pools_;
};

}  // namespace kivoro
