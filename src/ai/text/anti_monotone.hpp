#pragma once

// A fresh local reply that replaces a repeated, off-language or canned-sounding one.

#include <string>
#include <string_view>
#include <vector>

#include "records/records.hpp"

namespace kivoro {

// The replacement text in the configuration's language, chosen from the message, the history
// and the profile counters. The caller settles the mood and drops any memory. Cannot fail.
std::string anti_monotone_reply(const AppConfig& config, std::string_view message,
                                const std::vector<ChatMessage>& history,
                                const BexoProfile& profile);

}  // namespace kivoro
