// When and where the commands run: off the calling thread, started in the order they came,
// the window read when a window command is called.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "command_fixture.hpp"
#include "db/settings.hpp"
#include "lib/app/task_runtime.hpp"

namespace kivoro {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using test::CommandFixture;

// A task started by the in-order thread waits for the commands called before it; the window
// commands take the window's place and size as it was when they were called.
TEST_F(CommandFixture, CommandsStartInTheOrderTheyCame) {
    std::vector<std::function<void()>> queued;
    std::vector<std::function<void()>> tasks;
    env.run_in_order = [&](std::function<void()> job) { queued.push_back(std::move(job)); };
    env.spawn = [&](std::function<void()> task) { tasks.push_back(std::move(task)); };
    std::vector<std::string> answered;
    const auto start = [&](std::string_view name, std::string_view args) {
        dispatch_command(state, env, name, args,
                         [&answered, name = std::string(name)](Result<std::string, std::string> r) {
                             EXPECT_TRUE(r.ok()) << name << ": " << r.error();
                             answered.push_back(name);
                         });
    };

    window.position = {300, 200};
    start("update_mute_mode", R"({"muted":true})");
    start("send_chat_message", R"({"message":"hi"})");
    start("capture_window_state", R"({"alwaysOnTop":false,"scale":1,"opacity":1})");
    window.position = {5, 6};  // moved after the call
    std::optional<std::string> not_found;
    dispatch_command(state, env, "no_such_command", "{}",
                     [&](Result<std::string, std::string> r) { not_found = r.error(); });
    EXPECT_EQ(not_found, "Command no_such_command not found");  // at once: it is no command

    EXPECT_EQ(answered, std::vector<std::string>{});
    ASSERT_EQ(queued.size(), 3u);
    EXPECT_TRUE(tasks.empty());
    EXPECT_TRUE(window.always_on_top);  // nothing ran yet

    queued[0]();
    EXPECT_EQ(answered, std::vector<std::string>{"update_mute_mode"});
    EXPECT_TRUE(tasks.empty()) << "the chat started before the command called ahead of it ran";
    queued[1]();
    ASSERT_EQ(tasks.size(), 1u);
    queued[2]();
    EXPECT_FALSE(window.always_on_top);
    tasks[0]();
    EXPECT_EQ(answered, (std::vector<std::string>{"update_mute_mode", "capture_window_state",
                                                  "send_chat_message"}));

    auto stored = db([](Database& d) { return load_settings(d); });
    ASSERT_TRUE(stored.ok());
    EXPECT_EQ(stored->position_x, 300);
    EXPECT_EQ(stored->position_y, 200);
}

// A store that holds its lock (a slow disk) holds up no caller: a burst of writes is accepted at
// once and answered in the order it came, from the runtime's in-order thread, once the store
// is free.
TEST_F(CommandFixture, AHeldStoreHoldsUpNoCaller) {
    TaskRuntime runtime(1);
    env.run_in_order = [&](std::function<void()> job) { runtime.run_in_order(std::move(job)); };
    env.spawn = [&](std::function<void()> task) { runtime.spawn(std::move(task)); };

    std::promise<void> locked;
    std::promise<void> release;
    std::thread holder([&] {
        (void)state->db_conn.run_locked([&](Database&) -> Status<std::string> {
            locked.set_value();
            release.get_future().wait();
            return {};
        });
    });
    locked.get_future().wait();

    constexpr int kWrites = 300;
    std::mutex mutex;
    std::vector<bool> muted;
    bool answered_on_caller = false;
    const std::thread::id caller = std::this_thread::get_id();
    auto calling = std::async(std::launch::async, [&] {
        for (int i = 0; i < kWrites; ++i) {
            dispatch_command(state, env, "update_mute_mode",
                             i % 3 == 0 ? R"({"muted":true})" : R"({"muted":false})",
                             [&](Result<std::string, std::string> r) {
                                 std::lock_guard lock(mutex);
                                 if (std::this_thread::get_id() == caller)
                                     answered_on_caller = true;
                                 muted.push_back(r.ok() && json::parse(r.value())["muted"] == true);
                             });
        }
    });
    const bool accepted = calling.wait_for(20s) == std::future_status::ready;
    EXPECT_TRUE(accepted) << "a call waited for the store";
    {
        std::lock_guard lock(mutex);
        EXPECT_TRUE(muted.empty()) << "answered while the store was held";
    }
    release.set_value();
    holder.join();
    if (!accepted) calling.wait();
    for (auto end = std::chrono::steady_clock::now() + 100s; std::chrono::steady_clock::now() < end;
         std::this_thread::sleep_for(10ms)) {
        std::lock_guard lock(mutex);
        if (muted.size() == kWrites) break;
    }
    std::lock_guard lock(mutex);
    ASSERT_EQ(muted.size(), static_cast<std::size_t>(kWrites));
    for (int i = 0; i < kWrites; ++i) {
        ASSERT_EQ(muted[static_cast<std::size_t>(i)], i % 3 == 0) << "answer " << i;
    }
    EXPECT_FALSE(answered_on_caller);
    auto config = db([](Database& d) { return load_app_config(d); });
    ASSERT_TRUE(config.ok());
    EXPECT_EQ(config->muted, (kWrites - 1) % 3 == 0);
}

}  // namespace
}  // namespace kivoro
