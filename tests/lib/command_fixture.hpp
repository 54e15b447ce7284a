/*
 * Each test opens its own database file under dir, and a command reaches the window and its
 * threads only through the Host in env. SetUp fills env with callbacks that run work on the
 * calling thread, so a command is answered before call() returns. A test may swap these callbacks
 * after SetUp to queue the work or move it to other threads. The fake window's fields can be set
 * before a call and read after it.
 */
#pragma once

// A store with its schema behind an AppState, a recording fake main window, and a way to call
// commands by name with JSON in and out (store jobs and tasks run inline).

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/schema.hpp"
#include "lib/app/app_state.hpp"
#include "lib/commands/command_dispatch.hpp"
#include "support/temp_dir.hpp"

namespace kivoro::test {

struct FakeMainWindow {
    PhysicalPosition position{80, 80};
    PhysicalSize size{240, 240};
    bool always_on_top = true;
    std::vector<std::string> calls;

    // The callbacks capture this, so a handle must not outlive the fake. What the setters store is
    // what outer_position and outer_size read back.
    WindowHandle handle() {
        WindowHandle h;
        // The minimum is recorded but not enforced: set_size takes any size.
        h.set_min_size = [this](PhysicalSize) -> Status<std::string> {
            calls.push_back("min");
            return {};
        };
        h.set_size = [this](PhysicalSize s) -> Status<std::string> {
            calls.push_back("size");
            size = s;
            return {};
        };
        h.set_position = [this](PhysicalPosition p) -> Status<std::string> {
            calls.push_back("position");
            position = p;
            return {};
        };
        h.set_always_on_top = [this](bool on) -> Status<std::string> {
            calls.push_back(on ? "top on" : "top off");
            always_on_top = on;
            return {};
        };
        h.outer_position = [this] { return Result<PhysicalPosition>(position); };
        h.outer_size = [this] { return Result<PhysicalSize>(size); };
        return h;
    }
};

struct CommandFixture : ::testing::Test {
    TempDir dir;
    std::shared_ptr<AppState> state;
    FakeMainWindow window;
    bool has_window = true;
    Host env;

    void SetUp() override {
        auto db = Database::open(dir / "poddo.sqlite3");
        ASSERT_TRUE(db.ok());
        ASSERT_TRUE(init_schema(*db).ok());
        state = std::make_shared<AppState>(std::move(db).value(), AiConfig{});
        env.main_window = [this]() -> std::optional<WindowHandle> {
            // Read at each lookup, so a test can take the window away after SetUp.
            if (!has_window) return std::nullopt;
            return window.handle();
        };
        env.spawn = [](std::function<void()> task) { task(); };
        env.run_in_order = [](std::function<void()> job) { job(); };
    }

    Result<std::string, std::string> call(std::string_view name, std::string_view args = "{}") {
        std::optional<Result<std::string, std::string>> answer;
        // Counted apart from the answer, because a second reply would overwrite the first unseen.
        int answers = 0;
        dispatch_command(state, env, name, args, [&](Result<std::string, std::string> r) {
            ++answers;
            answer.emplace(std::move(r));
        });
        EXPECT_EQ(answers, 1) << name;
        return answer ? std::move(*answer) : Result<std::string, std::string>(fail("no answer"));
    }

    template <class Fn>
    auto db(Fn&& fn) {
        return with_db(*state, std::forward<Fn>(fn));
    }
};

}  // namespace kivoro::test
