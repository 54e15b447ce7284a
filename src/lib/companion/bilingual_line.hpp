#pragma once

// One row of a line catalogue: the English and Indonesian text side by side, with the mood
// both share.

#include <string_view>

namespace kivoro {

struct BilingualLine {
    std::string_view en;
    std::string_view id;
    std::string_view mood;

    std::string_view text(bool english) const { return english ? en : id; }
};

// A piece of a composed line, in both languages.
struct BilingualText {
    std::string_view en;
    std::string_view id;

    std::string_view text(bool english) const { return english ? en : id; }
};

}  // namespace kivoro
