#pragma once

// Trimming for texts of many megabytes.

#include <string_view>

namespace kivoro {

// The text without Unicode white space at either end, as trim_unicode gives it, but as a view
// and looking only at the ends, so a large text is neither scanned nor copied.
std::string_view trim_ends(std::string_view text);

}  // namespace kivoro
