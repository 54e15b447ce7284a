#pragma once

// The chat's answers while the pet cannot talk: busy with an activity, or too hungry.

#include <cstdint>
#include <string_view>

#include "lib/companion/variant_pick.hpp"
#include "records/records.hpp"

namespace kivoro {

// The eating, resting or (for any other state) forced-sleep line, with the time left in words
// (format_eta of the seconds). Moods: "happy" while feeding, else "sleepy".
LineVariant busy_state_line(const AppConfig& config, std::string_view activity_state,
                            std::uint32_t seconds);

// The plea for a feed, naming the hunger (and, in Indonesian, the pet). Mood "worried".
LineVariant hungry_state_line(const AppConfig& config, std::uint32_t hunger);

}  // namespace kivoro
