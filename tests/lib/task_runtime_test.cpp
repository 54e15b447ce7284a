#include "lib/app/task_runtime.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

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
}

}  // namespace
}  // namespace kivoro
