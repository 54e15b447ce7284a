#include "records/local_time.hpp"

#include <array>
#include <cstdio>
#include <ctime>

namespace kivoro {

namespace {

using namespace std::chrono;

std::tm to_tm(const LocalDateTime& local) {
    std::tm tm{};
    tm.tm_year = static_cast<int>(local.date.year()) - 1900;
    tm.tm_mon = static_cast<int>(static_cast<unsigned>(local.date.month())) - 1;
    tm.tm_mday = static_cast<int>(static_cast<unsigned>(local.date.day()));
    tm.tm_hour = local.hour;
    tm.tm_min = local.minute;
    tm.tm_sec = local.second;
    return tm;
}

LocalDateTime from_tm(const std::tm& tm) {
    LocalDateTime out;
    out.date = year_month_day{year{tm.tm_year + 1900}, month{static_cast<unsigned>(tm.tm_mon + 1)},
                              day{static_cast<unsigned>(tm.tm_mday)}};
    out.hour = tm.tm_hour;
    out.minute = tm.tm_min;
    out.second = tm.tm_sec;
    return out;
}

std::tm local_tm(TimePoint at) {
    const std::time_t t = static_cast<std::time_t>(unix_seconds(at));
    std::tm out{};
    ::tzset();
    ::localtime_r(&t, &out);
    return out;
}

}  // namespace

LocalDateTime local_date_time(TimePoint at) {
    return from_tm(local_tm(at));
}

std::optional<TimePoint> local_to_instant(const LocalDateTime& local) {
    ::tzset();
    std::optional<std::time_t> best;
    for (int dst : {0, 1}) {
        std::tm tm = to_tm(local);
        tm.tm_isdst = dst;
        const std::time_t t = std::mktime(&tm);
        std::tm back{};
        if (!::localtime_r(&t, &back)) continue;
        if (from_tm(back) != local) continue;
        if (!best || t < *best) best = t;
    }
    if (!best) return std::nullopt;
    return TimePoint(seconds(static_cast<std::int64_t>(*best)));
}

std::int64_t wall_seconds(const LocalDateTime& local) {
    const auto days = sys_days(local.date).time_since_epoch().count();
    return static_cast<std::int64_t>(days) * 86400 + local.hour * 3600 + local.minute * 60 +
           local.second;
}

LocalDateTime from_wall_seconds(std::int64_t s) {
    const sys_seconds at{seconds(s)};
    const sys_days day_start = floor<days>(at);
    const auto rest = (at - day_start).count();
    LocalDateTime out;
    out.date = year_month_day{day_start};
    out.hour = static_cast<int>(rest / 3600);
    out.minute = static_cast<int>(rest % 3600 / 60);
    out.second = static_cast<int>(rest % 60);
    return out;
}

std::string format_local_minute(const LocalDateTime& local) {
    std::array<char, 48> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%04d-%02u-%02u %02d:%02d",
                  static_cast<int>(local.date.year()), static_cast<unsigned>(local.date.month()),
                  static_cast<unsigned>(local.date.day()), local.hour, local.minute);
    return buffer.data();
}

std::optional<year_month_day> make_date(int y, int m, int d) {
    if (m < 1 || m > 12 || d < 1 || d > 31) return std::nullopt;
    const year_month_day date{year{y}, month{static_cast<unsigned>(m)},
                              day{static_cast<unsigned>(d)}};
    if (!date.ok()) return std::nullopt;
    return date;
}

LocalClockReading local_clock(TimePoint at) {
    const std::tm tm = local_tm(at);
    return LocalClockReading{tm.tm_hour, tm.tm_min};
}

std::string format_local_time(TimePoint at, const char* pattern) {
    const std::tm tm = local_tm(at);
    char buffer[64];
    const std::size_t n = std::strftime(buffer, sizeof buffer, pattern, &tm);
    return std::string(buffer, n);
}

}  // namespace kivoro
