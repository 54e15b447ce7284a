#pragma once

// Seeded, repeat-avoiding choice among line variants, the seed hash, and the waiting time in
// words.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kivoro {

// A candidate line with its mood word.
struct LineVariant {
    std::string text;
    std::string mood;

    bool operator==(const LineVariant&) const = default;
};

// 64-bit FNV-1a of the bytes.
std::uint64_t fnv1a64(std::string_view bytes);

// Variant seed mod n, unless it matches (trimmed, case-insensitively) one of the newest six
// recent lines (oldest first); then a seeded pick among the variants that do not match, or,
// when all match, a variant other than seed mod n. An empty list gives an empty variant.
LineVariant pick_non_repeating_variant(const std::vector<LineVariant>& variants,
                                       const std::vector<std::string>& recent_lines,
                                       std::uint64_t seed);

// "a moment" / "sebentar" for 0; else the minutes rounded up: "1 minute" / "1 menit",
// "{m} minutes" / "{m} menit".
std::string format_eta(std::string_view language, std::uint32_t seconds);

}  // namespace kivoro
