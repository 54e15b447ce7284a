#include "lib/chat/send_chat_message.hpp"

#include <spdlog/spdlog.h>

#include "ai/services/ebook_search.hpp"
#include "ai/services/image_generation.hpp"
#include "ai/services/image_search.hpp"
#include "ai/services/model_client.hpp"
#include "ai/services/web_search.hpp"
#include "ai/text/chat_attachments.hpp"
#include "ai/text/local_reply.hpp"
#include "ai/text/post_process.hpp"
#include "ai/text/reply_families.hpp"
#include "ai/text/search_replies.hpp"
#include "ai/text/tool_detectors.hpp"
#include "lib/chat/chat_store_steps.hpp"
#include "lib/companion/story.hpp"
#include "lib/computer/computer_control.hpp"
#include "net/http_client.hpp"
#include "records/bilingual.hpp"
#include "records/message_bound.hpp"
#include "records/preferences.hpp"
#include "records/text.hpp"

namespace kivoro {

namespace {

constexpr std::uint32_t kExhaustedEnergy = 6;  // at or below: too tired to chat
constexpr std::uint32_t kStarvingHunger = 3;   // at or below: too hungry to chat

constexpr BilingualText kComputerActionFailed{
    .en =
        "I could not run that computer command yet. Reason: {0}. Try: open website/app, write "
        "note, create calendar event with clear date-time, or control Spotify (play/pause/next).",
    .id =
        "Aku belum bisa menjalankan perintah komputer itu sekarang. Alasan: {0}. Coba: buka "
        "website/aplikasi, buat catatan, buat jadwal dengan tanggal & jam yang jelas, atau kontrol "
        "Spotify (play/pause/next).",
};
constexpr BilingualText kComputerTaskFailed{
    .en = "I hit a temporary issue while running that computer command. Please try once more.",
    .id =
        "Aku sempat mengalami kendala saat menjalankan perintah komputer itu. Coba sekali lagi ya.",
};

// Once the application quits, a reply that waited on a service is not stored: the wait was cut
// short, and the user's turn stays alone.
constexpr char kQuitting[] = "the application is quitting";

// The reason as it goes before the template's own full stop: trimmed, its final stop dropped.
std::string reason_before_stop(std::string_view error) {
    std::string reason = trim_unicode(error);
    if (reason.ends_with('.')) reason.pop_back();
    return reason;
}

// The pet's state answers before anything else: busy, spent, starving.
std::optional<Result<ChatReplyPayload>> state_gate(AppState& state, const TurnContext& turn) {
    const BexoProfile& p = turn.profile;
    if (p.activity_state != "idle") return reply_busy(state, p, turn.config);
    if (p.energy <= kExhaustedEnergy) return reply_exhausted(state, turn.config);
    if (p.hunger <= kStarvingHunger) return reply_starving(state, turn.config, p.hunger);
    return std::nullopt;
}

// The user answers the pet's offer to tell its story.
std::optional<Result<ChatReplyPayload>> story_answer(AppState& state, const TurnContext& turn,
                                                     std::string_view message) {
    const ChatMessage* offer = latest_assistant_message(turn.history);
    if (offer == nullptr || !is_story_permission_prompt(offer->content)) return std::nullopt;
    const StoryAnswer answer = detect_story_permission_answer(message);
    if (answer == StoryAnswer::None) return std::nullopt;
    return reply_story_answer(state, answer, turn.config, turn.profile);
}

Result<ChatReplyPayload> computer_action_road(AppState& state, const Spawner& spawn_blocking,
                                              ComputerControlAction action,
                                              const TurnContext& turn) {
    const bool english = is_english(turn.config.language);
    const bool music = is_music_action(action);
    auto finished = computer_action_task(std::move(action), turn.config, spawn_blocking);
    if (!finished.ok()) {
        spdlog::warn("app_lib: computer control task join failed: {}", finished.error());
        return store_computer_action_reply(state, kComputerTaskFailed.text(english), "confused");
    }
    const ComputerActionResult& result = finished.value();
    if (!result.ok()) {
        spdlog::warn("app_lib: computer control action failed: {}", result.error());
        return store_computer_action_reply(state,
                                           fill_placeholders(kComputerActionFailed.text(english),
                                                             {reason_before_stop(result.error())}),
                                           "confused");
    }
    auto stored = store_computer_action_reply(state, result->reply, result->mood);
    // Only a music action that ran arms the follow-up for the next short message.
    if (stored.ok() && music) state.music_replies.remember(stored->reply);
    return stored;
}

Result<ChatReplyPayload> store_after_service(AppState& state, const ToolReply& reply) {
    if (all_requests_cancelled()) return fail(kQuitting);
    return store_tool_reply(state, reply);
}

// The first tool whose detector takes the message, in tool order.
std::optional<Result<ChatReplyPayload>> tool_road(AppState& state, const Spawner& spawn_blocking,
                                                  const TurnContext& turn,
                                                  std::string_view message) {
    const AppConfig& config = turn.config;
    if (auto prompt = detect_image_generation_prompt(message)) {
        return store_after_service(
            state,
            generated_image_reply(generate_image_url(state.ai_config, *prompt), config, *prompt));
    }
    if (auto query = detect_live_image_search_query(message)) {
        return store_after_service(state,
                                   image_search_reply(live_image_search(*query), config, *query));
    }
    if (auto query = detect_live_web_search_query(message)) {
        return store_after_service(state,
                                   web_search_reply(live_web_search(*query), config, *query));
    }
    const std::vector<RanMusicReply> ran_music = state.music_replies.recent();
    if (auto action = detect_computer_control_action(message, turn.history, ran_music)) {
        return computer_action_road(state, spawn_blocking, std::move(*action), turn);
    }
    if (auto query = detect_ebook_search_query(message)) {
        return store_after_service(state,
                                   ebook_reply(fetch_ebook_references(*query), config, *query));
    }
    return std::nullopt;
}

// The model's reply, or the local one without a key or after a failed call; none when the call
// was cut short by the application quitting.
std::optional<AiOutput> reply_output(const AppState& state, const TurnContext& turn,
                                     std::string_view message,
                                     const std::vector<ChatAttachmentInput>& attachments) {
    const AiConfig& ai = state.ai_config;
    if (ai.api_key) {
        auto answer = call_openai(*ai.api_key, ai.llm_model, turn.config, turn.profile, message,
                                  attachments, turn.history, turn.memories);
        if (answer.ok()) return std::move(answer).value();
        if (all_requests_cancelled()) return std::nullopt;
        spdlog::warn("app_lib::ai: LLM request failed, using fallback. reason={}", answer.error());
    }
    return fallback_reply(turn.config, message, attachments, turn.history, turn.profile);
}

}  // namespace

Result<ChatReplyPayload> send_chat_message(AppState& state, const Spawner& spawn_blocking,
                                           std::string_view raw_message,
                                           std::vector<ChatAttachmentInput> raw_attachments,
                                           const std::optional<std::string>& language_override) {
    // Cut to the length it is stored at before any step reads it: the detectors and the prompt
    // would otherwise work through text that is never kept.
    const std::string message = bound_message_text(trim_unicode(raw_message));
    auto attachments = sanitize_chat_attachments(std::move(raw_attachments));
    if (!attachments.ok()) return fail(std::move(attachments).error());
    std::optional<std::string> language;
    if (language_override) language = normalize_language(*language_override);
    if (message.empty() && attachments->empty()) return fail("message cannot be empty");

    auto turn = store_user_turn(state, message, *attachments, language);
    if (!turn.ok()) return fail(std::move(turn).error());

    if (auto gated = state_gate(state, *turn)) return std::move(*gated);
    if (auto story = story_answer(state, *turn, message)) return std::move(*story);
    if (auto tool = tool_road(state, spawn_blocking, *turn, message)) return std::move(*tool);

    std::optional<AiOutput> answer = reply_output(state, *turn, message, *attachments);
    if (!answer) return fail(kQuitting);
    AiOutput output = post_process_ai_output(std::move(*answer), turn->config, message,
                                             turn->history, turn->profile);
    const bool remembered = output.remember && output.memory.has_value();
    return store_model_reply(state, output, remembered);
}

}  // namespace kivoro
