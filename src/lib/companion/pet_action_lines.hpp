#pragma once

// What the pet says about a feed, rest or play request: one catalogue per outcome in both
// languages, chosen by a seed while avoiding the pet's recent turns.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lib/companion/variant_pick.hpp"
#include "records/records.hpp"

namespace kivoro {

// The variants of one outcome, in catalogue order, with the address and the waiting time
// filled in. The profile (after the action) adds the tired and hungry play-limit lines and the
// bond of the last play line. An unknown outcome has none.
std::vector<LineVariant> pet_action_variants(bool english, std::string_view address,
                                             std::string_view outcome, std::string_view eta,
                                             const BexoProfile& profile);

// The value XORed into the seed for an outcome's picker; 0 for outcomes without one.
std::uint64_t pet_action_salt(std::string_view outcome, bool english);

// The line and mood for an outcome. `recent_lines` are the pet's recent turns, oldest first.
// The forced-sleep refusal has one line; an unknown outcome gives an empty line, mood "idle".
LineVariant pet_action_line(const AppConfig& config, const BexoProfile& profile,
                            std::string_view action, std::string_view outcome,
                            std::uint32_t seconds, const std::vector<std::string>& recent_lines,
                            std::uint64_t seed);

}  // namespace kivoro
