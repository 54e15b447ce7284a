#pragma once

// A text read with its JSON and percent escapes taken for the characters they stand for, each
// character knowing where it came from in the original: a key written as "sk\u002d..." or
// "sk%2D..." reads as "sk-..." and the original span can still be cut out.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kivoro {

struct UnescapedText {
    std::string text;
    // Where each character of `text` starts in the original, then the original's size.
    std::vector<std::size_t> starts;
};

// Reads "\uXXXX" below U+0080, "\"", "\\", "\/" and "%XX" (hex digits in either case) as one
// character each; anything else, a broken escape included, stands for itself.
UnescapedText unescape_json_and_percent(std::string_view text);

}  // namespace kivoro
