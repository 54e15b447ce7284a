#include "lib/app/task_runtime.hpp"

#include <asio/post.hpp>
#include <asio/thread_pool.hpp>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace kivoro {

struct TaskRuntime::Pools {
    explicit Pools(std::size_t blocking) : blocking_pool(blocking) {}
    asio::thread_pool blocking_pool;
    mutable std::mutex mutex;
    mutable std::condition_variable idle;
    std::size_t running = 0;
};

TaskRuntime::TaskRuntime(std::size_t blocking_threads)
    : pools_(std::make_unique<Pools>(blocking_threads)) {}

TaskRuntime::~TaskRuntime() {
    std::unique_lock lock(pools_->mutex);
    pools_->idle.wait(lock, [this] { return pools_->running == 0; });
    lock.unlock();
    pools_->blocking_pool.join();
}

void TaskRuntime::spawn(std::function<void()> task) {
    Pools* pools = pools_.get();
    {
        std::lock_guard lock(pools->mutex);
        ++pools->running;
    }
    std::thread([pools, task = std::move(task)] {
        try {
            task();
        } catch (...) {
            // A task answers its own failures; nothing may end the process from here.
        }
        std::lock_guard lock(pools->mutex);
        if (--pools->running == 0) pools->idle.notify_all();
    }).detach();
}

void TaskRuntime::spawn_blocking(std::function<void()> job) {
    asio::post(pools_->blocking_pool, std::move(job));
}

std::size_t TaskRuntime::running_tasks() const {
    std::lock_guard lock(pools_->mutex);
    return pools_->running;
}

bool TaskRuntime::wait_idle(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(pools_->mutex);
    return pools_->idle.wait_for(lock, timeout, [this] { return pools_->running == 0; });
}

}  // namespace kivoro
