#pragma once

// The async runtime of the task commands: one pool for tasks and one for blocking work
// (computer actions). Destruction waits for the work in flight.

#include <cstddef>
#include <functional>
#include <memory>

namespace kivoro {

class TaskRuntime {
  public:
    TaskRuntime(std::size_t task_threads, std::size_t blocking_threads);
    ~TaskRuntime();
    TaskRuntime(const TaskRuntime&) = delete;
    TaskRuntime& operator=(const TaskRuntime&) = delete;

    void spawn(std::function<void()> task);
    void spawn_blocking(std::function<void()> job);

  private:
    struct Pools;
    std::unique_ptr<Pools> pools_;
};

}  // namespace kivoro
