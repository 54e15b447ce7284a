/*
 * Turns a text with JSON and percent escapes into plain characters plus a map back to source
 * offsets. The text is walked once from left to right: escape_at says whether an escape starts at
 * the current position, and the walk moves on by its length or by one. Output is not read again,
 * so "%2541" gives "%41", not "A".
 */
#include "net/escaped_text.hpp"

#include <optional>

namespace kivoro {

namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<unsigned> hex_number(std::string_view digits) {
    unsigned value = 0;
    for (char c : digits) {
        const int v = hex_value(c);
        if (v < 0) return std::nullopt;
        value = value * 16 + static_cast<unsigned>(v);
    }
    return value;
}

struct Escape {
    char character;
    std::size_t length;
};

std::optional<Escape> escape_at(std::string_view text, std::size_t at) {
    const std::string_view rest = text.substr(at);
    if (rest.size() >= 3 && rest[0] == '%') {
        if (auto value = hex_number(rest.substr(1, 2))) {
            return Escape{static_cast<char>(*value), 3};
        }
        return std::nullopt;
    }
    if (rest.size() < 2 || rest[0] != '\\') return std::nullopt;
    if (rest[1] == '"' || rest[1] == '\\' || rest[1] == '/') return Escape{rest[1], 2};
    if (rest[1] == 'u' && rest.size() >= 6) {
        // From 0x80 up a character takes several bytes in UTF-8, while an Escape carries a single
        // char, so such escapes stay as written.
        if (auto value = hex_number(rest.substr(2, 4)); value && *value < 0x80) {
            return Escape{static_cast<char>(*value), 6};
        }
    }
    return std::nullopt;
}

}  // namespace

UnescapedText unescape_json_and_percent(std::string_view text) {
    UnescapedText out;
    out.text.reserve(text.size());
    out.starts.reserve(text.size() + 1);
    std::size_t at = 0;
    while (at < text.size()) {
        out.starts.push_back(at);
        if (auto escape = escape_at(text, at)) {
            out.text.push_back(escape->character);
            at += escape->length;
        } else {
            out.text.push_back(text[at++]);
        }
    }
    // This last entry gives the final character an end too: "a%2Db" reads as "a-b" with starts 0,
    // 1, 4, 5, and character i spans starts[i] to starts[i + 1].
    out.starts.push_back(text.size());
    return out;
}

}  // namespace kivoro
