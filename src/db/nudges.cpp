#include "db/nudges.hpp"

#include <algorithm>
#include <string>

#include "db/pet_state.hpp"
#include "db/profile_store.hpp"
#include "records/clock.hpp"
#include "records/text.hpp"

namespace kivoro {

namespace {

constexpr std::size_t kMaxFlagBytes = 80;

enum class NudgeKind { plain, wellness };

DbResult<BexoProfile> mark_nudge(Database& db, std::string_view mood, NudgeKind kind,
                                 std::optional<std::string_view> flag) {
    auto refreshed = refresh_profile(db);
    if (!refreshed.ok()) return refreshed;
    BexoProfile p = std::move(refreshed).value();
    if (p.activity_state == kActivityIdle) {
        const std::string now = now_iso();
        p.last_nudge_at = now;
        p.mood = std::string(mood);
        if (kind == NudgeKind::wellness) p.last_wellness_nudge_at = now;
        if (flag) {
            std::string trimmed = trim_unicode(*flag);
            const auto& list = p.milestone_data;
            if (!trimmed.empty() && trimmed.size() <= kMaxFlagBytes &&
                std::find(list.begin(), list.end(), trimmed) == list.end()) {
                p.milestone_data.push_back(std::move(trimmed));
            }
        }
    }
    if (auto stored = persist_profile(db, p); !stored.ok()) return fail(std::move(stored).error());
    return p;
}

}  // namespace

DbResult<BexoProfile> mark_nudge_and_mood(Database& db, std::string_view mood) {
    return mark_nudge(db, mood, NudgeKind::plain, std::nullopt);
}

DbResult<BexoProfile> mark_wellness_nudge_and_mood(Database& db, std::string_view mood) {
    return mark_nudge(db, mood, NudgeKind::wellness, std::nullopt);
}

DbResult<BexoProfile> mark_nudge_and_mood_with_flag(Database& db, std::string_view mood,
                                                    std::optional<std::string_view> flag) {
    return mark_nudge(db, mood, NudgeKind::plain, flag);
}

DbResult<BexoProfile> consume_wake_pending(Database& db) {
    auto refreshed = refresh_profile(db);
    if (!refreshed.ok()) return refreshed;
    BexoProfile p = std::move(refreshed).value();
    if (!p.wake_pending) return p;
    p.wake_pending = false;
    p.mood = derive_profile_mood(p);
    if (auto stored = persist_profile(db, p); !stored.ok()) return fail(std::move(stored).error());
    return p;
}

}  // namespace kivoro
