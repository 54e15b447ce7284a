#include "lib/app/task_runtime.hpp"

#include <asio/post.hpp>
#include <asio/thread_pool.hpp>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace kivoro {

namespace {

// Nothing a job throws may end the process from a worker: each job answers its own failures.
void run_guarded(const std::function<void()>& job) {
    try {
        job();
    } catch (...) {
    }
}

}  // namespace

struct TaskRuntime::Pools {
    explicit Pools(std::size_t blocking) : blocking_pool(blocking) {}
    asio::thread_pool blocking_pool;
    mutable std::mutex mutex;
    mutable std::condition_variable idle;
    std::size_t running = 0;

    std::mutex queue_mutex;
    std::condition_variable queued;
    std::deque<std::function<void()>> queue;
    bool closing = false;
    std::thread in_order;

    void started() {
        std::lock_guard lock(mutex);
        ++running;
    }
    void finished() {
        std::lock_guard lock(mutex);
        if (--running == 0) idle.notify_all();
    }

    void run_queue() {
        std::unique_lock lock(queue_mutex);
        for (;;) {
            queued.wait(lock, [this] { return closing || !queue.empty(); });
            if (queue.empty()) return;  // closing, and nothing left
            std::function<void()> job = std::move(queue.front());
            queue.pop_front();
            lock.unlock();
            run_guarded(job);
            job = nullptr;  // what it held goes on this thread, before the next job
            finished();
            lock.lock();
        }
    }
};

TaskRuntime::TaskRuntime(std::size_t blocking_threads)
    : pools_(std::make_unique<Pools>(blocking_threads)) {
    pools_->in_order = std::thread([pools = pools_.get()] { pools->run_queue(); });
}

TaskRuntime::~TaskRuntime() {
    // The queued store jobs run first: they may start tasks.
    {
        std::lock_guard lock(pools_->queue_mutex);
        pools_->closing = true;
    }
    pools_->queued.notify_all();
    pools_->in_order.join();
    std::unique_lock lock(pools_->mutex);
    pools_->idle.wait(lock, [this] { return pools_->running == 0; });
    lock.unlock();
    pools_->blocking_pool.join();
}

void TaskRuntime::spawn(std::function<void()> task) {
    Pools* pools = pools_.get();
    pools->started();
    std::thread([pools, task = std::move(task)] {
        run_guarded(task);
        pools->finished();
    }).detach();
}

void TaskRuntime::spawn_blocking(std::function<void()> job) {
    asio::post(pools_->blocking_pool, std::move(job));
}

void TaskRuntime::run_in_order(std::function<void()> job) {
    pools_->started();
    {
        std::lock_guard lock(pools_->queue_mutex);
        pools_->queue.push_back(std::move(job));
    }
    pools_->queued.notify_one();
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
