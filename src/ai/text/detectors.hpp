#pragma once

// Keyword detectors over one chat message. Every test is a substring test ("ok" is found in
// "book"); grouped detectors return the word of the first group that has a hit, in table order.
// Words returned are static texts.

#include <optional>
#include <string_view>

namespace kivoro {

// The user wants to vent ("aku curhat", "overthinking", "i need to vent", ...). Lower-cases.
bool detect_venting_intent(std::string_view text);

// A short yes: trimmed, non-empty, at most 18 characters, and (lower-cased) holding one of
// "ya", "ok", "sip", "yes", "sure", "let's go", ...
bool is_short_confirmation(std::string_view text);

// A compliment for the pet ("kamu baik", "love you", "proud of you", ...). Lower-cases.
bool detect_affection_intent(std::string_view text);

// A concrete task ("tolong", "schedule", "debug", "/control", "buka ", ...). The caller passes
// lower-cased text; this one does not lower-case.
bool has_explicit_task_intent(std::string_view lowered_text);

// The user cheers the pet up: "sad", "angry", "worried" or "general". Lower-cases. A bare
// "semangat" counts only alone or said to the pet, by `pet_name` (the display name), "kivoro"
// or "kamu"/"you".
std::optional<std::string_view> detect_mood_support_intent(std::string_view text,
                                                           std::string_view pet_name);

// The user asks to be entertained ("hibur aku", "i'm bored", ...). Lower-cases.
bool detect_entertainment_intent(std::string_view text);

// The user tells a feeling of their own: "sad", "worried", "angry", "happy", "excited" or
// "sleepy". Lower-cases.
std::optional<std::string_view> detect_user_emotional_signal(std::string_view text);

}  // namespace kivoro
