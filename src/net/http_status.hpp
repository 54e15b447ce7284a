#pragma once

// Status codes of HTTP replies and their standard reason phrases.

#include <string>
#include <string_view>

namespace kivoro {

// The standard reason phrase of a status code; empty for a code without one.
std::string_view http_reason_phrase(long status);

// "404 Not Found"; a code without a standard phrase as "599 <unknown status code>".
std::string http_status_text(long status);

inline bool http_status_ok(long status) {
    return status >= 200 && status <= 299;
}

}  // namespace kivoro
