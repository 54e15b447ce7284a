#include "lib/app/task_runtime.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

namespace kivoro {
namespace {

using namespace std::chrono_literals;

TEST(TaskRuntime, HungTasksNeverHoldUpTheNextOne) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> fifth_ran;
    {
        TaskRuntime runtime(1);
        for (int i = 0; i < 8; ++i) runtime.spawn([released] { released.wait(); });
        runtime.spawn([&fifth_ran] { fifth_ran.set_value(); });
        EXPECT_EQ(fifth_ran.get_future().wait_for(5s), std::future_status::ready);
        // The fifth one's thread ends just after it answers; the eight stay hung.
        for (int i = 0; i < 500 && runtime.running_tasks() != 8u; ++i) {
            std::this_thread::sleep_for(1ms);
        }
        EXPECT_EQ(runtime.running_tasks(), 8u);
        release.set_value();
    }  // the destructor waits for the eight
}

TEST(TaskRuntime, DestructionWaitsForTheWorkInFlight) {
    std::atomic<int> done{0};
    {
        TaskRuntime runtime(2);
        for (int i = 0; i < 4; ++i) {
            runtime.spawn([&done] {
                std::this_thread::sleep_for(20ms);
                ++done;
            });
            runtime.spawn_blocking([&done] {
                std::this_thread::sleep_for(20ms);
                ++done;
            });
        }
    }
    EXPECT_EQ(done.load(), 8);
}

// The way out waits a bounded time: a task that hangs past it is reported, one that ends in
// time is waited for.
TEST(TaskRuntime, WaitingForIdleIsBounded) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    TaskRuntime runtime(1);
    EXPECT_TRUE(runtime.wait_idle(0ms));
    runtime.spawn([released] { released.wait(); });
    EXPECT_FALSE(runtime.wait_idle(50ms));
    std::thread later([&release] {
        std::this_thread::sleep_for(50ms);
        release.set_value();
    });
    EXPECT_TRUE(runtime.wait_idle(10s));
    later.join();

    // A store job still queued counts as well: the way out does not leave it behind unbounded.
    std::promise<void> release_job;
    std::shared_future<void> job_released = release_job.get_future().share();
    runtime.run_in_order([job_released] { job_released.wait(); });
    runtime.run_in_order([] {});
    EXPECT_FALSE(runtime.wait_idle(50ms));
    release_job.set_value();
    EXPECT_TRUE(runtime.wait_idle(10s));
}

// The store's jobs: one at a time, in the order posted, never on the poster's thread; a job that
// throws ends alone; destruction runs what is still queued.
TEST(TaskRuntime, StoreJobsRunOneAtATimeInTheOrderPosted) {
    std::vector<int> ran;
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    std::atomic<bool> on_poster{false};
    const std::thread::id poster = std::this_thread::get_id();
    {
        TaskRuntime runtime(1);
        for (int i = 0; i < 300; ++i) {
            runtime.run_in_order([&, i] {
                if (inside.fetch_add(1) != 0) overlapped = true;
                if (std::this_thread::get_id() == poster) on_poster = true;
                if (i % 50 == 0) std::this_thread::sleep_for(2ms);
                ran.push_back(i);
                inside.fetch_sub(1);
                if (i == 7) throw std::runtime_error("one job fails");
            });
        }
    }
    ASSERT_EQ(ran.size(), 300u);
    for (int i = 0; i < 300; ++i) EXPECT_EQ(ran[static_cast<std::size_t>(i)], i);
    EXPECT_FALSE(overlapped.load());
    EXPECT_FALSE(on_poster.load());
}

// A store job may start a task; the runtime's end waits for that task too.
TEST(TaskRuntime, TasksStartedByStoreJobsAreWaitedFor) {
    std::atomic<bool> finished{false};
    {
        TaskRuntime runtime(1);
        runtime.run_in_order([&] {
            std::this_thread::sleep_for(20ms);
            runtime.spawn([&] {
                std::this_thread::sleep_for(20ms);
                finished = true;
            });
        });
    }
    EXPECT_TRUE(finished.load());
}

}  // namespace
}  // namespace kivoro
