/*
 * Prepares text for web addresses: one function turns typed input into an address the opener
 * accepts or an error, the other escapes text byte by byte for use inside an address.
 */
#include "lib/computer/url_text.hpp"

#include "records/text.hpp"

namespace kivoro {

Result<std::string> normalize_url_for_open(std::string_view input) {
    std::string text = trim_unicode(input);
    if (text.empty()) return fail("url kosong");
    // The opener would be given the address up to the NUL only.
    if (text.find('\0') != std::string::npos) return fail("hanya URL http/https yang didukung");
    if (text.starts_with("http://") || text.starts_with("https://")) return text;
    if (text.starts_with("www.")) return "https://" + text;
    if (text.find('.') != std::string::npos && text.find(' ') == std::string::npos &&
        text.find('/') == std::string::npos) {
        return "https://" + text;
    }
    return fail("hanya URL http/https yang didukung");
}

std::string encode_uri_component_simple(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (char ch : text) {
        // The unsigned value keeps bytes from 0x80 up positive, so the shift below gives a table
        // index from 0 to 15.
        const auto c = static_cast<unsigned char>(ch);
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
        if (keep) {
            out.push_back(ch);
        } else if (c == ' ') {
            out.append("%20");
        } else {
            // "é" is the bytes C3 A9 and becomes "%C3%A9".
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0x0F]);
        }
    }
    return out;
}

}  // namespace kivoro
