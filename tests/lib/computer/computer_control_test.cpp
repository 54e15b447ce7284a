/*
 * Checks how a computer action is handed to a pool and how its outcome returns in two layers. The
 * outer result tells whether the job ran to its end, the inner one whether the action itself
 * succeeded.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "lib/computer/computer_control.hpp"

namespace kivoro {
namespace {

AppConfig english() {
    AppConfig config;
    config.language = "en";
    return config;
}

TEST(ComputerActionTask, RunsTheActionOnTheBlockingPoolAndHandsBackItsResult) {
    std::thread::id ran_on;
    // Joining before returning means ran_on is written before the test reads it, and the captured
    // reference stays valid.
    Spawner pool = [&](std::function<void()> job) {
        std::thread([&ran_on, job = std::move(job)] {
            ran_on = std::this_thread::get_id();
            job();
        }).join();
    };
    auto outcome = computer_action_task(computer::CalendarNeedsTime{}, english(), pool);
    ASSERT_TRUE(outcome.ok()) << outcome.error();
    ASSERT_TRUE(outcome->ok());
    EXPECT_EQ((*outcome)->mood, "thinking");
    EXPECT_EQ(**outcome, *handle_computer_control_action(computer::CalendarNeedsTime{}, english()));
    EXPECT_NE(ran_on, std::this_thread::get_id());

    // The action's own failure is the inner result, not an abnormal end.
    auto failed = computer_action_task(computer::CopyText{"  "}, english(), pool);
    ASSERT_TRUE(failed.ok());
    EXPECT_EQ(failed->error(), "Text to copy is empty.");
}

TEST(ComputerActionTask, AJobThatNeverRunsOrAPoolThatThrowsIsAnAbnormalEnd) {
    // Accepts the job and destroys it without running it, so no result can ever arrive.
    Spawner dropping = [](std::function<void()>) {};
    EXPECT_FALSE(computer_action_task(computer::CalendarNeedsTime{}, english(), dropping).ok());

    Spawner throwing = [](std::function<void()>) { throw std::runtime_error("pool is shut down"); };
    auto thrown = computer_action_task(computer::CalendarNeedsTime{}, english(), throwing);
    ASSERT_FALSE(thrown.ok());
    EXPECT_EQ(thrown.error(), "pool is shut down");

    // Calling an empty std::function throws std::bad_function_call; here just the failure is
    // required, not its text.
    EXPECT_FALSE(computer_action_task(computer::CalendarNeedsTime{}, english(), Spawner{}).ok());
}

}  // namespace
}  // namespace kivoro
