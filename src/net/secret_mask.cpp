#include "net/secret_mask.hpp"

#include <cctype>

namespace kivoro {

namespace {

bool is_alnum(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

// Characters of a bearer token (RFC 6750 token68).
bool is_token_char(char c) {
    return is_alnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '+' || c == '/' ||
           c == '=';
}

// A service that shows part of a key stars out the rest ("sk-ab****yz"): all of it goes.
bool is_key_char(char c) {
    return is_alnum(c) || c == '-' || c == '_' || c == '*';
}

bool matches_nocase(std::string_view text, std::size_t at, std::string_view word) {
    if (text.size() - at < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[at + i])) != word[i]) return false;
    }
    return true;
}

std::string replace_literal(std::string text, std::string_view secret) {
    if (secret.empty()) return text;
    std::size_t at = 0;
    while ((at = text.find(secret, at)) != std::string::npos) {
        text.replace(at, secret.size(), kMaskedSecret);
        at += kMaskedSecret.size();
    }
    return text;
}

constexpr std::string_view kBearer = "bearer";
// "sk-" and at least this many key characters make a key-like token.
constexpr std::size_t kMinKeyChars = 4;

}  // namespace

std::string mask_secrets(std::string_view text, std::span<const std::string> secrets) {
    std::string literal(text);
    for (const std::string& secret : secrets) literal = replace_literal(std::move(literal), secret);

    std::string out;
    out.reserve(literal.size());
    std::size_t i = 0;
    while (i < literal.size()) {
        const bool word_start = i == 0 || !is_alnum(literal[i - 1]);
        if (word_start && matches_nocase(literal, i, kBearer)) {
            std::size_t gap = i + kBearer.size();
            std::size_t token = gap;
            while (token < literal.size() && (literal[token] == ' ' || literal[token] == '\t')) {
                ++token;
            }
            std::size_t end = token;
            while (end < literal.size() && is_token_char(literal[end])) ++end;
            if (token > gap && end > token) {
                out.append(literal, i, token - i);
                out += kMaskedSecret;
                i = end;
                continue;
            }
        }
        if (word_start &&
            (matches_nocase(literal, i, "sk-") || matches_nocase(literal, i, "sk_"))) {
            std::size_t end = i + 3;
            while (end < literal.size() && is_key_char(literal[end])) ++end;
            if (end - (i + 3) >= kMinKeyChars) {
                out.append(literal, i, 3);
                out += kMaskedSecret;
                i = end;
                continue;
            }
        }
        out += literal[i++];
    }
    return out;
}

}  // namespace kivoro
