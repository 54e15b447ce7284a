#pragma once

// The organic habit hint: the user's dominant topics, interaction preference and tone, weighted
// towards recent turns, for the prompt's personalisation block.

#include <string>
#include <string_view>
#include <vector>

#include "records/records.hpp"

namespace kivoro {

// "Dominant recurring topics: ... . {preference}. {tone}. ..." in the configuration's language.
// Reads the user turns of the history (role "user" in any ASCII case), then the message, then the
// habit memories among the memory texts.
std::string build_organic_habit_hint(const AppConfig& config, std::string_view message,
                                     const std::vector<ChatMessage>& history,
                                     const std::vector<std::string>& memories);

}  // namespace kivoro
