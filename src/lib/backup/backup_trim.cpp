#include "lib/backup/backup_trim.hpp"

#include <algorithm>

#include "records/text.hpp"

namespace kivoro {

namespace {

constexpr std::size_t kMaxCharBytes = 4;

// Whether `bytes` is exactly one Unicode white-space character.
bool is_white_space_char(std::string_view bytes) {
    std::size_t i = 0;
    const Scalar c = decode_scalar(bytes, i);
    return c.valid && i == bytes.size() && is_white_space(c.value);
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
