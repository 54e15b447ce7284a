/*
 * Compares plain substrings and prefixes, with no word boundaries or case folding, so the caller
 * settles the case of the text.
 */
#include "ai/text/keyword_match.hpp"

namespace kivoro {

bool contains_any(std::string_view text, std::span<const std::string_view> phrases) {
    for (std::string_view phrase : phrases) {
        if (text.find(phrase) != std::string_view::npos) return true;
    }
    return false;
}

bool contains_any(std::string_view text, std::initializer_list<std::string_view> phrases) {
    // The explicit span selects the overload above; passing the list itself would call this
    // function again.
    return contains_any(text, std::span<const std::string_view>(phrases.begin(), phrases.size()));
}

bool starts_with_any(std::string_view text, std::span<const std::string_view> prefixes) {
    for (std::string_view prefix : prefixes) {
        if (text.starts_with(prefix)) return true;
    }
    return false;
}

bool starts_with_any(std::string_view text, std::initializer_list<std::string_view> prefixes) {
    return starts_with_any(text,
                           std::span<const std::string_view>(prefixes.begin(), prefixes.size()));
}

std::optional<std::string_view> first_group_hit(std::string_view text,
                                                std::span<const PhraseGroup> groups) {
    for (const PhraseGroup& group : groups) {
        // Group order decides, not position in the text: a later group's phrase loses even when it
        // stands first in the message.
        if (contains_any(text, group.phrases)) return group.word;
    }
    return std::nullopt;
}

}  // namespace kivoro
