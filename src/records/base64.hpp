#pragma once

// Standard Base64 (RFC 4648 alphabet, "=" padding).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "records/result.hpp"

namespace kivoro {

// Padded to a multiple of 4 characters, no line breaks.
std::string base64_encode(std::string_view bytes);
// The same, appended to `out`.
void base64_encode_append(std::string& out, std::string_view bytes);

// Strict decoding: padding required and exact, no white space or other characters, and the
// unused low bits of the last character must be zero. nullopt on any fault.
std::optional<std::string> base64_decode(std::string_view text);

// The same decoding, with a description of the first fault ("invalid Base64 length 5: not a
// multiple of 4", "invalid Base64 character ' ' at offset 4", "invalid Base64 padding").
Result<std::string, std::string> base64_decode_checked(std::string_view text);

// Characters of the encoding of `byte_count` bytes.
constexpr std::size_t base64_encoded_size(std::size_t byte_count) {
    return (byte_count + 2) / 3 * 4;
}

// The bytes `text` decodes to if it is valid, from its length and padding alone: a size limit
// is checked before anything is decoded.
constexpr std::size_t base64_decoded_size(std::string_view text) {
    std::size_t padding = 0;
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') {
        ++padding;
    }
    const std::size_t whole = text.size() / 4 * 3;
    return whole > padding ? whole - padding : 0;
}

}  // namespace kivoro
