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

#include "backup_fixture.hpp"
#include "command_fixture.hpp"
#include "db/history.hpp"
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
    // Both hooks only store what they are given, so the test decides when each step runs. The two
    // lists also show which way a command went: through the in-order thread, or on to a task.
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
    // One job for each known command. The chat is queued here too, although its work later goes to
    // a task, and that is what keeps its start behind the mute write.
    ASSERT_EQ(queued.size(), 3u);
    EXPECT_TRUE(tasks.empty());
    EXPECT_TRUE(window.always_on_top);  // nothing ran yet

    queued[0]();
    EXPECT_EQ(answered, std::vector<std::string>{"update_mute_mode"});
    EXPECT_TRUE(tasks.empty()) << "the chat started before the command called ahead of it ran";
    // The chat's in-order job answers nothing itself; it only hands the work to spawn.
    queued[1]();
    ASSERT_EQ(tasks.size(), 1u);
    // The capture runs while the chat's task is still pending, so a started chat does not hold
    // back the commands after it.
    queued[2]();
    EXPECT_FALSE(window.always_on_top);
    tasks[0]();
    // The chat was called second but answers last, because its task was run last: only the start
    // of commands is in order, not their answers.
    EXPECT_EQ(answered, (std::vector<std::string>{"update_mute_mode", "capture_window_state",
                                                  "send_chat_message"}));

    auto stored = db([](Database& d) { return load_settings(d); });
    ASSERT_TRUE(stored.ok());
    // The stored place is 300, 200 and not 5, 6, although the job ran after the move: the position
    // was taken at dispatch.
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

    // locked says that the holder has the store, release lets it go. Without waiting for locked,
    // the writes could reach the store first and the test would show nothing.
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
    // The calls are made from a thread of their own, so a dispatch that blocks on the store shows
    // up as a timeout below instead of hanging the test.
    auto calling = std::async(std::launch::async, [&] {
        for (int i = 0; i < kWrites; ++i) {
            // The pattern is true, false, false, repeated: calls 0, 3 and 6 mute, the ones between
            // unmute. A swap of unlike neighbours therefore shows up in the answers.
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
    // EXPECT and not ASSERT: returning here would destroy holder while it is still joinable, which
    // ends the process, and release would never be set.
    EXPECT_TRUE(accepted) << "a call waited for the store";
    {
        std::lock_guard lock(mutex);
        EXPECT_TRUE(muted.empty()) << "answered while the store was held";
    }
    release.set_value();
    holder.join();
    // When the calls were late they are waited for here, after the release, since they use locals
    // of this test.
    if (!accepted) calling.wait();
    // Polls for up to 100 seconds. The guard dies at the end of the loop body, before the sleep in
    // the loop header, so replies can take the mutex between two looks.
    for (auto end = std::chrono::steady_clock::now() + 100s; std::chrono::steady_clock::now() < end;
         std::this_thread::sleep_for(10ms)) {
        std::lock_guard lock(mutex);
        if (muted.size() == kWrites) break;
    }
    std::lock_guard lock(mutex);
    ASSERT_EQ(muted.size(), static_cast<std::size_t>(kWrites));
    for (int i = 0; i < kWrites; ++i) {
        // Answer i must carry the value of call i, so the whole burst is checked for order and not
        // only for its count.
        ASSERT_EQ(muted[static_cast<std::size_t>(i)], i % 3 == 0) << "answer " << i;
    }
    EXPECT_FALSE(answered_on_caller);
    auto config = db([](Database& d) { return load_app_config(d); });
    ASSERT_TRUE(config.ok());
    // The last write is i = 299, and 299 % 3 is 2, so the store must end unmuted.
    EXPECT_EQ(config->muted, (kWrites - 1) % 3 == 0);
}

// Answers gathered from any thread, in the order they came.
struct Answers {
    std::mutex mutex;
    std::vector<std::pair<std::string, Result<std::string, std::string>>> list;

    // The reply keeps a pointer to this object, so Answers must outlive the commands it was handed
    // to.
    CommandReply to(std::string name) {
        return [this, name = std::move(name)](Result<std::string, std::string> r) {
            std::lock_guard lock(mutex);
            list.emplace_back(name, std::move(r));
        };
    }
    std::size_t count() {
        std::lock_guard lock(mutex);
        return list.size();
    }
    // Polls count() for at most 60 seconds and takes the mutex only inside it. More than n answers
    // also pass, so callers compare names() when the exact list matters.
    bool wait_for(std::size_t n) {
        for (auto end = std::chrono::steady_clock::now() + 60s;
             std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(5ms)) {
            if (count() >= n) return true;
        }
        return false;
    }
    std::vector<std::string> names() {
        std::lock_guard lock(mutex);
        std::vector<std::string> out;
        for (const auto& [name, r] : list) out.push_back(name);
        return out;
    }
    // Gives the first answer with this name. When a command was sent twice, the later answer has
    // to be read from list by its index. A missing or failed answer is recorded as a test failure
    // and gives null JSON.
    json value(std::string_view name) {
        std::lock_guard lock(mutex);
        for (const auto& [n, r] : list) {
            if (n != name) continue;
            EXPECT_TRUE(r.ok()) << n << ": " << r.error();
            return r.ok() ? json::parse(r.value()) : json();
        }
        ADD_FAILURE() << "no answer of " << name;
        return json();
    }
};

// Calls sent in one tick, not awaited, on the real runtime: whatever the commands are, the
// later ones see the earlier ones done, and the store ends as the order says.
struct SameTick : CommandFixture {
    TaskRuntime runtime{2};
    Answers answers;

    // From here on the commands run on the runtime, answered later.
    void on_runtime() {
        // Switch only when the set-up is done: call() expects its answer before it returns, which
        // the runtime does not promise.
        env.run_in_order = [this](std::function<void()> job) {
            runtime.run_in_order(std::move(job));
        };
        env.spawn = [this](std::function<void()> task) { runtime.spawn(std::move(task)); };
    }
    void send(std::string name, std::string_view args = "{}") {
        dispatch_command(state, env, name, args, answers.to(name));
    }
    // A large backup of this store: a file of about 19 MB, turns, a user named Rina, sound on.
    std::string large_backup() {
        // Uses call(), so it has to run before on_runtime().
        auto exported = call("export_local_backup");
        EXPECT_TRUE(exported.ok());
        if (!exported.ok()) return {};
        // The exported backup is opened, edited and sealed again, which gives an importable file
        // of this size without sending thousands of chats.
        auto blob = read_backup_blob_json(
            test::open_backup(json::parse(exported.value()).get<std::string>()).plaintext);
        EXPECT_TRUE(blob.ok());
        if (!blob.ok()) return {};
        blob->config.user_name = "Rina";
        blob->config.muted = false;
        blob->config.onboarding_completed = true;
        // A number a new store would not reach by itself, so a count of 777 or more in a later
        // answer shows that it was read after the import.
        blob->profile.conversation_count = 777;
        blob->messages.clear();
        for (int i = 1; i <= 5000; ++i) {
            // 5000 messages of 2900 bytes make 14.5 million bytes of text before sealing. Odd ids
            // are the user's and even ids the assistant's; message 1 is the user's and consists of
            // the letter b, since 1 % 26 is 1.
            blob->messages.push_back(
                {i, i % 2 ? "user" : "assistant", std::string(2900, 'a' + i % 26), "happy", "t"});
        }
        return test::seal_plaintext(write_backup_blob_json(*blob));
    }
    std::vector<ChatMessage> stored_messages() {
        // The limit lies above the 5002 rows expected at most in these tests, so it cuts nothing
        // off.
        auto rows = db([](Database& d) { return recent_messages(d, 10'000); });
        EXPECT_TRUE(rows.ok());
        return rows.ok() ? rows.value() : std::vector<ChatMessage>{};
    }
};

TEST_F(SameTick, AWriteAndAChatAfterALargeImportFollowIt) {
    const std::string backup = large_backup();
    // Guards the test itself: with a small file the import could finish before the next command is
    // sent, and the order would hold by luck.
    ASSERT_GT(backup.size(), 16'000'000u);
    on_runtime();
    send("import_local_backup", json{{"rawBackup", backup}}.dump());
    send("update_mute_mode", R"({"muted":true})");
    send("send_chat_message", R"({"message":"hello after the import"})");
    ASSERT_TRUE(answers.wait_for(3));

    EXPECT_EQ(answers.names(), (std::vector<std::string>{"import_local_backup", "update_mute_mode",
                                                         "send_chat_message"}));
    EXPECT_EQ(answers.value("import_local_backup")["config"]["user_name"], "Rina");
    const json muted = answers.value("update_mute_mode");
    EXPECT_EQ(muted["muted"], true);
    // The mute command carries no name, so Rina can only come from a config read after the import.
    EXPECT_EQ(muted["user_name"], "Rina") << "the write answered the store before the import";
    EXPECT_GE(answers.value("send_chat_message")["profile"]["conversation_count"], 777);

    auto config = db([](Database& d) { return load_app_config(d); });
    ASSERT_TRUE(config.ok());
    EXPECT_TRUE(config->muted) << "the import undid the write sent after it";
    const std::vector<ChatMessage> rows = stored_messages();
    // 5000 imported messages, the user's turn and the reply make 5002. The ASSERT comes first
    // because the index below, size minus 2, needs at least two rows; the EXPECT then checks the
    // exact count.
    ASSERT_GE(rows.size(), 5002u);
    EXPECT_EQ(rows.size(), 5002u);
    // The last row is the reply, so the user's own text is the one before it.
    EXPECT_EQ(rows[rows.size() - 2].content, "hello after the import");
}

TEST_F(SameTick, AReadAfterAResetAnswersTheEmptyStore) {
    // These two calls still run inline and give the first reset something to erase. The mute write
    // sent between the resets does the same for the second.
    ASSERT_TRUE(call("send_chat_message", R"({"message":"before the reset"})").ok());
    ASSERT_TRUE(call("update_mute_mode", R"({"muted":true})").ok());
    on_runtime();
    send("reset_local_account");
    send("bootstrap_bexo");
    send("update_mute_mode", R"({"muted":true})");
    send("reset_local_account");
    send("bootstrap_bexo");
    ASSERT_TRUE(answers.wait_for(5));

    EXPECT_EQ(answers.names(),
              (std::vector<std::string>{"reset_local_account", "bootstrap_bexo", "update_mute_mode",
                                        "reset_local_account", "bootstrap_bexo"}));
    // Locked here for direct access to list. names() and value() take the same mutex, which is not
    // recursive, so neither may be called from here on.
    std::lock_guard lock(answers.mutex);
    // Indexes 1 and 4 are the two bootstrap reads. value() would find only the first of them.
    for (std::size_t i : {1u, 4u}) {
        ASSERT_TRUE(answers.list[i].second.ok());
        const json read = json::parse(answers.list[i].second.value());
        EXPECT_TRUE(read["recent_messages"].empty()) << i;
        EXPECT_EQ(read["onboarding_needed"], true) << i;
        EXPECT_EQ(read["config"]["muted"], false) << i;
    }
    ASSERT_TRUE(answers.list[2].second.ok());
    // The write between the two resets took effect, so the unmuted state read at index 4 is the
    // second reset's doing.
    EXPECT_EQ(json::parse(answers.list[2].second.value())["muted"], true);
}

// A reset waits for a chat sent before it, however long the chat takes: the chat's turns do not
// land in the new store. Reads sent after the chat do not wait for it.
TEST_F(CommandFixture, AResetAfterAChatWaitsForItsAnswer) {
    TaskRuntime runtime(1);
    env.run_in_order = [&](std::function<void()> job) { runtime.run_in_order(std::move(job)); };
    std::mutex mutex;
    std::vector<std::function<void()>> held;  // the chat, not started until the test says
    env.spawn = [&](std::function<void()> task) {
        // The spawn hook is called from the runtime's in-order thread while the test thread reads
        // held, hence the mutex.
        std::lock_guard lock(mutex);
        held.push_back(std::move(task));
    };
    Answers answers;
    dispatch_command(state, env, "send_chat_message", R"({"message":"slow one"})",
                     answers.to("send_chat_message"));
    dispatch_command(state, env, "update_mute_mode", R"({"muted":true})",
                     answers.to("update_mute_mode"));
    dispatch_command(state, env, "reset_local_account", "{}", answers.to("reset_local_account"));
    // Only the mute write can answer now: the chat is held back, and the reset waits for the chat.
    ASSERT_TRUE(answers.wait_for(1));
    EXPECT_EQ(answers.names(), std::vector<std::string>{"update_mute_mode"});

    std::function<void()> chat;
    {
        std::lock_guard lock(mutex);
        ASSERT_EQ(held.size(), 1u) << "the reset did not run on the in-order thread";
        // Copied out so that the chat runs without the mutex, which the spawn hook takes as well.
        chat = held.front();
    }
    // Runs the chat on the test thread. Its end is what lets the waiting reset go on, so both
    // remaining answers follow.
    chat();
    ASSERT_TRUE(answers.wait_for(3));
    EXPECT_EQ(answers.names(), (std::vector<std::string>{"update_mute_mode", "send_chat_message",
                                                         "reset_local_account"}));
    auto rows = db([](Database& d) { return recent_messages(d, 100); });
    ASSERT_TRUE(rows.ok());
    // The chat's turns went into the old store and the reset erased them. Had the reset gone ahead
    // of the chat, they would still be here.
    EXPECT_TRUE(rows->empty());
}

}  // namespace
}  // namespace kivoro
