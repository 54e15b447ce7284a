#pragma once

// Deterministic choice among fixed lines: the same seed text always gives the same line.

#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "records/bilingual.hpp"

namespace kivoro {

// SipHash-1-3 (all-zero key) of the seed's UTF-8 bytes followed by one byte 0xFF, modulo
// `count`. A count of 0 gives 0.
std::size_t variant_index(std::string_view seed, std::size_t count);

// Line number variant_index(seed, lines.size()) in the chosen language, placeholders filled.
std::string seeded_line(std::span<const BilingualText> lines, bool english, std::string_view seed,
                        std::initializer_list<std::string_view> values);

// A seed text: the tag and the parts joined by "|" ("vent-en|hello|3").
std::string seed_text(std::string_view tag, std::initializer_list<std::string_view> parts);

}  // namespace kivoro
