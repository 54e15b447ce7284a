#pragma once

// One chat message from the user to the pet's one stored reply: input checks, the user's turn,
// the pet's state gates, the story answer, the tools (image generation, picture search, web
// search, a computer action, book search), else the language model or the local reply.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/app/app_state.hpp"
#include "lib/app/host.hpp"
#include "records/records.hpp"
#include "records/result.hpp"

namespace kivoro {

// Runs on a worker of the task pool; computer actions go to `spawn_blocking` and are awaited.
// Blocks on the outside services; holds the database lock only inside its store steps.
Result<ChatReplyPayload> send_chat_message(AppState& state, const Spawner& spawn_blocking,
                                           std::string_view message,
                                           std::vector<ChatAttachmentInput> attachments,
                                           const std::optional<std::string>& language_override);

}  // namespace kivoro
