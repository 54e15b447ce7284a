#include "records/base64.hpp"

#include <array>
#include <cstdint>
#include <utility>

namespace kivoro {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kPad = '=';
constexpr std::uint8_t kInvalid = 0xFF;

constexpr std::array<std::uint8_t, 256> make_decode_table() {
    std::array<std::uint8_t, 256> table{};
    table.fill(kInvalid);
    for (std::uint8_t i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = i;
    return table;
}

constexpr std::array<std::uint8_t, 256> kDecode = make_decode_table();

std::uint8_t sextet(char c) {
    return kDecode[static_cast<unsigned char>(c)];
}

}  // namespace

std::string base64_encode(std::string_view bytes) {
    std::string out;
    base64_encode_append(out, bytes);
    return out;
}

void base64_encode_append(std::string& out, std::string_view bytes) {
    std::size_t o = out.size();
    out.resize(o + base64_encoded_size(bytes.size()), kPad);
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t whole = bytes.size() / 3 * 3;
    for (std::size_t i = 0; i < whole; i += 3) {
        const std::uint32_t v = (std::uint32_t{in[i]} << 16) | (std::uint32_t{in[i + 1]} << 8) |
                                std::uint32_t{in[i + 2]};
        out[o++] = kAlphabet[v >> 18];
        out[o++] = kAlphabet[(v >> 12) & 0x3F];
        out[o++] = kAlphabet[(v >> 6) & 0x3F];
        out[o++] = kAlphabet[v & 0x3F];
    }
    const std::size_t rest = bytes.size() - whole;
    if (rest > 0) {
        std::uint32_t v = std::uint32_t{in[whole]} << 16;
        if (rest == 2) v |= std::uint32_t{in[whole + 1]} << 8;
        out[o++] = kAlphabet[v >> 18];
        out[o++] = kAlphabet[(v >> 12) & 0x3F];
        if (rest == 2) out[o] = kAlphabet[(v >> 6) & 0x3F];
    }
}

std::optional<std::string> base64_decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    if (text.empty()) return std::string();

    // Padding may only end the last group: "xx==" or "xxx=".
    std::size_t padding = 0;
    if (text.back() == kPad) padding = text[text.size() - 2] == kPad ? 2 : 1;

    std::string out;
    out.reserve(text.size() / 4 * 3);
    const std::size_t full_end = text.size() - (padding > 0 ? 4 : 0);
    for (std::size_t i = 0; i < full_end; i += 4) {
        const std::uint8_t a = sextet(text[i]);
        const std::uint8_t b = sextet(text[i + 1]);
        const std::uint8_t c = sextet(text[i + 2]);
        const std::uint8_t d = sextet(text[i + 3]);
        if (((a | b | c | d) & 0xC0) != 0) return std::nullopt;  // only kInvalid has these bits
        const std::uint32_t v = (std::uint32_t{a} << 18) | (std::uint32_t{b} << 12) |
                                (std::uint32_t{c} << 6) | std::uint32_t{d};
        out += static_cast<char>(v >> 16);
        out += static_cast<char>((v >> 8) & 0xFF);
        out += static_cast<char>(v & 0xFF);
    }
    if (padding > 0) {
        const std::string_view last = text.substr(full_end);
        const std::uint8_t a = sextet(last[0]);
        const std::uint8_t b = sextet(last[1]);
        if (a == kInvalid || b == kInvalid) return std::nullopt;
        if (padding == 2) {
            if ((b & 0x0F) != 0) return std::nullopt;  // bits that would not be decoded
            out += static_cast<char>((a << 2) | (b >> 4));
        } else {
            const std::uint8_t c = sextet(last[2]);
            if (c == kInvalid || (c & 0x03) != 0) return std::nullopt;
            out += static_cast<char>((a << 2) | (b >> 4));
            out += static_cast<char>(((b & 0x0F) << 4) | (c >> 2));
        }
    }
    return out;
}

Result<std::string, std::string> base64_decode_checked(std::string_view text) {
    if (std::optional<std::string> bytes = base64_decode(text)) return std::move(*bytes);
    if (text.size() % 4 != 0) {
        return fail("invalid Base64 length " + std::to_string(text.size()) +
                    ": not a multiple of 4");
    }
    // Padding may stand only in the last two places, and a padded third place needs a padded
    // fourth.
    const std::size_t padding_start = text.back() != kPad             ? text.size()
                                      : text[text.size() - 2] == kPad ? text.size() - 2
                                                                      : text.size() - 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (i < padding_start ? sextet(c) != kInvalid : c == kPad) continue;
        const auto byte = static_cast<unsigned char>(c);
        std::string shown;
        if (byte >= 0x20 && byte < 0x7F) {
            shown = std::string("'") + c + "'";
        } else {
            constexpr char kHex[] = "0123456789ABCDEF";
            shown = std::string("byte 0x") + kHex[byte >> 4] + kHex[byte & 0x0F];
        }
        return fail("invalid Base64 character " + shown + " at offset " + std::to_string(i));
    }
    return fail("invalid Base64 padding");
}

}  // namespace kivoro
