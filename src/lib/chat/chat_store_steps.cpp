#include "lib/chat/chat_store_steps.hpp"

#include <spdlog/spdlog.h>

#include "ai/text/chat_attachments.hpp"
#include "db/forced_sleep.hpp"
#include "db/history.hpp"
#include "db/interactions.hpp"
#include "db/memories.hpp"
#include "db/nudges.hpp"
#include "db/pet_state.hpp"
#include "db/settings.hpp"
#include "lib/companion/habit_memories.hpp"
#include "lib/companion/state_lines.hpp"
#include "records/clock.hpp"

namespace kivoro {

namespace {

constexpr std::uint32_t kHistoryTurns = 72;
constexpr std::uint32_t kTurnMemories = 12;
constexpr std::string_view kRememberedType = "preference";
constexpr double kRememberedImportance = 0.8;

// The line of a busy pet with the time left of its activity.
LineVariant busy_line(const AppConfig& config, const BexoProfile& profile) {
    return busy_state_line(config, profile.activity_state,
                           seconds_until(profile.activity_until, clock_now()));
}

// Stores the pet's line and answers with the given profile.
DbResult<ChatReplyPayload> append_reply(Database& db, std::string_view text, std::string_view mood,
                                        const BexoProfile& profile) {
    auto stored = append_message(db, "assistant", text, mood);
    if (!stored.ok()) return fail(std::move(stored).error());
    return ChatReplyPayload{std::move(stored).value(), profile, false};
}

// Stores the pet's line and registers the turn as an interaction with its mood.
DbResult<ChatReplyPayload> append_interaction(Database& db, std::string_view text,
                                              std::string_view mood) {
    auto stored = append_message(db, "assistant", text, mood);
    if (!stored.ok()) return fail(std::move(stored).error());
    auto profile = register_interaction(db, mood);
    if (!profile.ok()) return fail(std::move(profile).error());
    return ChatReplyPayload{std::move(stored).value(), std::move(profile).value(), false};
}

}  // namespace

Result<TurnContext> store_user_turn(AppState& state, std::string_view message,
                                    const std::vector<ChatAttachmentInput>& attachments,
                                    const std::optional<std::string>& language_override) {
    return with_db(state, [&](Database& db) -> DbResult<TurnContext> {
        auto config = load_app_config(db);
        if (!config.ok()) return fail(std::move(config).error());
        TurnContext turn;
        turn.config = std::move(config).value();
        if (language_override) turn.config.language = *language_override;

        const std::string content = compose_user_storage_content(message, attachments, turn.config);
        if (auto stored = append_message(db, "user", content, "thinking"); !stored.ok()) {
            return fail(std::move(stored).error());
        }
        if (auto habits = remember_user_habit_memories(db, turn.config, message); !habits.ok()) {
            return fail(std::move(habits).error());
        }
        auto history = recent_messages(db, kHistoryTurns);
        if (!history.ok()) return fail(std::move(history).error());
        turn.history = std::move(history).value();
        auto memories = important_memories(db, kTurnMemories);
        if (!memories.ok()) return fail(std::move(memories).error());
        turn.memories = std::move(memories).value();
        auto profile = refresh_profile(db);
        if (!profile.ok()) return fail(std::move(profile).error());
        turn.profile = std::move(profile).value();
        return turn;
    });
}

Result<ChatReplyPayload> reply_busy(AppState& state, const BexoProfile& profile,
                                    const AppConfig& config) {
    const LineVariant line = busy_line(config, profile);
    return with_db(state,
                   [&](Database& db) { return append_reply(db, line.text, line.mood, profile); });
}

Result<ChatReplyPayload> reply_exhausted(AppState& state, const AppConfig& config) {
    return with_db(state, [&](Database& db) -> DbResult<ChatReplyPayload> {
        auto profile = force_forced_sleep_now(db);
        if (!profile.ok()) return fail(std::move(profile).error());
        const LineVariant line = busy_line(config, *profile);
        return append_reply(db, line.text, line.mood, *profile);
    });
}

Result<ChatReplyPayload> reply_starving(AppState& state, const AppConfig& config,
                                        std::uint32_t hunger) {
    const LineVariant line = hungry_state_line(config, hunger);
    return with_db(state, [&](Database& db) -> DbResult<ChatReplyPayload> {
        auto stored = append_message(db, "assistant", line.text, line.mood);
        if (!stored.ok()) return fail(std::move(stored).error());
        auto profile = mark_nudge_and_mood(db, "worried");
        if (!profile.ok()) return fail(std::move(profile).error());
        return ChatReplyPayload{std::move(stored).value(), std::move(profile).value(), false};
    });
}

Result<ChatReplyPayload> reply_story_answer(AppState& state, StoryAnswer answer,
                                            const AppConfig& config, const BexoProfile& profile) {
    const LineVariant line = answer == StoryAnswer::Yes ? relationship_story_reply(config, profile)
                                                        : relationship_story_decline_reply(config);
    return with_db(state,
                   [&](Database& db) { return append_interaction(db, line.text, line.mood); });
}

Result<ChatReplyPayload> store_tool_reply(AppState& state, const ToolReply& reply) {
    return with_db(state, [&](Database& db) {
        if (reply.failure_log) spdlog::warn("app_lib: {}", *reply.failure_log);
        return append_interaction(db, reply.reply, reply.mood);
    });
}

Result<ChatReplyPayload> store_computer_action_reply(AppState& state, std::string_view reply,
                                                     std::string_view mood) {
    return with_db(state, [&](Database& db) { return append_interaction(db, reply, mood); });
}

Result<ChatReplyPayload> store_model_reply(AppState& state, const AiOutput& output,
                                           bool remembered) {
    return with_db(state, [&](Database& db) -> DbResult<ChatReplyPayload> {
        auto stored = append_message(db, "assistant", output.reply, output.emotion);
        if (!stored.ok()) return fail(std::move(stored).error());
        if (remembered) {
            if (auto kept =
                    insert_memory(db, kRememberedType, *output.memory, kRememberedImportance);
                !kept.ok()) {
                return fail(std::move(kept).error());
            }
        }
        auto profile = register_interaction(db, output.emotion);
        if (!profile.ok()) return fail(std::move(profile).error());
        return ChatReplyPayload{std::move(stored).value(), std::move(profile).value(), remembered};
    });
}

}  // namespace kivoro
