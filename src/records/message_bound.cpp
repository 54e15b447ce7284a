#include "records/message_bound.hpp"

#include "records/text.hpp"

namespace kivoro {

namespace {

constexpr std::string_view kPictureScheme = "data:image/";
constexpr std::string_view kEllipsis = "…";

bool is_ascii_alnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool ends_address(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' || c == ')' ||
           c == ']' || c == '>' || c == '"' || c == '\'';
}

// The byte length of a picture address that starts at `at` and is kept whole; 0 when none does.
std::size_t kept_address_at(std::string_view text, std::size_t at) {
    if (text.compare(at, kPictureScheme.size(), kPictureScheme) != 0) return 0;
    if (at > 0 && is_ascii_alnum(text[at - 1])) return 0;
    std::size_t end = at;
    while (end < text.size() && !ends_address(text[end])) ++end;
    const std::size_t length = end - at;
    return length <= kMaxPictureAddressBytes ? length : 0;
}

}  // namespace

std::string bound_message_text(std::string_view text) {
    // Cheap case first: every character is at least one byte.
    if (text.size() <= kMaxMessageChars) return std::string(text);

    std::size_t counted = 0;
    std::size_t cut = std::string_view::npos;  // where the kept text ends, once it must be cut
    std::size_t i = 0;
    while (i < text.size()) {
        if (const std::size_t kept = kept_address_at(text, i); kept > 0) {
            i += kept;
            continue;
        }
        if (counted == kMaxMessageChars - 1) cut = i;
        decode_scalar(text, i);
        if (++counted > kMaxMessageChars) break;
    }
    if (counted <= kMaxMessageChars) return std::string(text);
    std::string out(text.substr(0, cut));
    out += kEllipsis;
    return out;
}

}  // namespace kivoro
