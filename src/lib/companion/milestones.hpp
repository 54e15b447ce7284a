#pragma once

// The pet's celebration of the days spent together: once for each of 365, 100, 30, 7 and 1
// days, when the store has marked the day reached and no celebration flag exists yet.

#include <optional>
#include <string>

#include "records/records.hpp"

namespace kivoro {

struct CelebrationLine {
    std::string line;
    std::string emotion;  // "proud"
    std::string mood;     // "proud"
    std::string flag;     // "celebrated_alive_{N}d", stored with the line
};

// The celebration due now, largest milestone first; none unless the pet is idle and has chatted
// at least once. The variant follows the UTC seconds of clock_now().
std::optional<CelebrationLine> select_relationship_celebration_line(const AppConfig& config,
                                                                    const BexoProfile& profile);

}  // namespace kivoro
