#pragma once

// Wall-clock date and time in the system time zone (TZ is re-read on every call), and the
// conversions between it and instants.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "records/clock.hpp"

namespace kivoro {

struct LocalDateTime {
    std::chrono::year_month_day date{};
    int hour = 0;
    int minute = 0;
    int second = 0;

    bool operator==(const LocalDateTime&) const = default;
};

// `at` on the local wall clock.
LocalDateTime local_date_time(TimePoint at);

// The instant of a local date and time: none when a clock change skips it; of two instants (a
// time repeated by a clock change) the earlier.
std::optional<TimePoint> local_to_instant(const LocalDateTime& local);

// Seconds on a plain scale without time zone, for comparing and moving local times.
std::int64_t wall_seconds(const LocalDateTime& local);
LocalDateTime from_wall_seconds(std::int64_t seconds);

// "%Y-%m-%d %H:%M".
std::string format_local_minute(const LocalDateTime& local);

// Year, month and day form a real calendar date (month 1..12, day within the month).
std::optional<std::chrono::year_month_day> make_date(int year, int month, int day);

struct LocalClockReading {
    int hour = 0;    // 0..23
    int minute = 0;  // 0..59
};

// Hour and minute of `at` on the local wall clock.
LocalClockReading local_clock(TimePoint at);

// The local hour and minute of clock_now().
inline LocalClockReading local_clock_now() {
    return local_clock(clock_now());
}

// `at` on the local wall clock, formatted with strftime.
std::string format_local_time(TimePoint at, const char* pattern);

}  // namespace kivoro
