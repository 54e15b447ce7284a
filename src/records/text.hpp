#pragma once

// Unicode helpers over UTF-8 text. A character is a Unicode scalar value.

#include <cstddef>
#include <string>
#include <string_view>

namespace kivoro {

// Removes Unicode white space (White_Space property) from both ends.
std::string trim_unicode(std::string_view text);

// Full Unicode lower-case mapping (root locale), e.g. "İ" becomes "i̇".
std::string lowercase_full(std::string_view text);

// Number of scalar values; invalid bytes count one each.
std::size_t char_count(std::string_view text);

// The first `count` scalar values of the text.
std::string take_chars(std::string_view text, std::size_t count);

// True when the bytes are well-formed UTF-8.
bool is_valid_utf8(std::string_view text);

}  // namespace kivoro
