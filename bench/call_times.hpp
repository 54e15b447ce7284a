#pragma once

// Per-call times for benchmarks that compare an app path with its baseline in one run.
//
// time_each_call() runs a benchmark's loop and times every call on its own;
// time_side_by_side() lets an app call and its baseline take turns in one loop. The samples of
// all repetitions are kept under the row's key. print_call_summary() then prints, per row, the
// median, p99 and mean over all calls with the spread (lowest and highest) of the repetitions'
// medians, and the ratio table "app / baseline = ratio" of the medians with their difference.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <numeric>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace kivoro::bench {

struct CallSamples {
    std::vector<double> all_us;
    std::vector<double> repetition_medians_us;
};

// Rows in the order they first ran.
inline std::vector<std::pair<std::string, CallSamples>>& call_rows() {
    static std::vector<std::pair<std::string, CallSamples>> rows;
    return rows;
}

inline CallSamples& call_row(const std::string& key) {
    auto& rows = call_rows();
    for (auto& [name, samples] : rows) {
        if (name == key) return samples;
    }
    return rows.emplace_back(key, CallSamples{}).second;
}

inline double percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0;
    const auto at = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at),
                     values.end());
    return values[at];
}

// Repetition results of one row: counters p50_us and p99_us (suffixed by the row's tag when
// several rows share a benchmark), and the samples kept for the summary.
inline void record_row(benchmark::State& state, const std::string& key, const std::string& tag,
                       const std::vector<double>& us) {
    const double p50 = percentile(us, 0.5);
    state.counters["p50_us" + tag] = p50;
    state.counters["p99_us" + tag] = percentile(us, 0.99);
    CallSamples& row = call_row(key);
    row.repetition_medians_us.push_back(p50);
    row.all_us.insert(row.all_us.end(), us.begin(), us.end());
}

inline double elapsed_us(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
        .count();
}

// The benchmark loop with each call of `call` timed on its own.
template <class Fn>
void time_each_call(benchmark::State& state, const std::string& key, Fn&& call) {
    std::vector<double> us;
    us.reserve(static_cast<std::size_t>(state.max_iterations));
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        call();
        us.push_back(elapsed_us(start));
    }
    record_row(state, key, "", us);
}

struct TimedCall {
    std::string key;
    std::string tag;  // counter suffix, e.g. "_base"
    std::function<void()> call;
};

// The benchmark loop with the calls taking turns within each iteration, each timed on its own:
// on a shared machine the app and its baseline then see the same load.
inline void time_side_by_side(benchmark::State& state, const std::vector<TimedCall>& calls) {
    std::vector<std::vector<double>> us(calls.size());
    for (auto& row : us) row.reserve(static_cast<std::size_t>(state.max_iterations));
    for (auto _ : state) {
        for (std::size_t i = 0; i < calls.size(); ++i) {
            const auto start = std::chrono::steady_clock::now();
            calls[i].call();
            us[i].push_back(elapsed_us(start));
        }
    }
    for (std::size_t i = 0; i < calls.size(); ++i) {
        record_row(state, calls[i].key, calls[i].tag, us[i]);
    }
}

struct Ratio {
    std::string label;
    std::string app;       // key of the app row
    std::string baseline;  // key of the baseline row
    // What the ratio is held against, shown next to it ("< 1.2"); empty for none.
    std::string target;
};

inline double median_us(const std::string& key) {
    for (const auto& [name, samples] : call_rows()) {
        if (name == key) return percentile(samples.all_us, 0.5);
    }
    return 0;
}

inline void print_call_summary(std::span<const Ratio> ratios) {
    std::printf("\n%-44s %12s %12s %12s %25s %9s\n", "per call", "median_us", "p99_us", "mean_us",
                "repetition medians (us)", "calls");
    for (const auto& [name, samples] : call_rows()) {
        const auto [low, high] = std::minmax_element(samples.repetition_medians_us.begin(),
                                                     samples.repetition_medians_us.end());
        const double mean = std::accumulate(samples.all_us.begin(), samples.all_us.end(), 0.0) /
                            static_cast<double>(std::max<std::size_t>(samples.all_us.size(), 1));
        std::printf("%-44s %12.2f %12.2f %12.2f %12.2f..%-11.2f %9zu\n", name.c_str(),
                    percentile(samples.all_us, 0.5), percentile(samples.all_us, 0.99), mean, *low,
                    *high, samples.all_us.size());
    }
    if (ratios.empty()) return;
    std::printf("\n%-44s %12s %12s %8s %12s %s\n", "app / baseline", "app_us", "baseline_us",
                "ratio", "app-base_us", "target");
    for (const Ratio& ratio : ratios) {
        const double app = median_us(ratio.app);
        const double baseline = median_us(ratio.baseline);
        if (app == 0 || baseline == 0) continue;
        std::printf("%-44s %12.2f %12.2f %8.2f %12.2f %s\n", ratio.label.c_str(), app, baseline,
                    app / baseline, app - baseline, ratio.target.c_str());
    }
}

// main() of a benchmark program that ends with the summary.
inline int run_with_summary(int argc, char** argv, std::span<const Ratio> ratios) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    print_call_summary(ratios);
    benchmark::Shutdown();
    return 0;
}

}  // namespace kivoro::bench
