#pragma once

// The one clock of the core. Tests pin it to any instant; the process otherwise reads the
// system clock.

#include <chrono>
#include <cstdint>
#include <optional>

namespace kivoro {

using TimePoint = std::chrono::time_point<std::chrono::system_clock, std::chrono::nanoseconds>;

// The current time: the pinned instant when one is set, else the system clock.
TimePoint clock_now();

// Whole seconds from `from` to `to`, truncated toward zero (negative when `to` is earlier).
// Exact for any two clock values, however far apart.
std::int64_t whole_seconds_between(TimePoint from, TimePoint to);

// `at` moved by `delta`, held within the clock's range.
TimePoint add_seconds(TimePoint at, std::chrono::seconds delta);

// Pins the clock to `at` (nullopt releases it). Meant for tests and benchmarks.
void set_clock_for_testing(std::optional<TimePoint> at);

// Pins the clock for the lifetime of the guard.
class ScopedClock {
  public:
    explicit ScopedClock(TimePoint at) { set_clock_for_testing(at); }
    ~ScopedClock() { set_clock_for_testing(std::nullopt); }
    void set(TimePoint at) { set_clock_for_testing(at); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
};

}  // namespace kivoro
