#include "records/clock.hpp"

#include <atomic>
#include <cstdint>
#include <limits>

namespace kivoro {

namespace {

constexpr std::int64_t kUnpinned = std::numeric_limits<std::int64_t>::min();
std::atomic<std::int64_t> pinned_ns{kUnpinned};

}  // namespace

TimePoint clock_now() {
    std::int64_t ns = pinned_ns.load(std::memory_order_relaxed);
    if (ns != kUnpinned) return TimePoint(std::chrono::nanoseconds(ns));
    return std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now());
}

void set_clock_for_testing(std::optional<TimePoint> at) {
    pinned_ns.store(at ? at->time_since_epoch().count() : kUnpinned, std::memory_order_relaxed);
}

}  // namespace kivoro
