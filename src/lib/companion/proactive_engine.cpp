#include "lib/companion/proactive_engine.hpp"

#include <cstdint>
#include <string_view>
#include <vector>

#include "db/history.hpp"
#include "db/memories.hpp"
#include "db/nudges.hpp"
#include "db/pet_state.hpp"
#include "db/settings.hpp"
#include "lib/companion/cooldown.hpp"
#include "lib/companion/habit_memories.hpp"
#include "lib/companion/milestones.hpp"
#include "lib/companion/proactive_catalogue.hpp"
#include "lib/companion/wellness_reminder.hpp"
#include "records/bilingual.hpp"
#include "records/preferences.hpp"

namespace kivoro {

namespace {

constexpr std::string_view kAssistantRole = "assistant";
constexpr std::string_view kUserRole = "user";
constexpr std::uint32_t kContextMessages = 120;
constexpr std::size_t kRecentAssistantLines = 14;
constexpr std::size_t kRecentUserLines = 48;
constexpr std::uint32_t kHabitTopicLimit = 8;

// {0} the address.
constexpr std::string_view kWakeGreetingEn =
    "Hello {0}, I am awake again after resting. Thanks for waiting for me.";
constexpr std::string_view kWakeGreetingId =
    "Halo {0}, aku sudah bangun lagi habis istirahat. Makasih udah nungguin aku.";
constexpr std::string_view kWakeMood = "happy";

struct RecentLines {
    std::vector<std::string> assistant;  // newest first
    std::vector<std::string> user;       // newest first
};

RecentLines split_recent(const std::vector<ChatMessage>& history) {
    RecentLines lines;
    for (auto it = history.rbegin(); it != history.rend(); ++it) {
        if (it->role == kAssistantRole && lines.assistant.size() < kRecentAssistantLines) {
            lines.assistant.push_back(it->content);
        } else if (it->role == kUserRole && lines.user.size() < kRecentUserLines) {
            lines.user.push_back(it->content);
        }
    }
    return lines;
}

ProactiveEventPayload quiet(BexoProfile profile) {
    return ProactiveEventPayload{std::nullopt, std::move(profile)};
}

// Stores the remark, then lets `mark` set the profile's marks; the payload carries the
// profile the mark returned.
template <class Mark>
DbResult<ProactiveEventPayload> speak(Database& db, std::string_view line, std::string_view emotion,
                                      Mark&& mark) {
    auto stored = append_message(db, kAssistantRole, line, emotion);
    if (!stored.ok()) return fail(std::move(stored).error());
    auto marked = mark();
    if (!marked.ok()) return fail(std::move(marked).error());
    return ProactiveEventPayload{std::move(stored).value(), std::move(marked).value()};
}

DbResult<ProactiveEventPayload> proactive_step(Database& db,
                                               const std::optional<std::string>& language) {
    auto loaded = load_app_config(db);
    if (!loaded.ok()) return fail(std::move(loaded).error());
    AppConfig config = std::move(loaded).value();
    if (language) config.language = *language;

    auto refreshed = refresh_profile(db);
    if (!refreshed.ok()) return fail(std::move(refreshed).error());
    BexoProfile profile = std::move(refreshed).value();

    if (!config.onboarding_completed) return quiet(std::move(profile));

    if (profile.wake_pending) {
        const std::string line =
            fill_placeholders(is_english(config.language) ? kWakeGreetingEn : kWakeGreetingId,
                              {user_address(config)});
        return speak(db, line, kWakeMood, [&]() -> DbResult<BexoProfile> {
            auto woken = consume_wake_pending(db);
            if (!woken.ok()) return woken;
            return mark_nudge_and_mood(db, kWakeMood);
        });
    }

    if (profile.activity_state != kActivityIdle) return quiet(std::move(profile));
    if (!cooldown_passed(profile.last_nudge_at, kRemarkCooldownMinutes)) {
        return quiet(std::move(profile));
    }

    if (auto celebration = select_relationship_celebration_line(config, profile)) {
        return speak(db, celebration->line, celebration->emotion, [&] {
            return mark_nudge_and_mood_with_flag(db, celebration->mood, celebration->flag);
        });
    }

    auto history = recent_messages(db, kContextMessages);
    if (!history.ok()) return fail(std::move(history).error());
    const RecentLines recent = split_recent(*history);
    auto habit_keys = top_memory_type_keys(db, kHabitTopicPrefix, kHabitTopicLimit);
    if (!habit_keys.ok()) return fail(std::move(habit_keys).error());

    if (auto wellness = select_wellness_break_line(config, profile, recent.assistant)) {
        return speak(db, wellness->line, wellness->emotion,
                     [&] { return mark_wellness_nudge_and_mood(db, wellness->mood); });
    }

    const ProactiveCandidate remark =
        select_proactive_line(config, profile, recent.assistant, recent.user, *habit_keys);
    return speak(db, remark.line, remark.emotion,
                 [&] { return mark_nudge_and_mood(db, remark.mood); });
}

}  // namespace

Result<ProactiveEventPayload, std::string> generate_proactive_event(
    AppState& state, const std::optional<std::string>& language_override) {
    std::optional<std::string> language;
    if (language_override) language = normalize_language(*language_override);
    return with_db(state, [&](Database& db) { return proactive_step(db, language); });
}

}  // namespace kivoro
