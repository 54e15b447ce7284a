// Store operations over a large history: does any of them grow with the number of stored
// messages and memories?
//
//   kivoro_store_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// Each benchmark runs on two stores built once in a temp folder (one transaction each): a
// small one (1,000 messages, 50 memories) and a large one (100,000 messages, 5,000 memories).
// The argument is the number of messages.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "db/history.hpp"
#include "db/memories.hpp"
#include "db/pet_state.hpp"
#include "db/schema.hpp"
#include "db/sqlite.hpp"
#include "lib/app/app_state.hpp"
#include "lib/commands/command_dispatch.hpp"
#include "records/clock.hpp"

namespace kivoro {
namespace {

namespace fs = std::filesystem;

constexpr int kSmallHistory = 1'000;
constexpr int kLargeHistory = 100'000;
constexpr int kMessagesPerMemory = 20;

[[noreturn]] void die(const std::string& what, const DbError& error) {
    std::fprintf(stderr, "%s: %s\n", what.c_str(), error.display().c_str());
    std::exit(1);
}

class BenchStore {
  public:
    explicit BenchStore(int messages) {
        std::string pattern = (fs::temp_directory_path() / "kivoro-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        dir_ = pattern;
        auto opened = Database::open(dir_ / "poddo.sqlite3");
        if (!opened.ok()) die("open", opened.error());
        db = std::move(opened).value();
        if (auto made = init_schema(db); !made.ok()) die("init_schema", made.error());
        fill(messages);
    }
    ~BenchStore() {
        state_.reset();
        db = Database();
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    BenchStore(const BenchStore&) = delete;
    BenchStore& operator=(const BenchStore&) = delete;

    Database db;

    // The same store behind a second connection, as the command layer sees it.
    const std::shared_ptr<AppState>& state() {
        if (!state_) {
            auto opened = Database::open(dir_ / "poddo.sqlite3");
            if (!opened.ok()) die("open", opened.error());
            if (auto set = apply_journal_settings(*opened); !set.ok()) die("journal", set.error());
            state_ = std::make_shared<AppState>(std::move(opened).value(), AiConfig{});
        }
        return state_;
    }

  private:
    void fill(int messages) {
        // Spread the rows over past days so times and scores vary like a real store's.
        const TimePoint base = clock_now() - std::chrono::hours(24 * 200);
        auto tx = Transaction::begin(db);
        if (!tx.ok()) die("begin", tx.error());
        for (int i = 0; i < messages; ++i) {
            set_clock_for_testing(base + std::chrono::minutes(i));
            const bool user = i % 2 == 0;
            auto added = append_message(db, user ? "user" : "assistant",
                                        "message number " + std::to_string(i) +
                                            " with a sentence or two of ordinary chat text",
                                        user ? "thinking" : "happy");
            if (!added.ok()) die("append_message", added.error());
            if (i % kMessagesPerMemory == 0) {
                const int m = i / kMessagesPerMemory;
                const std::string type = m % 3 == 0 ? "habit_topic_" + std::to_string(m % 40)
                                                    : "fact_" + std::to_string(m);
                auto stored = insert_memory(db, type, "memory " + std::to_string(m),
                                            static_cast<double>((m * 7919) % 1000) / 1000.0);
                if (!stored.ok()) die("insert_memory", stored.error());
            }
        }
        set_clock_for_testing(std::nullopt);
        if (auto done = tx->commit(); !done.ok()) die("commit", done.error());
    }

    fs::path dir_;
    std::shared_ptr<AppState> state_;
};

BenchStore& store_for(int messages) {
    static std::map<int, std::unique_ptr<BenchStore>> stores;
    auto& slot = stores[messages];
    if (!slot) slot = std::make_unique<BenchStore>(messages);
    return *slot;
}

void BM_RefreshProfile(benchmark::State& state) {
    Database& db = store_for(static_cast<int>(state.range(0))).db;
    for (auto _ : state) {
        auto p = refresh_profile(db);
        if (!p.ok()) state.SkipWithError(p.error().display().c_str());
        benchmark::DoNotOptimize(p);
    }
}

void BM_AppendMessage(benchmark::State& state) {
    Database& db = store_for(static_cast<int>(state.range(0))).db;
    for (auto _ : state) {
        auto m = append_message(db, "user", "halo, apa kabar hari ini?", "thinking");
        if (!m.ok()) state.SkipWithError(m.error().display().c_str());
        benchmark::DoNotOptimize(m);
    }
}

void BM_RecentMessages72(benchmark::State& state) {
    Database& db = store_for(static_cast<int>(state.range(0))).db;
    for (auto _ : state) {
        auto list = recent_messages(db, 72);
        if (!list.ok() || list->size() != 72) state.SkipWithError("recent_messages");
        benchmark::DoNotOptimize(list);
    }
}

void BM_ImportantMemories12(benchmark::State& state) {
    Database& db = store_for(static_cast<int>(state.range(0))).db;
    for (auto _ : state) {
        auto list = important_memories(db, 12);
        if (!list.ok() || list->size() != 12) state.SkipWithError("important_memories");
        benchmark::DoNotOptimize(list);
    }
}

void BM_TopMemoryTypeKeys8(benchmark::State& state) {
    Database& db = store_for(static_cast<int>(state.range(0))).db;
    for (auto _ : state) {
        auto list = top_memory_type_keys(db, "habit_topic_", 8);
        if (!list.ok()) state.SkipWithError("top_memory_type_keys");
        benchmark::DoNotOptimize(list);
    }
}

// The commands' host with the store jobs run inline.
Host inline_host() {
    Host host;
    host.run_in_order = [](std::function<void()> job) { job(); };
    return host;
}

// A store command through the command table, JSON in and out, as the bridge calls it.
void run_command(benchmark::State& state, const char* name) {
    const auto& app = store_for(static_cast<int>(state.range(0))).state();
    const Host host = inline_host();
    for (auto _ : state) {
        bool ok = false;
        dispatch_command(app, host, name, "{}", [&](Result<std::string, std::string> reply) {
            ok = reply.ok();
            benchmark::DoNotOptimize(reply);
        });
        if (!ok) state.SkipWithError(name);
    }
}

// The pet's onboarding is not done, so every poll is quiet.
void BM_BootstrapCommand(benchmark::State& state) {
    run_command(state, "bootstrap_bexo");
}

void BM_QuietProactiveCommand(benchmark::State& state) {
    run_command(state, "generate_proactive_event");
}

// The small store plus one 60 MB turn stored whole by an earlier version: the snapshot shows
// it at the text bound, so it should cost little more than BM_BootstrapCommand/1000.
void BM_BootstrapWithOversizedOldTurn(benchmark::State& state) {
    static BenchStore* store = [] {
        static BenchStore made(kSmallHistory);
        auto added = made.db.exec(
            "INSERT INTO messages (role, content, emotion, created_at) VALUES ('assistant', "
            "printf('%.60000000c', 'x'), 'happy', '')");
        if (!added.ok()) die("oversized turn", added.error());
        return &made;
    }();
    const Host host = inline_host();
    for (auto _ : state) {
        std::size_t bytes = 0;
        dispatch_command(store->state(), host, "bootstrap_bexo", "{}",
                         [&](Result<std::string, std::string> reply) {
                             if (reply.ok()) bytes = reply->size();
                         });
        if (bytes == 0) state.SkipWithError("bootstrap_bexo");
        state.counters["reply_bytes"] = static_cast<double>(bytes);
    }
}

#define KIVORO_STORE_BENCH(fn) \
    BENCHMARK(fn)->Arg(kSmallHistory)->Arg(kLargeHistory)->Unit(benchmark::kMicrosecond)

KIVORO_STORE_BENCH(BM_RefreshProfile);
KIVORO_STORE_BENCH(BM_AppendMessage);
KIVORO_STORE_BENCH(BM_RecentMessages72);
KIVORO_STORE_BENCH(BM_ImportantMemories12);
KIVORO_STORE_BENCH(BM_TopMemoryTypeKeys8);
KIVORO_STORE_BENCH(BM_BootstrapCommand);
KIVORO_STORE_BENCH(BM_QuietProactiveCommand);
BENCHMARK(BM_BootstrapWithOversizedOldTurn)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kivoro

BENCHMARK_MAIN();
