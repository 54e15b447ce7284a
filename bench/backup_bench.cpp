// Export and import of a full store: 5,000 messages and 4,000 memories (the import's limits).
// Export by the size of the history: BM_ExportHistory/100 and /100000 side by side (the export
// writes the newest 5,000 messages, so the larger one should cost a small multiple of the other).
//
// Time: Google Benchmark repetitions; read the _median rows.
// Memory: every operator new/delete of the process is counted (usable size of each block), and
// each measured call reports its peak above the level before it ("heap_peak_MiB"). SQLite
// allocates with malloc, so its own peak comes from sqlite3_memory_highwater
// ("sqlite_peak_MiB"). "max_rss_MiB" is the process's resident high-water mark so far.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "counted_heap.hpp"
#include "db/schema.hpp"
#include "lib/app/app_state.hpp"
#include "lib/backup/backup_export.hpp"
#include "lib/backup/backup_import.hpp"
#include "lib/commands/command_dispatch.hpp"
#include "records/clock.hpp"

namespace {

using namespace kivoro;
using bench::heap_current;
using bench::heap_peak;

constexpr double kMiB = 1024.0 * 1024.0;

// Fills a store up to the import's limits with texts of a typical chat length.
constexpr const char* kFill = R"sql(
BEGIN;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000)
INSERT INTO messages (role, content, emotion, created_at)
SELECT CASE i % 2 WHEN 0 THEN 'assistant' ELSE 'user' END,
       'Message ' || i || ': ' || substr(replace(hex(zeroblob(120)), '00', 'ab c'), 1, 40 + i % 360),
       CASE i % 2 WHEN 0 THEN 'happy' ELSE 'thinking' END,
       '2024-05-01T12:00:00.000+00:00'
FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000)
INSERT INTO memories (memory_type, content, importance_score, created_at, updated_at)
SELECT 'habit:' || (i % 50), 'User fact number ' || i || ' about tea, music and work',
       (i % 100) / 100.0, '2024-05-01T12:00:00+00:00', '2024-05-01T12:00:00+00:00'
FROM n;
COMMIT;
)sql";

// `n` chat messages of a typical length, nothing else.
std::string history_fill(int n) {
    return "BEGIN; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
           std::to_string(n) +
           ") INSERT INTO messages (role, content, emotion, created_at) SELECT CASE i % 2 WHEN 0 "
           "THEN 'assistant' ELSE 'user' END, 'Message ' || i || ': ' || "
           "substr(replace(hex(zeroblob(120)), '00', 'ab c'), 1, 40 + i % 360), CASE i % 2 WHEN "
           "0 THEN 'happy' ELSE 'thinking' END, '2024-05-01T12:00:00.000+00:00' FROM n; COMMIT;";
}

struct BenchStore {
    std::filesystem::path dir;
    std::unique_ptr<AppState> state;

    explicit BenchStore(bool filled, const std::string& fill = kFill) {
        char pattern[] = "/tmp/kivoro-backup-bench-XXXXXX";
        if (mkdtemp(pattern) == nullptr) std::abort();
        dir = pattern;
        auto db = Database::open(dir / "poddo.sqlite3");
        if (!db.ok() || !init_schema(*db).ok()) std::abort();
        if (filled && !db->exec(fill).ok()) std::abort();
        state = std::make_unique<AppState>(std::move(db).value(), AiConfig{});
    }
    ~BenchStore() {
        state.reset();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

double max_rss_mib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) * 1024.0 / kMiB;  // ru_maxrss is in KiB
}

// Peak heap and SQLite memory of one call, above their levels before it.
template <class Fn>
void measure_peak(benchmark::State& state, double& heap_mib, double& sqlite_mib, Fn&& call) {
    state.PauseTiming();
    const long long base = heap_current.load();
    heap_peak.store(base);
    const long long sqlite_base = sqlite3_memory_used();
    sqlite3_memory_highwater(1);
    state.ResumeTiming();
    call();
    state.PauseTiming();
    heap_mib = std::max(heap_mib, static_cast<double>(heap_peak.load() - base) / kMiB);
    sqlite_mib =
        std::max(sqlite_mib, static_cast<double>(sqlite3_memory_highwater(0) - sqlite_base) / kMiB);
    state.ResumeTiming();
}

void BM_ExportFullStore(benchmark::State& state) {
    BenchStore store(true);
    double heap_mib = 0;
    double sqlite_mib = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        measure_peak(state, heap_mib, sqlite_mib, [&] {
            auto text = export_local_backup(*store.state);
            if (!text.ok()) state.SkipWithError(text.error().c_str());
            bytes = text.ok() ? text->size() : 0;
            benchmark::DoNotOptimize(text);
        });
    }
    state.counters["backup_MiB"] = static_cast<double>(bytes) / kMiB;
    state.counters["heap_peak_MiB"] = heap_mib;
    state.counters["sqlite_peak_MiB"] = sqlite_mib;
    state.counters["max_rss_MiB"] = max_rss_mib();
}

void BM_ExportHistory(benchmark::State& state) {
    BenchStore store(true, history_fill(static_cast<int>(state.range(0))));
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto text = export_local_backup(*store.state);
        if (!text.ok()) state.SkipWithError(text.error().c_str());
        bytes = text.ok() ? text->size() : 0;
        benchmark::DoNotOptimize(text);
    }
    state.counters["backup_MiB"] = static_cast<double>(bytes) / kMiB;
}

void BM_ImportFullStore(benchmark::State& state) {
    std::string text;
    {
        BenchStore source(true);
        auto exported = export_local_backup(*source.state);
        if (!exported.ok()) {
            state.SkipWithError(exported.error().c_str());
            return;
        }
        text = std::move(exported).value();
    }
    BenchStore target(false);
    const MainWindowLookup env = [] { return std::optional<WindowHandle>(); };
    double heap_mib = 0;
    double sqlite_mib = 0;
    for (auto _ : state) {
        measure_peak(state, heap_mib, sqlite_mib, [&] {
            auto payload = import_local_backup(*target.state, env, text);
            if (!payload.ok()) state.SkipWithError(payload.error().c_str());
            benchmark::DoNotOptimize(payload);
        });
    }
    state.counters["backup_MiB"] = static_cast<double>(text.size()) / kMiB;
    state.counters["heap_peak_MiB"] = heap_mib;
    state.counters["sqlite_peak_MiB"] = sqlite_mib;
    state.counters["max_rss_MiB"] = max_rss_mib();
}

BENCHMARK(BM_ExportFullStore)->Unit(benchmark::kMillisecond)->Repetitions(9);
BENCHMARK(BM_ImportFullStore)->Unit(benchmark::kMillisecond)->Repetitions(9);
BENCHMARK(BM_ExportHistory)
    ->Arg(100)
    ->Arg(5'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5);

}  // namespace

BENCHMARK_MAIN();
