#pragma once

// Time readings the pet's lines use: UTC seconds and nanoseconds for seeds, and the local hour
// and minute from the system time zone.

#include <cstdint>
#include <string>

#include "records/clock.hpp"

namespace kivoro {

// Whole seconds since the Unix epoch (rounded down).
std::int64_t unix_seconds(TimePoint at);

// Nanoseconds since the Unix epoch; 0 before the epoch.
std::uint64_t unix_nanos(TimePoint at);

struct LocalClockReading {
    int hour = 0;    // 0..23
    int minute = 0;  // 0..59
};

// Hour and minute of `at` in the system time zone (TZ is re-read on every call).
LocalClockReading local_clock(TimePoint at);

// The local hour and minute of clock_now().
inline LocalClockReading local_clock_now() {
    return local_clock(clock_now());
}

// `at` in the system time zone, formatted with strftime.
std::string format_local_time(TimePoint at, const char* pattern);

}  // namespace kivoro
