#pragma once

// SipHash with one compression round per block and three finalisation rounds (SipHash-1-3).

#include <cstdint>
#include <string_view>

namespace kivoro {

// SipHash-1-3 of the bytes under the 128-bit key (k0, k1).
std::uint64_t siphash13(std::string_view bytes, std::uint64_t k0 = 0, std::uint64_t k1 = 0);

}  // namespace kivoro
