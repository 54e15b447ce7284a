#pragma once

// The one clock of the core, and instants in UTC: arithmetic, Unix counts and RFC 3339 text.
// Tests pin the clock to any instant; the process otherwise reads the system clock. Local wall
// clock times are in records/local_time.hpp.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kivoro {

using TimePoint = std::chrono::time_point<std::chrono::system_clock, std::chrono::nanoseconds>;

// The current time: the pinned instant when one is set, else the system clock.
TimePoint clock_now();

// Whole seconds from `from` to `to`, truncated toward zero (negative when `to` is earlier).
// Exact for any two clock values, however far apart.
std::int64_t whole_seconds_between(TimePoint from, TimePoint to);

// `at` moved by `delta`, held within the clock's range.
TimePoint add_seconds(TimePoint at, std::chrono::seconds delta);

// Whole seconds since the Unix epoch (rounded down).
std::int64_t unix_seconds(TimePoint at);

// Nanoseconds since the Unix epoch; 0 before the epoch.
std::uint64_t unix_nanos(TimePoint at);

// The current time (clock_now) as RFC 3339 UTC text with "+00:00" and a 0/3/6/9-digit fraction.
std::string now_iso();
std::string format_iso(TimePoint at);

// `at` in UTC, formatted with strftime.
std::string format_utc_time(TimePoint at, const char* pattern);

// Age in UTC calendar days of an RFC 3339 time, the first day counting as 1; an unreadable
// time counts as the present.
std::uint32_t days_since(std::string_view time_text);

// RFC 3339 date-time with any offset ("Z" or numeric), fraction optional.
std::optional<TimePoint> parse_iso(std::string_view time_text);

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
