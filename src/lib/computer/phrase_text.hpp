#pragma once

// Text pieces the computer-action rules share: phrase tests on a lower-cased copy, cuts from the
// text as typed at positions found in that copy, and character-class trims.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "records/text.hpp"

namespace kivoro {

// A text as typed with its lower-cased copy and the byte map between them.
struct LoweredText {
    std::string typed;
    MappedLowercase lower;

    const std::string& low() const { return lower.text; }
    // The typed text from the character at lower byte `pos` to the end.
    std::string typed_from(std::size_t pos) const;
    // The typed text before the character at lower byte `pos`.
    std::string typed_until(std::size_t pos) const;
};

LoweredText lowered(std::string_view text);

// Removes characters of `set` (ASCII) from both ends.
std::string trim_set(std::string_view text, std::string_view set);

// Removes every character that is not an ASCII letter or digit and not in `extra` from both ends.
std::string trim_to_ascii_word(std::string_view text, std::string_view extra);

// Trims white space, then double quotes at both ends, then single quotes at both ends.
std::string trim_white_then_quotes(std::string_view text);

// Only ASCII digits, at least one.
bool all_ascii_digits(std::string_view text);

}  // namespace kivoro
