/*
 * Checks mood words against the shared vocabulary and turns the pet's needs into a mood.
 */
#include "ai/text/emotion.hpp"

#include <algorithm>

#include "records/text.hpp"

namespace kivoro {

std::string normalize_emotion(std::string_view word) {
    std::string lowered = lowercase_full(trim_unicode(word));
    if (std::find(kMoodWords.begin(), kMoodWords.end(), lowered) != kMoodWords.end()) {
        return lowered;
    }
    return "idle";
}

std::string_view needs_mood(std::uint32_t hunger, std::uint32_t energy) {
    // Hunger 10 with energy 20 is "angry"; with energy 21 it falls through to "worried".
    if (hunger < 5 || (hunger < 11 && energy < 21)) return "angry";
    if (hunger < 13) return "worried";
    if (hunger < 21) return "sad";
    return energy >= 31 ? "curious" : "calm";
}

}  // namespace kivoro
