#include "ai/text/text_edit.hpp"

#include "records/text.hpp"

namespace kivoro {

std::string collapse_white_space(std::string_view text) {
    std::string out;
    for (const std::string& piece : split_white_space(text)) {
        if (!out.empty()) out.push_back(' ');
        out.append(piece);
    }
    return out;
}

}  // namespace kivoro
