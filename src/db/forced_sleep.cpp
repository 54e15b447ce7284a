#include "db/forced_sleep.hpp"

#include "db/pet_state.hpp"
#include "db/profile_store.hpp"

namespace kivoro {

DbResult<BexoProfile> force_forced_sleep_now(Database& db) {
    auto refreshed = refresh_profile(db);
    if (!refreshed.ok()) return refreshed;
    BexoProfile p = std::move(refreshed).value();
    if (p.activity_state != kActivityIdle) return p;
    const TimePoint now = clock_now();
    start_forced_sleep(p, now);
    stamp_profile_clocks(p, now);
    p.mood = derive_profile_mood(p);
    if (auto stored = persist_profile(db, p); !stored.ok()) return fail(std::move(stored).error());
    return p;
}

}  // namespace kivoro
