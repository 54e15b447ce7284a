#include "net/url_text.hpp"

#include <array>
#include <cctype>

namespace kivoro {

namespace {

bool form_safe(unsigned char c) {
    return std::isalnum(c) != 0 || c == '*' || c == '-' || c == '.' || c == '_';
}

// Characters that end an address inside a free text.
bool ends_address(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0 || c == '"' || c == '\'' || c == '<' ||
           c == '>' || c == ')' || c == '(' || c == '`';
}

}  // namespace

std::string form_urlencode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (form_safe(c)) {
            out += ch;
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

std::string form_urlencode_pairs(const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::string out;
    for (const auto& [name, value] : pairs) {
        if (!out.empty()) out += '&';
        out += form_urlencode(name);
        out += '=';
        out += form_urlencode(value);
    }
    return out;
}

std::string url_without_query(std::string_view url) {
    return std::string(url.substr(0, url.find_first_of("?#")));
}

std::string redact_url_queries(std::string_view text) {
    static constexpr std::array<std::string_view, 2> kSchemes = {"http://", "https://"};
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t start = std::string_view::npos;
        for (const std::string_view scheme : kSchemes) {
            const std::size_t at = text.find(scheme, i);
            if (at < start) start = at;
        }
        if (start == std::string_view::npos) break;
        std::size_t end = start;
        while (end < text.size() && !ends_address(text[end])) ++end;
        out.append(text.substr(i, start - i));
        out += url_without_query(text.substr(start, end - start));
        i = end;
    }
    out.append(text.substr(i));
    return out;
}

}  // namespace kivoro
