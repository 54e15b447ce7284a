#pragma once

// Small families of fixed local reply lines, each in an English and an Indonesian twin: the
// personality prefix that opens a local reply, thanks for cheering the pet up, small talk,
// the follow-up after a short confirmation, and the entertainment offer. `message` is always the
// trimmed, lower-cased user message.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/records.hpp"

namespace kivoro {

// A line of the style's table ("work", "heart", anything else "balance"), chosen by the seed;
// communication style "formal" or "slang" puts a lead-in before it.
std::string personality_prefix_en(std::string_view personality_style,
                                  std::string_view communication_style, std::string_view seed);
std::string personality_prefix_id(std::string_view personality_style,
                                  std::string_view communication_style, std::string_view seed);

// Thanks for the comfort of `kind` ("sad", "angry", "worried", any other) and a clause that
// asks for food (hunger below 26), rest (energy below 31) or a fun topic.
std::string mood_support_reply_en(std::string_view prefix, std::string_view user,
                                  std::string_view kind, std::uint32_t hunger,
                                  std::uint32_t energy);
std::string mood_support_reply_id(std::string_view prefix, std::string_view user,
                                  std::string_view kind, std::uint32_t hunger,
                                  std::uint32_t energy);

// An answer when the user asks whether the pet has eaten, how it is, or what it is doing;
// nothing otherwise.
std::optional<AiOutput> smalltalk_checkin_reply_en(std::string_view prefix, std::string_view user,
                                                   std::string_view pet_name,
                                                   const BexoProfile& profile,
                                                   std::string_view message);
std::optional<AiOutput> smalltalk_checkin_reply_id(std::string_view prefix, std::string_view user,
                                                   std::string_view pet_name,
                                                   const BexoProfile& profile,
                                                   std::string_view message);

// A follow-up on the newest assistant turn when the message is a short confirmation; nothing
// otherwise or without an assistant turn.
std::optional<AiOutput> continuation_reply_en(std::string_view prefix, std::string_view user,
                                              std::uint32_t hunger, std::uint32_t energy,
                                              const std::vector<ChatMessage>& history,
                                              std::string_view message);
std::optional<AiOutput> continuation_reply_id(std::string_view prefix, std::string_view user,
                                              std::uint32_t hunger, std::uint32_t energy,
                                              const std::vector<ChatMessage>& history,
                                              std::string_view message);

// One of four fun offers.
std::string entertainment_reply_en(std::string_view prefix, std::string_view user,
                                   const BexoProfile& profile, std::string_view message);
std::string entertainment_reply_id(std::string_view prefix, std::string_view user,
                                   const BexoProfile& profile, std::string_view message);

// A local reply with its mood and nothing to remember.
AiOutput local_output(std::string reply, std::string_view emotion);

// The newest turn whose role is "assistant" (ASCII case ignored), or nothing.
const ChatMessage* latest_assistant_message(const std::vector<ChatMessage>& history);

// Eating lines: the hungry line below this food reserve, the snack line below the next.
inline constexpr std::uint32_t kHungryReserveBelow = 26;
inline constexpr std::uint32_t kSnackReserveBelow = 60;

}  // namespace kivoro
