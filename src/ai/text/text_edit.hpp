#pragma once

// Small text edits shared by the reply cleaners.

#include <string>
#include <string_view>

namespace kivoro {

// Runs of Unicode white space as one blank, both ends trimmed.
std::string collapse_white_space(std::string_view text);

}  // namespace kivoro
