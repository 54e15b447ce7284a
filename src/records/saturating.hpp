#pragma once

// Unsigned 32-bit arithmetic held at the largest 32-bit value instead of wrapping.

#include <algorithm>
#include <cstdint>
#include <limits>

namespace kivoro {

inline std::uint32_t saturating_add(std::uint32_t a, std::uint64_t b) {
    const std::uint64_t sum = static_cast<std::uint64_t>(a) + b;
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(sum, std::numeric_limits<std::uint32_t>::max()));
}

inline std::uint32_t saturating_mul(std::uint32_t a, std::uint32_t b) {
    const std::uint64_t product = static_cast<std::uint64_t>(a) * b;
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(product, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace kivoro
