#include "ai/text/speech_text.hpp"

#include <vector>

#include "ai/text/keyword_match.hpp"
#include "ai/text/text_edit.hpp"
#include "records/text.hpp"

namespace kivoro {

namespace {

constexpr std::string_view kLeadingPhrasesId[] = {
    "gunakan bahasa indonesia yang natural",        "gunakan bahasa indonesia natural",
    "pakai bahasa indonesia yang natural",          "bacakan dengan bahasa indonesia natural",
    "bacakan dengan bahasa indonesia yang natural", "speak in indonesian naturally"};
constexpr std::string_view kLeadingPhrasesOther[] = {"speak naturally in english",
                                                     "use natural english", "read this naturally"};

constexpr std::string_view kEmbeddedPhrases[] = {"gunakan bahasa indonesia yang natural",
                                                 "gunakan bahasa indonesia natural",
                                                 "pakai bahasa indonesia yang natural",
                                                 "bacakan dengan bahasa indonesia natural",
                                                 "bacakan dengan bahasa indonesia yang natural",
                                                 "speak naturally in english",
                                                 "use natural english",
                                                 "read this naturally"};

constexpr std::string_view kSpeakerLabels[] = {
    "Kivoro:", "kivoro:", "Poddo:", "poddo:", "PODDO:", "KIVORO:", "Assistant:", "ASSISTANT:"};

constexpr std::string_view kCommandPrefixes[] = {"npm ",   "npx ", "pnpm ", "yarn ",
                                                 "cargo ", "git ", "node ", "python ",
                                                 "bash ",  "zsh ", "cmd ",  "powershell "};

constexpr std::string_view kCodePairs[] = {"=>", "::", "&&", "||"};

constexpr std::string_view kFence = "```";
constexpr float kMaxSymbolShare = 0.28f;
constexpr std::size_t kSymbolTestMinChars = 14;

constexpr std::string_view kFallbackEn = "I sent the technical details in chat.";
constexpr std::string_view kFallbackOther = "Detail teknisnya aku kirim di chat ya.";

bool contains_char_of(std::string_view text, std::string_view chars) {
    return text.find_first_of(chars) != std::string_view::npos;
}

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out.append(separator);
        out.append(parts[i]);
    }
    return out;
}

// Removes the first phrase of the language's list that the text starts with, and the blanks,
// hyphens and colons after it.
std::string remove_leading_instruction(const std::string& text, std::string_view language) {
    const MappedLowercase lowered = lowercase_mapped(text);
    const std::span<const std::string_view> phrases =
        language == "id" ? std::span<const std::string_view>(kLeadingPhrasesId)
                         : std::span<const std::string_view>(kLeadingPhrasesOther);
    for (std::string_view phrase : phrases) {
        if (!lowered.text.starts_with(phrase)) continue;
        std::size_t cut = lowered.source[phrase.size()];
        while (cut < text.size() && (text[cut] == ' ' || text[cut] == '-' || text[cut] == ':')) {
            ++cut;
        }
        return trim_unicode(std::string_view(text).substr(cut));
    }
    return text;
}

// Deletes the first occurrence of each embedded instruction phrase, in list order.
void remove_embedded_instructions(std::string& text) {
    for (std::string_view phrase : kEmbeddedPhrases) {
        const MappedLowercase lowered = lowercase_mapped(text);
        const std::size_t hit = lowered.text.find(phrase);
        if (hit == std::string::npos) continue;
        const std::size_t begin = lowered.source[hit];
        const std::size_t end = lowered.source[hit + phrase.size()];
        text.erase(begin, end - begin);
    }
}

// Replaces fenced blocks (and an unclosed fence with all after it) by one blank.
std::string remove_fenced_blocks(std::string_view text) {
    std::string out;
    std::size_t pos = 0;
    while (true) {
        const std::size_t open = text.find(kFence, pos);
        if (open == std::string_view::npos) break;
        out.append(text.substr(pos, open - pos));
        out.push_back(' ');
        const std::size_t close = text.find(kFence, open + kFence.size());
        if (close == std::string_view::npos) return out;
        pos = close + kFence.size();
    }
    out.append(text.substr(pos));
    return out;
}

// Sentences cut at full stops, exclamation and question marks (the marks dropped).
std::vector<std::string_view> split_sentences(std::string_view text) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '.' || text[i] == '!' || text[i] == '?') {
            pieces.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

bool is_symbol(char32_t c) {
    if (is_alphanumeric(c) || is_white_space(c)) return false;
    switch (c) {
        case U'!':
        case U'"':
        case U'\'':
        case U'(':
        case U')':
        case U',':
        case U'-':
        case U'.':
        case U':':
        case U'?':
            return false;
        default:
            return true;
    }
}

bool is_edge_punctuation(char c) {
    return std::string_view("!\"'(),:;<>[]{}").find(c) != std::string_view::npos;
}

bool is_code_like(std::string_view text) {
    return contains_char_of(text, "{}[]<>") || contains_any(text, kCodePairs);
}

// True when a sentence is not spoken at all.
bool skip_sentence(std::string_view piece, std::string_view lowered) {
    if (starts_with_any(lowered, {"/control ", "control:"})) return true;
    if (contains_any(lowered, {"http://", "https://", "x-coredata://"})) return true;
    if (is_code_like(piece)) return true;
    if (lowered.starts_with('$')) return true;
    if (starts_with_any(lowered, kCommandPrefixes)) return true;
    const std::size_t chars = char_count(piece);
    if (chars >= kSymbolTestMinChars) {
        const float share =
            static_cast<float>(count_speech_symbols(piece)) / static_cast<float>(chars);
        if (share > kMaxSymbolShare) return true;
    }
    return false;
}

}  // namespace

std::size_t count_speech_symbols(std::string_view text) {
    std::size_t count = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const Scalar s = decode_scalar(text, i);
        // An invalid byte is no letter, digit or listed mark: it counts as a symbol.
        if (!s.valid || is_symbol(s.value)) ++count;
    }
    return count;
}

bool keep_speech_word(std::string_view word) {
    std::size_t begin = 0;
    std::size_t end = word.size();
    while (begin < end && is_edge_punctuation(word[begin])) ++begin;
    while (end > begin && is_edge_punctuation(word[end - 1])) --end;
    const std::string core = trim_unicode(word.substr(begin, end - begin));
    if (core.empty()) return true;

    const std::string lowered = lowercase_full(core);
    if (lowered.find("://") != std::string::npos) return false;
    if (starts_with_any(lowered, {"/control", "control:"})) return false;
    if (lowered.starts_with("~/") || lowered.find('\\') != std::string::npos) return false;
    if (is_code_like(core) || core.find('`') != std::string::npos) return false;
    std::size_t slashes = 0;
    for (char c : core) slashes += c == '/' ? 1 : 0;
    return slashes < 2;
}

std::string sanitize_tts_input(std::string_view text, std::string_view language) {
    std::string s = remove_leading_instruction(trim_unicode(text), language);
    remove_embedded_instructions(s);

    s = replace_all(s, "*", "");
    s = replace_all(s, kFence, " ");
    for (std::string_view label : kSpeakerLabels) s = replace_all(s, label, "");
    s = remove_fenced_blocks(s);

    for (char& c : s) {
        if (c == '\r' || c == '\n' || c == '\t') c = ' ';
    }
    const std::string joined = collapse_white_space(s);

    std::vector<std::string> spoken;
    for (std::string_view raw : split_sentences(joined)) {
        const std::string piece = trim_unicode(raw);
        if (piece.empty()) continue;
        const std::string lowered = lowercase_full(piece);
        if (skip_sentence(piece, lowered)) continue;
        std::vector<std::string> words;
        for (std::string& word : split_white_space(piece)) {
            if (keep_speech_word(word)) words.push_back(std::move(word));
        }
        if (!words.empty()) spoken.push_back(join(words, " "));
    }

    std::string result = trim_unicode(collapse_white_space(join(spoken, ". ")));
    if (result.empty()) return std::string(language == "en" ? kFallbackEn : kFallbackOther);
    return result;
}

}  // namespace kivoro
