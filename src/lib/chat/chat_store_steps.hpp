#pragma once

// The locked store steps of one chat message. Each is one with_db call: it takes the lock at
// its start and gives it back when it returns, so no step holds it across a network call.
// Failures are "failed to lock local database" or a store error's display text.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ai/text/search_replies.hpp"
#include "lib/app/app_state.hpp"
#include "lib/companion/story.hpp"
#include "records/records.hpp"
#include "records/result.hpp"

namespace kivoro {

// What the first step loads for the rest of the turn.
struct TurnContext {
    AppConfig config;                   // `language` replaced by the turn's override
    std::vector<ChatMessage> history;   // newest 72, oldest first, the new user turn last
    std::vector<std::string> memories;  // at most 12, most important first
    BexoProfile profile;                // brought up to the present
};

// Stores the user's turn (with its attachment line) and habit memories, then loads the
// context. What it stored stays stored when a later part fails.
Result<TurnContext> store_user_turn(AppState& state, std::string_view message,
                                    const std::vector<ChatAttachmentInput>& attachments,
                                    const std::optional<std::string>& language_override);

// The pet is busy: its busy line; the profile stays as loaded.
Result<ChatReplyPayload> reply_busy(AppState& state, const BexoProfile& profile,
                                    const AppConfig& config);
// Energy spent: a forced sleep starts now, with its busy line.
Result<ChatReplyPayload> reply_exhausted(AppState& state, const AppConfig& config);
// Starving: the hunger line; nudge stamped and mood "worried".
Result<ChatReplyPayload> reply_starving(AppState& state, const AppConfig& config,
                                        std::uint32_t hunger);
// The answer to the pet's offer of its story: the story or the decline.
Result<ChatReplyPayload> reply_story_answer(AppState& state, StoryAnswer answer,
                                            const AppConfig& config, const BexoProfile& profile);
// A tool's reply (image generation, picture, web or book search); its failure line is logged.
Result<ChatReplyPayload> store_tool_reply(AppState& state, const ToolReply& reply);
// The reply of a computer action (or its failure reply).
Result<ChatReplyPayload> store_computer_action_reply(AppState& state, std::string_view reply,
                                                     std::string_view mood);
// The model's or the local reply; the memory is stored when `remembered`.
Result<ChatReplyPayload> store_model_reply(AppState& state, const AiOutput& output,
                                           bool remembered);

}  // namespace kivoro
