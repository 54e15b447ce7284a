#pragma once

// Small text edits shared by the reply cleaners.

#include <string>
#include <string_view>

namespace kivoro {

// Every occurrence of `from` replaced by `to`, found left to right without overlap.
std::string replace_all(std::string_view text, std::string_view from, std::string_view to);

// Runs of Unicode white space as one blank, both ends trimmed.
std::string collapse_white_space(std::string_view text);

}  // namespace kivoro
