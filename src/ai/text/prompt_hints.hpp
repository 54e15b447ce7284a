#pragma once

// Short hint sentences about the user's latest message for the system prompt.

#include <string_view>

namespace kivoro {

// The guidance for a detected feeling ("sad", "worried", "angry", "happy", "excited", "sleepy");
// any other word gives the no-disclosure sentence.
std::string_view emotional_signal_hint(std::string_view signal, bool english);

// Mirrors the user's register: the slang sentence when the padded, lower-cased message holds one
// of the whole-word markers (" gue ", " lo ", ...), else the general register sentence.
std::string_view register_adaptation_hint(std::string_view message, std::string_view language);

}  // namespace kivoro
