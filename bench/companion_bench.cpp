// The proactive poll over a large store: does a remark slow down as history and memories grow?
//
//   kivoro_companion_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// Two stores are built once in a temp folder (one transaction each): a small one (1,000
// messages, 50 memories) and a large one (100,000 messages, 5,000 memories, a tenth of them
// habit topics). The argument is the number of messages. The clock is pinned, so the pet's needs
// do not change between iterations.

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
#include "db/profile_store.hpp"
#include "db/schema.hpp"
#include "db/settings.hpp"
#include "db/sqlite.hpp"
#include "lib/app/app_state.hpp"
#include "lib/companion/proactive_engine.hpp"
#include "records/clock.hpp"

namespace kivoro {
namespace {

namespace fs = std::filesystem;

constexpr int kSmallHistory = 1'000;
constexpr int kLargeHistory = 100'000;
// One memory per 20 messages gives the 50 and 5,000 memories of the two stores.
constexpr int kMessagesPerMemory = 20;

const char* const kUserLines[] = {
    "tolong bantu debug server kantor dong",
    "aku lagi capek banget hari ini",
    "bikin jadwal meeting besok ya",
    "can you help me study for the exam",
    "play some music on spotify",
};

// std::exit does not unwind the stack, so a store still under construction is not destroyed and
// its temp folder stays on disk.
[[noreturn]] void die(const std::string& what, const std::string& error) {
    std::fprintf(stderr, "%s: %s\n", what.c_str(), error.c_str());
    std::exit(1);
}

// Owns one temp folder and the application state whose database lies in it, from construction to
// destruction.
class BenchCompanion {
  public:
    // The schema comes first, then the rows, and only then does the database move into the state,
    // so filling works on the plain connection.
    explicit BenchCompanion(int messages) {
        std::string pattern =
            (fs::temp_directory_path() / "kivoro-companion-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        dir_ = pattern;
        auto opened = Database::open(dir_ / "poddo.sqlite3");
        if (!opened.ok()) die("open", opened.error().display());
        Database db = std::move(opened).value();
        if (auto made = init_schema(db); !made.ok()) die("init_schema", made.error().display());
        fill(db, messages);
        state = std::make_unique<AppState>(std::move(db), AiConfig{});
    }
    // The state goes first so that the database is let go before its files are deleted. The
    // error_code overload keeps a failed removal from throwing out of the destructor.
    ~BenchCompanion() {
        state.reset();
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    // A copy would remove the same folder a second time.
    BenchCompanion(const BenchCompanion&) = delete;
    BenchCompanion& operator=(const BenchCompanion&) = delete;

    // Lets the next poll speak: the last remark long ago, the pet idle and fed.
    void allow_remark() {
        auto reset = with_db(*state, [](Database& db) {
            return db.execute(
                "UPDATE bexo_profile SET last_nudge_at = '', activity_state = 'idle', "
                "wake_pending = 0, hunger = 80, energy = 80");
        });
        if (!reset.ok()) die("allow_remark", reset.error());
    }

    std::unique_ptr<AppState> state;

  private:
    // Everything is written in one transaction, which spares a commit per row. The stamps start
    // 200 days back (288,000 minutes) and advance one minute per message, so even 100,000 messages
    // end about 130 days before now.
    void fill(Database& db, int messages) {
        const TimePoint base = clock_now() - std::chrono::hours(24 * 200);
        auto tx = Transaction::begin(db);
        if (!tx.ok()) die("begin", tx.error().display());
        for (int i = 0; i < messages; ++i) {
            set_clock_for_testing(base + std::chrono::minutes(i));
            const bool user = i % 2 == 0;
            auto added = append_message(
                db, user ? "user" : "assistant",
                user ? std::string(kUserLines[(i / 2) % std::size(kUserLines)])
                     : "message number " + std::to_string(i) + " with a sentence of chat text",
                user ? "thinking" : "happy");
            if (!added.ok()) die("append_message", added.error().display());
            if (i % kMessagesPerMemory == 0) {
                const int m = i / kMessagesPerMemory;
                // Every tenth memory is a habit, and m % 40 leaves just four topic names: m = 0,
                // 10, 20, 30 give topics 0, 10, 20, 30, and m = 40 is topic 0 again. The fact
                // types are all distinct.
                const std::string type = m % 10 == 0 ? "habit_topic_" + std::to_string(m % 40)
                                                     : "fact_" + std::to_string(m);
                // Spreads the scores over 0 to 0.999 in a fixed order, the same on every run: m =
                // 1 gives 0.919, m = 2 gives 0.838. The largest product, 4999 * 7919, still fits
                // an int.
                auto stored = insert_memory(db, type, "memory " + std::to_string(m),
                                            static_cast<double>((m * 7919) % 1000) / 1000.0);
                if (!stored.ok()) die("insert_memory", stored.error().display());
            }
        }
        // Drops the test clock, so what follows no longer runs at the last message's time.
        set_clock_for_testing(std::nullopt);
        PreferencesInput prefs;
        prefs.language = "en";
        prefs.user_name = "Rina";
        if (auto done = complete_onboarding(db, prefs); !done.ok()) {
            die("complete_onboarding", done.error().display());
        }
        if (auto done = tx->commit(); !done.ok()) die("commit", done.error().display());
    }

    fs::path dir_;
};

// Builds a store on first use and keeps it until the program exits. Google Benchmark calls a
// benchmark function several times, and both benchmarks share the stores, so the costly fill
// happens once per size. Changes made by one run remain for the next.
BenchCompanion& store_for(int messages) {
    static std::map<int, std::unique_ptr<BenchCompanion>> stores;
    auto& slot = stores[messages];
    if (!slot) slot = std::make_unique<BenchCompanion>(messages);
    return *slot;
}

// A poll that speaks: catalogue remark with its context reads, the stored turn and the mark.
void BM_ProactiveRemark(benchmark::State& state) {
    BenchCompanion& store = store_for(static_cast<int>(state.range(0)));
    ScopedClock clock(clock_now());
    for (auto _ : state) {
        // The reset is kept out of the measured time. It is needed before each poll, since the
        // previous remark would otherwise hold this one back and the check below would report an
        // error.
        state.PauseTiming();
        store.allow_remark();
        state.ResumeTiming();
        auto payload = generate_proactive_event(*store.state, std::nullopt);
        if (!payload.ok() || !payload->event) state.SkipWithError("no remark");
        benchmark::DoNotOptimize(payload);
    }
}

// A poll within the two-minute spacing: refresh only.
void BM_ProactiveQuietPoll(benchmark::State& state) {
    BenchCompanion& store = store_for(static_cast<int>(state.range(0)));
    // With the clock standing still, the spacing cannot run out during the loop, however many
    // iterations it takes.
    ScopedClock clock(clock_now());
    store.allow_remark();
    // This untimed poll follows a reset, so it can speak and leave the fresh mark that keeps the
    // polls in the loop quiet.
    if (!generate_proactive_event(*store.state, std::nullopt).ok()) state.SkipWithError("poll");
    for (auto _ : state) {
        auto payload = generate_proactive_event(*store.state, std::nullopt);
        // A remark here counts as an error, because its cost would be mixed into the quiet figure.
        if (!payload.ok() || payload->event) state.SkipWithError("expected a quiet poll");
        benchmark::DoNotOptimize(payload);
    }
}

// Registers a benchmark once per store size; the argument reaches it as state.range(0) and selects
// the store.
#define KIVORO_COMPANION_BENCH(fn) \
    BENCHMARK(fn)->Arg(kSmallHistory)->Arg(kLargeHistory)->Unit(benchmark::kMicrosecond)

KIVORO_COMPANION_BENCH(BM_ProactiveRemark);
KIVORO_COMPANION_BENCH(BM_ProactiveQuietPoll);

}  // namespace
}  // namespace kivoro

BENCHMARK_MAIN();
