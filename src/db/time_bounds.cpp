#include "db/time_bounds.hpp"

#include <algorithm>

#include "db/pet_state.hpp"
#include "records/clock.hpp"
#include "records/text.hpp"

namespace kivoro {

namespace {

using std::chrono::seconds;

struct ActivityLength {
    std::string_view activity;
    seconds longest;
};

constexpr ActivityLength kActivityLengths[] = {
    {kActivityFeeding, kMealDuration},
    {kActivityResting, kRestDuration},
    {kActivityForcedSleep, kForcedSleepDuration},
};

// A time of the profile and how far ahead of now it may lie.
struct TimeBound {
    std::string BexoProfile::*field;
    seconds longest;
};

// The remark stamps say when the last remark was made, so they never lie ahead of now: the
// spacing counted from one then ends within its own length.
constexpr TimeBound kTimeBounds[] = {
    {&BexoProfile::feed_cooldown_until, kFeedCooldown},
    {&BexoProfile::rest_cooldown_until, kRestCooldown},
    {&BexoProfile::last_nudge_at, seconds{0}},
    {&BexoProfile::last_wellness_nudge_at, seconds{0}},
};

}  // namespace

std::string bounded_time(const std::string& text, TimePoint now, seconds longest) {
    const auto at = parse_iso(trim_unicode(text));
    if (!at) return text;
    const TimePoint latest = add_seconds(now, longest);
    return *at > latest ? format_iso(latest) : text;
}

seconds longest_activity(std::string_view activity) {
    seconds longest{0};
    for (const ActivityLength& a : kActivityLengths) {
        if (a.activity == activity) return a.longest;
        longest = std::max(longest, a.longest);
    }
    return longest;
}

void bound_profile_times(BexoProfile& p, TimePoint now) {
    if (p.activity_state != kActivityIdle) {
        p.activity_until = bounded_time(p.activity_until, now, longest_activity(p.activity_state));
    }
    for (const TimeBound& b : kTimeBounds) p.*b.field = bounded_time(p.*b.field, now, b.longest);
}

}  // namespace kivoro
