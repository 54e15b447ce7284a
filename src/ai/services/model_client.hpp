#pragma once

// The language-model client: one chat message in, the pet's reply out. It asks the AI
// service's responses endpoint (with web search) first and, when that fails in any way, its
// chat-completions endpoint once, then reads the answer as the reply object or as plain text.

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "records/records.hpp"
#include "records/result.hpp"

namespace kivoro {

// Bounds of the two requests of one call (the whole call ends within their sum).
struct ModelCallTimeouts {
    std::chrono::milliseconds connect{10'000};
    std::chrono::milliseconds responses{40'000};
    std::chrono::milliseconds chat_completions{30'000};
};

// Asks the model for the reply to `message` (trimmed; `attachments` validated; `history`
// oldest first ending with the stored copy of this message; `config.language` already the
// turn's language). Both requests carry the message once, after the turns of the history
// before it (of its last 16 entries); a turn whose role is not "assistant" goes as the
// user's. Blocking; reads no database and touches no shared state.
Result<AiOutput, std::string> call_openai(std::string_view api_key, std::string_view model,
                                          const AppConfig& config, const BexoProfile& profile,
                                          std::string_view message,
                                          const std::vector<ChatAttachmentInput>& attachments,
                                          const std::vector<ChatMessage>& history,
                                          const std::vector<std::string>& memories,
                                          const ModelCallTimeouts& timeouts = {});

// The text with every data address (a generated picture kept in a stored reply) replaced by
// "[image data]", so history never carries megabytes of Base64 to the model. The word "data:"
// in a sentence stays.
std::string without_data_urls(std::string_view text);

}  // namespace kivoro
