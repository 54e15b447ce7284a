#pragma once

// Unprompted remarks: the candidate record, and choosing one that the pet has not just said.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kivoro {

struct ProactiveCandidate {
    std::string line;
    std::string emotion;  // stored with the chat turn
    std::string mood;     // set on the profile

    bool operator==(const ProactiveCandidate&) const = default;
};

// Lower-cased, every character other than a letter, digit or white space made a space, and the
// words joined by single spaces.
std::string normalize_proactive_signature(std::string_view text);

// Drops candidates whose signature repeats an earlier one, then walks from seed mod count (the
// non-negative remainder) to the first candidate whose signature is not among the recent
// lines'; when all are, the one at the start. Needs at least one candidate (else an empty one).
ProactiveCandidate pick_fresh_proactive_candidate(const std::vector<ProactiveCandidate>& candidates,
                                                  const std::vector<std::string>& recent_lines,
                                                  std::int64_t seed);

}  // namespace kivoro
