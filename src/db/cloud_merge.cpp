#include "db/cloud_merge.hpp"
#include "db/meter.hpp"

#include <algorithm>

#include "db/pet_state.hpp"
#include "db/profile_store.hpp"
#include "records/clock.hpp"
#include "records/preferences.hpp"
#include "records/text.hpp"

namespace kivoro {

namespace {}  // namespace

DbResult<BexoProfile> merge_cloud_profile_progress(Database& db,
                                                   const CloudProfileProgress& cloud) {
    auto loaded = load_profile(db);
    if (!loaded.ok()) return loaded;
    BexoProfile p = std::move(loaded).value();
    const TimePoint now = clock_now();

    if (cloud.level) p.level = std::max(*cloud.level, 1u);
    if (cloud.level_xp) p.level_xp = std::min(*cloud.level_xp, kCloudMaxCounter);
    if (cloud.bond_level) p.bond_level = capped_meter(*cloud.bond_level);
    if (cloud.conversation_count) {
        p.conversation_count = std::min(*cloud.conversation_count, kCloudMaxCounter);
    }
    if (cloud.active_days) p.active_days = std::max(*cloud.active_days, 1u);
    if (cloud.hunger) p.hunger = capped_meter(*cloud.hunger);
    if (cloud.energy) p.energy = capped_meter(*cloud.energy);
    if (cloud.mood) {
        if (auto mood = normalize_profile_mood(*cloud.mood)) p.mood = std::move(*mood);
    }

    p.days_alive = std::max(days_since(p.created_at), 1u);
    p.growth_stage = growth_stage_for(p.days_alive);
    stamp_profile_clocks(p, now);
    if (trim_unicode(p.active_session_started_at).empty()) {
        p.active_session_started_at = format_iso(now);
    }
    sync_level_fields(p);
    if (auto stored = persist_profile(db, p); !stored.ok()) return fail(std::move(stored).error());
    return p;
}

}  // namespace kivoro
