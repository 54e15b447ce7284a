/*
 * Cuts and trims request text for the phrase rules. A phrase is searched in the lower-cased copy,
 * and the position found there is carried back through the byte map, so the piece cut out keeps
 * its typed spelling. The trims work on bytes and return new strings.
 */
#include "lib/computer/phrase_text.hpp"

namespace kivoro {

namespace {

bool in_set(char c, std::string_view set) {
    return set.find(c) != std::string_view::npos;
}

bool is_ascii_alnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

std::string LoweredText::typed_from(std::size_t pos) const {
    if (pos >= lower.text.size()) return {};
    return typed.substr(lower.source[pos]);
}

// Lower-casing can change a character's byte length, so `pos` must go through the map. At one
// position, this part and `typed_from` together give back the whole typed text, also past the end.
std::string LoweredText::typed_until(std::size_t pos) const {
    if (pos >= lower.text.size()) return typed;
    return typed.substr(0, lower.source[pos]);
}

LoweredText lowered(std::string_view text) {
    return LoweredText{std::string(text), lowercase_mapped(text)};
}

std::string trim_set(std::string_view text, std::string_view set) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && in_set(text[begin], set)) ++begin;
    while (end > begin && in_set(text[end - 1], set)) --end;
    return std::string(text.substr(begin, end - begin));
}

std::string trim_to_ascii_word(std::string_view text, std::string_view extra) {
    // Bytes of non-ASCII characters are never kept at the ends, so trimming byte-wise never
    // splits a character that stays.
    auto keep = [&](char c) { return is_ascii_alnum(c) || in_set(c, extra); };
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && !keep(text[begin])) ++begin;
    while (end > begin && !keep(text[end - 1])) --end;
    return std::string(text.substr(begin, end - begin));
}

// The order matters: "'a'" in double quotes outside loses both pairs, while '"a"' with single
// quotes outside keeps the double ones. White space inside the quotes stays.
std::string trim_white_then_quotes(std::string_view text) {
    return trim_set(trim_set(trim_unicode(text), "\""), "'");
}

// An empty text has no wrong character, so it is refused first.
bool all_ascii_digits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

}  // namespace kivoro
