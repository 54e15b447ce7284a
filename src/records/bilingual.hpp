#pragma once

// Bilingual texts and the small rules every line of the pet shares: the language choice, how the
// pet addresses the user, the pet's own name, and filling numbered placeholders.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "records/records.hpp"

namespace kivoro {

// A text in both languages, side by side.
struct BilingualText {
    std::string_view en;
    std::string_view id;

    std::string_view text(bool english) const { return english ? en : id; }
};

// One row of a line catalogue: both texts and the mood they share.
struct BilingualLine {
    std::string_view en;
    std::string_view id;
    std::string_view mood;

    std::string_view text(bool english) const { return english ? en : id; }
};

// English only for exactly "en"; every other value picks Indonesian.
bool is_english(std::string_view language);

// The user's name when set, else "friend" (English) or "teman" (Indonesian).
std::string user_address(const AppConfig& config);

// The trimmed pet name, or "Kivoro" when it is blank.
std::string pet_display_name(const AppConfig& config);

// Replaces each "{N}" of the template by the N-th value, in one pass: text coming in through a
// value is never scanned again. A token without a value stays as it is.
std::string fill_placeholders(std::string_view pattern,
                              std::initializer_list<std::string_view> values);
std::string fill_placeholders(std::string_view pattern, const std::vector<std::string>& values);

}  // namespace kivoro
