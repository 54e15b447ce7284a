#include "net/secret_mask.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

#include "net/escaped_text.hpp"
#include "records/base64.hpp"
#include "records/text.hpp"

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
    return starts_with_ascii_nocase(text.substr(at), word);
}

constexpr std::string_view kBearer = "bearer";
// "sk-" and at least this many key characters make a key-like token.
constexpr std::size_t kMinKeyChars = 4;
// A shorter token after "Bearer" is taken for a word ("the bearer of bad news").
constexpr std::size_t kMinBearerToken = 16;
// A shorter key is looked for only as written: its Base64 would turn up in ordinary text.
constexpr std::size_t kMinEncodedKey = 8;

// The end of a "sk-"/"sk_" key-like token starting at `at`, or `at` when there is none.
std::size_t key_like_end(std::string_view text, std::size_t at) {
    if (!matches_nocase(text, at, "sk-") && !matches_nocase(text, at, "sk_")) return at;
    std::size_t end = at + 3;
    while (end < text.size() && is_key_char(text[end])) ++end;
    return end - (at + 3) >= kMinKeyChars ? end : at;
}

// Half-open span of the original text.
struct Span {
    std::size_t begin;
    std::size_t end;
};

struct Base64Alphabet {
    char plus;
    char slash;
};
constexpr std::array<Base64Alphabet, 2> kAlphabets = {{{'+', '/'}, {'-', '_'}}};

bool in_alphabet(char c, const Base64Alphabet& alphabet) {
    return is_alnum(c) || c == alphabet.plus || c == alphabet.slash;
}

// The characters of the Base64 of a longer text that depend on the key alone, when the key
// starts `offset` bytes into a 3-byte group.
std::string base64_core(std::string_view key, std::size_t offset, const Base64Alphabet& alphabet) {
    std::string bytes(offset, '\0');
    bytes.append(key);
    std::string encoded = base64_encode(bytes);
    for (char& c : encoded) {
        if (c == '+') c = alphabet.plus;
        if (c == '/') c = alphabet.slash;
    }
    const std::size_t first = (8 * offset + 5) / 6;
    const std::size_t last = 8 * bytes.size() / 6;
    return encoded.substr(first, last - first);
}

void find_each(std::string_view text, std::string_view needle, auto&& found) {
    if (needle.empty()) return;
    std::size_t at = 0;
    while ((at = text.find(needle, at)) != std::string_view::npos) {
        found(at, at + needle.size());
        at += needle.size();
    }
}

void add_view_span(const UnescapedText& view, std::size_t begin, std::size_t end,
                   std::vector<Span>& spans) {
    spans.push_back({view.starts[begin], view.starts[end]});
}

// Every form of one key in the text: as written, with JSON or percent escapes, and inside
// standard or URL-safe Base64 at each of the three alignments (with the characters it shares
// with its neighbours and the padding).
void add_key_spans(std::string_view text, const UnescapedText& view, std::string_view key,
                   std::vector<Span>& spans) {
    find_each(text, key, [&](std::size_t b, std::size_t e) { spans.push_back({b, e}); });
    find_each(view.text, key,
              [&](std::size_t b, std::size_t e) { add_view_span(view, b, e, spans); });
    if (key.size() < kMinEncodedKey) return;
    const std::string_view plain = view.text;
    for (const Base64Alphabet& alphabet : kAlphabets) {
        for (std::size_t offset = 0; offset < 3; ++offset) {
            const bool shares_first = offset != 0;
            const bool shares_last = (offset + key.size()) % 3 != 0;
            find_each(plain, base64_core(key, offset, alphabet), [&](std::size_t b, std::size_t e) {
                if (shares_first && b > 0 && in_alphabet(plain[b - 1], alphabet)) --b;
                if (shares_last && e < plain.size() && in_alphabet(plain[e], alphabet)) {
                    ++e;
                    for (int pad = 0; pad < 2 && e < plain.size() && plain[e] == '='; ++pad) ++e;
                }
                add_view_span(view, b, e, spans);
            });
        }
    }
}

std::string mask_spans(std::string_view text, std::vector<Span> spans) {
    std::sort(spans.begin(), spans.end(),
              [](const Span& a, const Span& b) { return a.begin < b.begin; });
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    for (std::size_t i = 0; i < spans.size();) {
        Span merged = spans[i++];
        while (i < spans.size() && spans[i].begin <= merged.end) {
            merged.end = std::max(merged.end, spans[i++].end);
        }
        out.append(text.substr(at, merged.begin - at));
        out += kMaskedSecret;
        at = merged.end;
    }
    out.append(text.substr(at));
    return out;
}

}  // namespace

std::string mask_secrets(std::string_view text, std::span<const std::string> secrets) {
    std::vector<Span> spans;
    const UnescapedText view = unescape_json_and_percent(text);
    for (const std::string& secret : secrets) {
        if (!secret.empty()) add_key_spans(text, view, secret, spans);
    }
    const std::string literal = mask_spans(text, std::move(spans));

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
            const std::size_t key_end = key_like_end(literal, token);
            if (token > gap && (end - token >= kMinBearerToken || key_end > token)) {
                out.append(literal, i, token - i);
                out += kMaskedSecret;
                i = std::max(end, key_end);
                continue;
            }
        }
        if (word_start) {
            if (const std::size_t end = key_like_end(literal, i); end > i) {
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
