#pragma once

// The pet's short scripted story about its feelings: recognising its offer among its own turns,
// reading the user's answer, and the story or the polite retreat.

#include <string_view>

#include "lib/companion/variant_pick.hpp"
#include "records/records.hpp"

namespace kivoro {

enum class StoryAnswer { Yes, No, None };

// True when the lower-cased assistant line carries one of the story-offer phrases (English or
// Indonesian).
bool is_story_permission_prompt(std::string_view assistant_line);

// Decline words first, then accept words, as substrings of the lower-cased message (not
// trimmed): "not now" is No, "saya capek" is Yes (it holds "ya"), a bare "no" is None.
StoryAnswer detect_story_permission_answer(std::string_view message);

// The story: the feeling of the profile's mood, days, chats, bond, an energy sentence, and
// the first ten words of the user's self description when there is one. The mood is the
// profile's (when it has a feeling) or "calm". The variant follows the UTC seconds of
// clock_now().
LineVariant relationship_story_reply(const AppConfig& config, const BexoProfile& profile);

// The answer to a no, naming the words that bring the story back. Mood "calm".
LineVariant relationship_story_decline_reply(const AppConfig& config);

}  // namespace kivoro
