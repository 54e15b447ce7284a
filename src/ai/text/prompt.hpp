#pragma once

// The system prompt of every language-model call: the fixed template filled from the
// preferences, the pet's profile, the local time, the latest message with its attachments, the
// recent turns and the memory texts.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ai/text/prompt_slots.hpp"
#include "records/records.hpp"

namespace kivoro {

// What the detectors found in the latest message; static words of
// detect_user_emotional_signal and detect_mood_support_intent.
struct MessageSignals {
    std::optional<std::string_view> emotional_signal;
    std::optional<std::string_view> mood_support_intent;
};

// Runs both detectors once over the (trimmed) message; `pet_name` is the pet's display name.
MessageSignals detect_message_signals(std::string_view message, std::string_view pet_name);

// The whole prompt. `message` is trimmed, `history` oldest first ending with the stored copy of
// the latest user turn; `local_time` is one reading of the local clock.
std::string build_system_prompt(const AppConfig& config, const BexoProfile& profile,
                                std::string_view message,
                                const std::vector<ChatAttachmentInput>& attachments,
                                const std::vector<ChatMessage>& history,
                                const std::vector<std::string>& memories,
                                const MessageSignals& signals, LocalClockReading local_time);

}  // namespace kivoro
