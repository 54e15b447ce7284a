#include "lib/app/task_runtime.hpp"

#include <asio/post.hpp>
#include <asio/thread_pool.hpp>

namespace kivoro {

struct TaskRuntime::Pools {
    Pools(std::size_t tasks, std::size_t blocking) : runtime(tasks), blocking_pool(blocking) {}
    asio::thread_pool runtime;
    asio::thread_pool blocking_pool;
};

TaskRuntime::TaskRuntime(std::size_t task_threads, std::size_t blocking_threads)
    : pools_(std::make_unique<Pools>(task_threads, blocking_threads)) {}

TaskRuntime::~TaskRuntime() {
    pools_->runtime.join();
    pools_->blocking_pool.join();
}

void TaskRuntime::spawn(std::function<void()> task) {
    asio::post(pools_->runtime, std::move(task));
}

void TaskRuntime::spawn_blocking(std::function<void()> job) {
    asio::post(pools_->blocking_pool, std::move(job));
}

}  // namespace kivoro
