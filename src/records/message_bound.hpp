#pragma once

// The size a chat turn's text is stored and shown at.

#include <cstddef>
#include <string>
#include <string_view>

namespace kivoro {

// Characters (scalar values) of text a turn keeps; a longer text is cut to one less and ends
// with "…".
inline constexpr std::size_t kMaxMessageChars = 32'000;
// A picture's "data:image/" address up to this many bytes is kept whole and is not counted as
// text; a longer one counts as text like any other.
inline constexpr std::size_t kMaxPictureAddressBytes = 16u * 1024 * 1024;

// The text bounded as above; a text within the bound comes back unchanged.
std::string bound_message_text(std::string_view text);

}  // namespace kivoro
