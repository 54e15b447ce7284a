#include "records/clock.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <limits>

namespace kivoro {

namespace {

using std::chrono::days;
using std::chrono::floor;
using std::chrono::nanoseconds;
using std::chrono::seconds;
using std::chrono::sys_days;

constexpr std::int64_t kUnpinned = std::numeric_limits<std::int64_t>::min();
std::atomic<std::int64_t> pinned_ns{kUnpinned};

// Reads exactly `width` decimal digits at `pos`, advancing it.
bool read_digits(std::string_view text, std::size_t& pos, std::size_t width, int& value) {
    if (pos + width > text.size()) return false;
    int result = 0;
    for (std::size_t i = 0; i < width; ++i) {
        const char c = text[pos + i];
        if (c < '0' || c > '9') return false;
        result = result * 10 + (c - '0');
    }
    pos += width;
    value = result;
    return true;
}

bool read_char(std::string_view text, std::size_t& pos, std::string_view allowed) {
    if (pos >= text.size() || allowed.find(text[pos]) == std::string_view::npos) return false;
    ++pos;
    return true;
}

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

std::int64_t unix_seconds(TimePoint at) {
    return std::chrono::floor<std::chrono::seconds>(at.time_since_epoch()).count();
}

std::uint64_t unix_nanos(TimePoint at) {
    const auto ns = at.time_since_epoch().count();
    return ns < 0 ? 0 : static_cast<std::uint64_t>(ns);
}

std::string format_iso(TimePoint at) {
    const sys_days day = floor<days>(at);
    const std::chrono::year_month_day date{day};
    const nanoseconds in_day = at - day;
    const std::int64_t ns = in_day.count();
    const std::int64_t total_seconds = ns / 1'000'000'000;
    const std::int64_t fraction = ns % 1'000'000'000;

    std::array<char, 64> buf{};
    int n = std::snprintf(buf.data(), buf.size(), "%04d-%02u-%02uT%02d:%02d:%02d",
                          static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                          static_cast<unsigned>(date.day()), static_cast<int>(total_seconds / 3600),
                          static_cast<int>(total_seconds / 60 % 60),
                          static_cast<int>(total_seconds % 60));
    std::string out(buf.data(), static_cast<std::size_t>(n));
    if (fraction != 0) {
        if (fraction % 1'000'000 == 0) {
            n = std::snprintf(buf.data(), buf.size(), ".%03d",
                              static_cast<int>(fraction / 1'000'000));
        } else if (fraction % 1'000 == 0) {
            n = std::snprintf(buf.data(), buf.size(), ".%06d", static_cast<int>(fraction / 1'000));
        } else {
            n = std::snprintf(buf.data(), buf.size(), ".%09d", static_cast<int>(fraction));
        }
        out.append(buf.data(), static_cast<std::size_t>(n));
    }
    out += "+00:00";
    return out;
}

std::string now_iso() {
    return format_iso(clock_now());
}

std::optional<TimePoint> parse_iso(std::string_view text) {
    std::size_t pos = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!read_digits(text, pos, 4, year) || !read_char(text, pos, "-") ||
        !read_digits(text, pos, 2, month) || !read_char(text, pos, "-") ||
        !read_digits(text, pos, 2, day) || !read_char(text, pos, "Tt") ||
        !read_digits(text, pos, 2, hour) || !read_char(text, pos, ":") ||
        !read_digits(text, pos, 2, minute) || !read_char(text, pos, ":") ||
        !read_digits(text, pos, 2, second)) {
        return std::nullopt;
    }
    // Seconds may be 60 for a leap second; it rolls into the next minute.
    if (hour > 23 || minute > 59 || second > 60) return std::nullopt;

    std::int64_t fraction_ns = 0;
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        std::size_t digits = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            if (++digits > 9) return std::nullopt;
            fraction_ns = fraction_ns * 10 + (text[pos] - '0');
            ++pos;
        }
        if (digits == 0) return std::nullopt;
        for (std::size_t i = digits; i < 9; ++i) fraction_ns *= 10;
    }

    std::int64_t offset_seconds = 0;
    if (read_char(text, pos, "Zz")) {
        offset_seconds = 0;
    } else if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        const bool negative = text[pos] == '-';
        ++pos;
        int offset_hour = 0, offset_minute = 0;
        if (!read_digits(text, pos, 2, offset_hour) || !read_char(text, pos, ":") ||
            !read_digits(text, pos, 2, offset_minute)) {
            return std::nullopt;
        }
        if (offset_hour > 23 || offset_minute > 59) return std::nullopt;
        offset_seconds = (offset_hour * 3600 + offset_minute * 60) * (negative ? -1 : 1);
    } else {
        return std::nullopt;
    }
    if (pos != text.size()) return std::nullopt;

    const std::chrono::year_month_day date{std::chrono::year{year},
                                           std::chrono::month{static_cast<unsigned>(month)},
                                           std::chrono::day{static_cast<unsigned>(day)}};
    if (!date.ok()) return std::nullopt;

    // Whole seconds since 1970 in UTC; times outside the nanosecond clock's range do not parse.
    const std::int64_t day_count = sys_days{date}.time_since_epoch().count();
    const std::int64_t utc_seconds =
        day_count * 86'400 + hour * 3600 + minute * 60 + second - offset_seconds;
    const std::int64_t min_seconds =
        floor<seconds>(TimePoint::min()).time_since_epoch().count() + 1;
    const std::int64_t max_seconds =
        floor<seconds>(TimePoint::max()).time_since_epoch().count() - 1;
    if (utc_seconds < min_seconds || utc_seconds > max_seconds) return std::nullopt;
    return TimePoint(seconds(utc_seconds)) + nanoseconds(fraction_ns);
}

std::string format_utc_time(TimePoint at, const char* pattern) {
    const std::time_t t = static_cast<std::time_t>(unix_seconds(at));
    std::tm tm{};
    ::gmtime_r(&t, &tm);
    char buffer[64];
    const std::size_t n = std::strftime(buffer, sizeof buffer, pattern, &tm);
    return std::string(buffer, n);
}

std::uint32_t days_since(std::string_view time_text) {
    const TimePoint now = clock_now();
    const TimePoint then = parse_iso(time_text).value_or(now);
    const std::int64_t d = (floor<days>(now) - floor<days>(then)).count();
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(d, 0, 0xFFFF'FFFE) + 1);
}

void set_clock_for_testing(std::optional<TimePoint> at) {
    pinned_ns.store(at ? at->time_since_epoch().count() : kUnpinned, std::memory_order_relaxed);
}

}  // namespace kivoro
