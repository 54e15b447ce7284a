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

std::int64_t whole_seconds_between(TimePoint from, TimePoint to) {
    // Whole seconds and the sub-second rests apart, so no nanosecond count can overflow.
    const auto from_s = std::chrono::floor<std::chrono::seconds>(from);
    const auto to_s = std::chrono::floor<std::chrono::seconds>(to);
    std::int64_t secs = to_s.time_since_epoch().count() - from_s.time_since_epoch().count();
    const std::int64_t frac = (to - to_s).count() - (from - from_s).count();
    if (secs > 0 && frac < 0) --secs;
    if (secs < 0 && frac > 0) ++secs;
    return secs;
}

TimePoint add_seconds(TimePoint at, std::chrono::seconds delta) {
    std::int64_t delta_ns = 0;
    std::int64_t sum = 0;
    if (__builtin_mul_overflow(delta.count(), std::int64_t{1'000'000'000}, &delta_ns) ||
        __builtin_add_overflow(at.time_since_epoch().count(), delta_ns, &sum)) {
        return delta.count() > 0 ? TimePoint::max() : TimePoint::min();
    }
    return TimePoint(std::chrono::nanoseconds(sum));
}

void set_clock_for_testing(std::optional<TimePoint> at) {
    pinned_ns.store(at ? at->time_since_epoch().count() : kUnpinned, std::memory_order_relaxed);
}

}  // namespace kivoro
