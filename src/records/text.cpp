#include "records/text.hpp"

#include <algorithm>

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace kivoro {

namespace {

// Decodes the scalar at byte offset i and advances i; returns a negative value for invalid bytes.
UChar32 next_scalar(std::string_view text, std::size_t& i) {
    UChar32 c = 0;
    int32_t index = static_cast<int32_t>(i);
    U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), index, static_cast<int32_t>(text.size()),
            c);
    i = static_cast<std::size_t>(index);
    return c;
}

}  // namespace

Scalar decode_scalar(std::string_view text, std::size_t& i) {
    const UChar32 c = next_scalar(text, i);
    if (c < 0) return Scalar{};
    return Scalar{static_cast<char32_t>(c), true};
}

bool is_alphabetic(char32_t c) {
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
}

bool is_numeric(char32_t c) {
    const auto type = u_charType(static_cast<UChar32>(c));
    return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

bool is_white_space(char32_t c) {
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE);
}

std::string trim_unicode(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t next = begin;
        UChar32 c = next_scalar(text, next);
        if (c < 0 || !u_hasBinaryProperty(c, UCHAR_WHITE_SPACE)) break;
        begin = next;
    }
    std::size_t end = begin;
    std::size_t i = begin;
    while (i < text.size()) {
        UChar32 c = next_scalar(text, i);
        if (c < 0 || !u_hasBinaryProperty(c, UCHAR_WHITE_SPACE)) end = i;
    }
    return std::string(text.substr(begin, end - begin));
}

std::string lowercase_full(std::string_view text) {
    icu::UnicodeString s = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    s.toLower(icu::Locale::getRoot());
    std::string out;
    s.toUTF8String(out);
    return out;
}

MappedLowercase lowercase_mapped(std::string_view text) {
    MappedLowercase out;
    out.text.reserve(text.size());
    out.source.reserve(text.size() + 1);
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t start = i;
        const UChar32 c = next_scalar(text, i);
        if (c >= 'A' && c <= 'Z') {
            out.text.push_back(static_cast<char>(c - 'A' + 'a'));
        } else if (c >= 0 && c < 0x80) {
            out.text.push_back(static_cast<char>(c));
        } else {
            out.text.append(lowercase_full(text.substr(start, i - start)));
        }
        out.source.resize(out.text.size(), start);
    }
    out.source.push_back(text.size());
    return out;
}

std::size_t char_count(std::string_view text) {
    std::size_t count = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        next_scalar(text, i);
        ++count;
    }
    return count;
}

std::string take_chars(std::string_view text, std::size_t count) {
    std::size_t i = 0;
    for (std::size_t n = 0; n < count && i < text.size(); ++n) next_scalar(text, i);
    return std::string(text.substr(0, i));
}

bool is_valid_utf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        if (next_scalar(text, i) < 0) return false;
    }
    return true;
}

std::vector<std::string> split_white_space(std::string_view text) {
    std::vector<std::string> words;
    std::string current;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t start = i;
        const Scalar c = decode_scalar(text, i);
        if (c.valid && is_white_space(c.value)) {
            if (!current.empty()) words.push_back(std::move(current));
            current.clear();
        } else {
            current.append(text.substr(start, i - start));
        }
    }
    if (!current.empty()) words.push_back(std::move(current));
    return words;
}

std::string lossy_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::size_t start = i;
        if (decode_scalar(bytes, i).valid) {
            out.append(bytes.substr(start, i - start));
        } else {
            out.append("\xEF\xBF\xBD");
        }
    }
    return out;
}

std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
    if (from.empty()) return std::string(text);
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (true) {
        const std::size_t hit = text.find(from, pos);
        if (hit == std::string_view::npos) break;
        out.append(text.substr(pos, hit - pos));
        out.append(to);
        pos = hit + from.size();
    }
    out.append(text.substr(pos));
    return out;
}

namespace {

char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool same_ascii_nocase(char a, char b) {
    return ascii_lower(a) == ascii_lower(b);
}

}  // namespace

std::string lowercase_ascii(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), ascii_lower);
    return out;
}

bool equals_ascii_nocase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), same_ascii_nocase);
}

bool starts_with_ascii_nocase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), same_ascii_nocase);
}

}  // namespace kivoro
