#pragma once

// Substring tests over phrase tables, shared by the detectors and the local replies.

#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>

namespace kivoro {

// True when the text contains any of the phrases.
bool contains_any(std::string_view text, std::span<const std::string_view> phrases);
bool contains_any(std::string_view text, std::initializer_list<std::string_view> phrases);

// True when the text starts with any of the prefixes.
bool starts_with_any(std::string_view text, std::span<const std::string_view> prefixes);
bool starts_with_any(std::string_view text, std::initializer_list<std::string_view> prefixes);

// A result word with the phrases that stand for it.
struct PhraseGroup {
    std::string_view word;
    std::span<const std::string_view> phrases;
};

// The word of the first group, in order, with a phrase in the text.
std::optional<std::string_view> first_group_hit(std::string_view text,
                                                std::span<const PhraseGroup> groups);

}  // namespace kivoro
