#pragma once

// The pet's answer to a chat message without the language model: ordered tests on the message
// pick a family, and a seed from the message and profile counters picks the line, so the same
// message, counters and clock give the same reply.

#include <string_view>
#include <vector>

#include "records/records.hpp"

namespace kivoro {

// `message` is the trimmed user message (without the attachment label line), `history` ends
// with the new user turn. Reads the local clock; cannot fail. Only the call-me topic sets
// `remember`, with the message as the memory.
AiOutput fallback_reply(const AppConfig& config, std::string_view message,
                        const std::vector<ChatAttachmentInput>& attachments,
                        const std::vector<ChatMessage>& history, const BexoProfile& profile);

}  // namespace kivoro
