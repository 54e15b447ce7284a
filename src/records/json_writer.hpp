#pragma once

// Compact JSON writing: no white space, doubles as the shortest text that reads back the same.
// Every function appends to `out` and cannot fail.

#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kivoro {

// A JSON string. Escapes \" \\ \b \t \n \f \r, other characters below U+0020 as \u00xx
// (lower-case hex); everything else, "/" and non-ASCII included, as raw UTF-8. Bytes that
// are not valid UTF-8 are written as U+FFFD.
void write_json_string(std::string& out, std::string_view text);

// The shortest text that reads back as the same double, with ".0" added to integral values
// (1 is "1.0"); null for NaN and infinities.
void write_json_double(std::string& out, double value);

// Value writers by type, used by the record field tables.
void json_write_value(std::string& out, std::string_view text);
void json_write_value(std::string& out, double value);
void json_write_integer(std::string& out, long long value);
void json_write_integer(std::string& out, unsigned long long value);

template <std::same_as<bool> B>
void json_write_value(std::string& out, B value) {
    out += value ? "true" : "false";
}

template <std::integral I>
requires(!std::same_as<I, bool>) void json_write_value(std::string& out, I value) {
    if constexpr (std::is_signed_v<I>) {
        json_write_integer(out, static_cast<long long>(value));
    } else {
        json_write_integer(out, static_cast<unsigned long long>(value));
    }
}

template <class T>
void json_write_value(std::string& out, const std::vector<T>& values);

// An absent value is written as null.
template <class T>
void json_write_value(std::string& out, const std::optional<T>& value) {
    if (value) {
        json_write_value(out, *value);
    } else {
        out += "null";
    }
}

template <class T>
void json_write_value(std::string& out, const std::vector<T>& values) {
    out += '[';
    bool first = true;
    for (const T& value : values) {
        if (!first) out += ',';
        first = false;
        json_write_value(out, value);
    }
    out += ']';
}

}  // namespace kivoro
