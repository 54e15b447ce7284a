#include "lib/companion/proactive_candidate.hpp"

#include <cstddef>
#include <set>

#include "records/text.hpp"

namespace kivoro {

std::string normalize_proactive_signature(std::string_view text) {
    const std::string lower = lowercase_full(text);
    std::string out;
    out.reserve(lower.size());
    bool pending_space = false;
    std::size_t i = 0;
    while (i < lower.size()) {
        const std::size_t start = i;
        const Scalar c = decode_scalar(lower, i);
        if (c.valid && is_alphanumeric(c.value)) {
            if (pending_space && !out.empty()) out.push_back(' ');
            pending_space = false;
            out.append(lower, start, i - start);
        } else {
            // White space, punctuation, symbols and broken bytes all separate words.
            pending_space = true;
        }
    }
    return out;
}

ProactiveCandidate pick_fresh_proactive_candidate(const std::vector<ProactiveCandidate>& candidates,
                                                  const std::vector<std::string>& recent_lines,
                                                  std::int64_t seed) {
    std::set<std::string> recent;
    for (const std::string& line : recent_lines) recent.insert(normalize_proactive_signature(line));

    std::vector<const ProactiveCandidate*> unique;
    std::vector<std::string> signatures;
    std::set<std::string> seen;
    for (const ProactiveCandidate& c : candidates) {
        std::string signature = normalize_proactive_signature(c.line);
        if (!seen.insert(signature).second) continue;
        unique.push_back(&c);
        signatures.push_back(std::move(signature));
    }
    if (unique.empty()) return {};

    const auto count = static_cast<std::int64_t>(unique.size());
    const auto start = static_cast<std::size_t>(((seed % count) + count) % count);
    for (std::size_t r = 0; r < unique.size(); ++r) {
        const std::size_t at = (start + r) % unique.size();
        if (!recent.contains(signatures[at])) return *unique[at];
    }
    return *unique[start];
}

}  // namespace kivoro
