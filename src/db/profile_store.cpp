#include "db/profile_store.hpp"
#include "db/meter.hpp"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>

#include "db/pet_state.hpp"
#include "db/time_bounds.hpp"
#include "records/clock.hpp"
#include "records/json.hpp"

namespace kivoro {

namespace {

constexpr std::string_view kSelectProfile =
    "SELECT created_at, days_alive, bond_level, level, level_xp, conversation_count, "
    "active_days, last_seen_at, milestone_data, mood, hunger, energy, growth_stage, "
    "last_nudge_at, activity_state, activity_until, feed_cooldown_until, rest_cooldown_until, "
    "wake_pending, last_hunger_at, last_energy_at, active_session_started_at, "
    "last_level_decay_at, last_wellness_nudge_at FROM bexo_profile WHERE id = 1";

constexpr std::string_view kUpdateProfile =
    "UPDATE bexo_profile SET days_alive = ?1, bond_level = ?2, level = ?3, level_xp = ?4, "
    "conversation_count = ?5, active_days = ?6, last_seen_at = ?7, milestone_data = ?8, "
    "mood = ?9, hunger = ?10, energy = ?11, growth_stage = ?12, last_nudge_at = ?13, "
    "activity_state = ?14, activity_until = ?15, feed_cooldown_until = ?16, "
    "rest_cooldown_until = ?17, wake_pending = ?18, last_hunger_at = ?19, last_energy_at = ?20, "
    "active_session_started_at = ?21, last_level_decay_at = ?22, last_wellness_nudge_at = ?23, "
    "created_at = COALESCE(?24, created_at) WHERE id = 1";

// Appended to the update: leaves alone a row that already holds every value.
constexpr std::string_view kOnlyWhenChanged =
    " AND NOT (days_alive IS ?1 AND bond_level IS ?2 AND level IS ?3 AND level_xp IS ?4 AND "
    "conversation_count IS ?5 AND active_days IS ?6 AND last_seen_at IS ?7 AND "
    "milestone_data IS ?8 AND mood IS ?9 AND hunger IS ?10 AND energy IS ?11 AND "
    "growth_stage IS ?12 AND last_nudge_at IS ?13 AND activity_state IS ?14 AND "
    "activity_until IS ?15 AND feed_cooldown_until IS ?16 AND rest_cooldown_until IS ?17 AND "
    "wake_pending IS ?18 AND last_hunger_at IS ?19 AND last_energy_at IS ?20 AND "
    "active_session_started_at IS ?21 AND last_level_decay_at IS ?22 AND "
    "last_wellness_nudge_at IS ?23 AND created_at IS COALESCE(?24, created_at))";

constexpr std::int64_t kCounterMax = std::numeric_limits<std::uint32_t>::max();
constexpr std::int64_t kMeterTop = kMeterMax;

// The numeric columns of the row (index in kSelectProfile) and the range each is held to as
// read; a value that is no number reads as the column's default.
struct CounterColumn {
    int index;
    std::uint32_t BexoProfile::*field;
    IntRange range;
};

constexpr CounterColumn kCounterColumns[] = {
    {1, &BexoProfile::days_alive, {0, kCounterMax, 1}},
    {2, &BexoProfile::bond_level, {0, kMeterTop, 0}},
    {3, &BexoProfile::level, {1, kCounterMax, 1}},
    {4, &BexoProfile::level_xp, {0, kCounterMax, 0}},
    {5, &BexoProfile::conversation_count, {0, kCounterMax, 0}},
    {6, &BexoProfile::active_days, {0, kCounterMax, 1}},
    {10, &BexoProfile::hunger, {0, kMeterTop, 85}},
    {11, &BexoProfile::energy, {0, kMeterTop, 90}},
};

std::vector<std::string> parse_milestones(std::string_view text) {
    auto list = read_string_list_json(text);
    if (!list.ok()) return {};
    return std::move(list).value();
}

}  // namespace

DbResult<BexoProfile> load_profile(Database& db) {
    auto st = db.query_one_row(kSelectProfile);
    if (!st.ok()) return fail(std::move(st).error());
    RowReader r(*st);
    BexoProfile p;
    p.created_at = r.text(0);
    for (const CounterColumn& c : kCounterColumns) p.*c.field = r.u32_within(c.index, c.range);
    p.last_seen_at = r.text(7);
    const std::string milestones = r.text(8);
    p.mood = r.text(9);
    p.growth_stage = r.text(12);
    p.last_nudge_at = r.text(13);
    p.activity_state = r.text(14);
    p.activity_until = r.text(15);
    p.feed_cooldown_until = r.text(16);
    p.rest_cooldown_until = r.text(17);
    p.wake_pending = r.flag_or(18, false);
    p.last_hunger_at = r.text(19);
    p.last_energy_at = r.text(20);
    p.active_session_started_at = r.text(21);
    p.last_level_decay_at = r.text(22);
    p.last_wellness_nudge_at = r.text(23);
    if (!r.ok()) return fail(r.status().error());

    p.milestone_data = parse_milestones(milestones);
    bound_profile_times(p, clock_now());
    sync_level_fields(p);
    return p;
}

namespace {

// Writes every column with `sql`; created_at only when given.
DbStatus write_profile(Database& db, std::string_view sql, const BexoProfile& p,
                       const std::optional<std::string>& created_at) {
    std::string milestones;
    write_string_list_json(milestones, p.milestone_data);
    auto updated = db.execute(
        sql, p.days_alive, p.bond_level, p.level, p.level_xp, p.conversation_count, p.active_days,
        p.last_seen_at, milestones, p.mood, p.hunger, p.energy, p.growth_stage, p.last_nudge_at,
        p.activity_state, p.activity_until, p.feed_cooldown_until, p.rest_cooldown_until,
        p.wake_pending, p.last_hunger_at, p.last_energy_at, p.active_session_started_at,
        p.last_level_decay_at, p.last_wellness_nudge_at, created_at);
    if (!updated.ok()) return fail(std::move(updated).error());
    return {};
}

}  // namespace

DbStatus persist_profile(Database& db, const BexoProfile& profile) {
    return write_profile(db, kUpdateProfile, profile, std::nullopt);
}

DbStatus persist_profile_changes(Database& db, const BexoProfile& profile) {
    static const std::string sql = std::string(kUpdateProfile) + std::string(kOnlyWhenChanged);
    return write_profile(db, sql, profile, std::nullopt);
}

DbStatus replace_profile(Database& db, const BexoProfile& profile) {
    return write_profile(db, kUpdateProfile, profile, profile.created_at);
}

}  // namespace kivoro
