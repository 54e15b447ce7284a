#pragma once

// Unicode helpers over UTF-8 text. A character is a Unicode scalar value.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kivoro {

// Removes Unicode white space (White_Space property) from both ends.
std::string trim_unicode(std::string_view text);

// Full Unicode lower-case mapping (root locale), e.g. "İ" becomes "i̇".
std::string lowercase_full(std::string_view text);

// Lower-cases each scalar on its own (full mapping; only the final-sigma context is not applied)
// and records, for every byte of the result, the byte offset in `text` of the scalar it came
// from, plus one last entry equal to text.size(). A match at bytes [a, b) of the lower-cased copy
// is the original text's bytes [source[a], source[b]), so it can be cut from the original by
// character position even where lower-casing changes lengths.
struct MappedLowercase {
    std::string text;
    std::vector<std::size_t> source;
};
MappedLowercase lowercase_mapped(std::string_view text);

// Number of scalar values; invalid bytes count one each.
std::size_t char_count(std::string_view text);

// The first `count` scalar values of the text.
std::string take_chars(std::string_view text, std::size_t count);

// One decoded scalar value; an invalid byte sequence decodes as one invalid scalar.
struct Scalar {
    char32_t value = 0;
    bool valid = false;
};

// Decodes the scalar at byte offset `i` and moves `i` past it.
Scalar decode_scalar(std::string_view text, std::size_t& i);

// Unicode character classes used by the text rules.
bool is_alphabetic(char32_t c);   // Alphabetic property
bool is_numeric(char32_t c);      // general category Nd, Nl or No
bool is_white_space(char32_t c);  // White_Space property
inline bool is_alphanumeric(char32_t c) {
    return is_alphabetic(c) || is_numeric(c);
}

// The pieces between runs of Unicode white space; empty pieces dropped.
std::vector<std::string> split_white_space(std::string_view text);

// UTF-8 with every invalid sequence replaced by U+FFFD.
std::string lossy_utf8(std::string_view bytes);

// True when the bytes are well-formed UTF-8.
bool is_valid_utf8(std::string_view text);

// ASCII case folding for protocol words (schemes, header names, keys): only A-Z change, so the
// result never depends on the process's locale.
std::string lowercase_ascii(std::string_view text);
bool equals_ascii_nocase(std::string_view a, std::string_view b);
bool starts_with_ascii_nocase(std::string_view text, std::string_view prefix);

// Every occurrence of `from` replaced by `to`, found left to right without overlap.
std::string replace_all(std::string_view text, std::string_view from, std::string_view to);

}  // namespace kivoro
