#pragma once

// The pet's 0..100 meters: hunger, energy and bond.

#include <algorithm>
#include <cstdint>

namespace kivoro {

inline constexpr std::uint32_t kMeterMax = 100;

// A stored value held to the meter's range.
inline std::uint32_t capped_meter(std::uint32_t value) {
    return std::min(value, kMeterMax);
}

// Adds a signed change to a meter: the result stays within 0..100 (a value above 100 counts
// as 100).
inline std::uint32_t add_to_meter(std::uint32_t value, std::int64_t change) {
    const std::int64_t bounded =
        std::clamp<std::int64_t>(change, -std::int64_t{kMeterMax}, std::int64_t{kMeterMax});
    const std::int64_t sum = static_cast<std::int64_t>(capped_meter(value)) + bounded;
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(sum, 0, kMeterMax));
}

}  // namespace kivoro
