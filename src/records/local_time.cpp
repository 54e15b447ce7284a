#include "records/local_time.hpp"

#include <chrono>
#include <ctime>

namespace kivoro {

namespace {

std::tm local_tm(TimePoint at) {
    const std::time_t t = static_cast<std::time_t>(unix_seconds(at));
    std::tm out{};
    ::tzset();
    ::localtime_r(&t, &out);
    return out;
}

}  // namespace

std::int64_t unix_seconds(TimePoint at) {
    return std::chrono::floor<std::chrono::seconds>(at.time_since_epoch()).count();
}

std::uint64_t unix_nanos(TimePoint at) {
    const auto ns = at.time_since_epoch().count();
    return ns < 0 ? 0 : static_cast<std::uint64_t>(ns);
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
