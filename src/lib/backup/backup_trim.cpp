#include "lib/backup/backup_trim.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

namespace kivoro {

namespace {

constexpr std::size_t kMaxCharBytes = 4;

// Whether `bytes` is exactly one Unicode white-space character.
bool is_white_space_char(std::string_view bytes) {
    const auto* s = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const auto length = static_cast<std::int32_t>(bytes.size());
    std::int32_t i = 0;
    UChar32 c = 0;
    U8_NEXT(s, i, length, c);
    return c >= 0 && i == length && u_hasBinaryProperty(c, UCHAR_WHITE_SPACE);
}

// Bytes of the white-space character that `text` starts (or, with `at_end`, ends) with; 0 when
// there is none.
std::size_t white_space_char_at(std::string_view text, bool at_end) {
    for (std::size_t n = 1; n <= std::min(kMaxCharBytes, text.size()); ++n) {
        if (is_white_space_char(at_end ? text.substr(text.size() - n) : text.substr(0, n))) {
            return n;
        }
    }
    return 0;
}

}  // namespace

std::string_view trim_ends(std::string_view text) {
    while (std::size_t n = white_space_char_at(text, false)) text.remove_prefix(n);
    while (std::size_t n = white_space_char_at(text, true)) text.remove_suffix(n);
    return text;
}

}  // namespace kivoro
