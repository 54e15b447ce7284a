#include "lib/companion/cooldown.hpp"

#include <chrono>
#include <optional>

#include "db/pet_state.hpp"
#include "records/clock.hpp"

namespace kivoro {

bool cooldown_passed(std::string_view stamp, std::int64_t minutes) {
    const TimePoint now = clock_now();
    const std::optional<TimePoint> parsed = stamp.empty() ? std::nullopt : parse_iso(stamp);
    // A missing stamp counts as one minute more than the cool-down ago.
    const TimePoint since =
        parsed ? *parsed : add_seconds(now, std::chrono::seconds(-(minutes * 60 + 60)));
    if (since > now) return false;
    return whole_seconds_between(since, now) / 60 >= minutes;
}

}  // namespace kivoro
