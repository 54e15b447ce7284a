#pragma once

// Web addresses for the opener and search text for addresses.

#include <string>
#include <string_view>

#include "records/result.hpp"

namespace kivoro {

// http(s) addresses as they are; "www." and bare dotted names get "https://". Errors:
// "url kosong", "hanya URL http/https yang didukung".
Result<std::string> normalize_url_for_open(std::string_view text);

// Percent-encodes every UTF-8 byte except ASCII letters, digits and "-._~"; a space is "%20".
std::string encode_uri_component_simple(std::string_view text);

}  // namespace kivoro
