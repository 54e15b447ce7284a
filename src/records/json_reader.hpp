#pragma once

// Which reader: this one where a failure must say what broke and where (a position): a record
// of known shape read field by field (the page's command arguments, backup files, the model's
// reply, typed service replies) and the syntax check of every service reply in
// net/http_failure.hpp (http_json_body). nlohmann::json where a text is held as a tree and read
// loosely, member by member, a missing or mistyped member only counting as absent: service
// replies after that check (through records/json_values.hpp), the update feed, the bundled
// configuration, the shell's operation arguments.
//
// A strict streaming JSON reader over text. It reads the value a caller asks for, token by
// token, so repeated keys stay visible, and it fails with one message in the style of a
// typed JSON reader:
//   "invalid type: {found}, expected {expected}"   found: string "abc", integer `-1`,
//                                                   floating point `85.5`, boolean `true`,
//                                                   null, map, sequence
//   "invalid value: integer `-1`, expected u32"     an integer outside the field's range
// plus syntax messages ("expected value", "EOF while parsing an object", "trailing comma",
// "recursion limit exceeded", ...). Nesting deeper than kJsonMaxDepth arrays and objects fails.
//
// Position rule: when a step fails, `pos` is just after the token where reading stopped (the
// offending token is consumed: a whole scalar, or the opening bracket of an array or object).
// json_with_position() adds " at line L column C"; L counts from 1, C is the number of bytes
// read on line L (so the 1-based column of the last byte read).
//
// The functions here are the building blocks of the record readers in records/json.hpp and of
// readers of other records built on records/json_fields.hpp.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/result.hpp"

namespace kivoro {

inline constexpr int kJsonMaxDepth = 128;

struct JsonReader {
    std::string_view text;
    std::size_t pos = 0;  // bytes consumed
    int depth = 0;        // arrays and objects currently open
};

using JsonStatus = Status<std::string>;

// ---- Structure steps. Each skips white space first.

// Consumes "[" (or fails with an invalid-type message naming `expected`).
JsonStatus json_enter_array(JsonReader& r, std::string_view expected);
// Before each element: true when one follows, false after the closing "]".
Result<bool> json_array_next(JsonReader& r, bool first);
// Consumes "{" (or fails with an invalid-type message naming `expected`).
JsonStatus json_enter_object(JsonReader& r, std::string_view expected);
// The next key of an object (the key string consumed, not yet the ":"), or nullopt after "}".
Result<std::optional<std::string>> json_object_next_key(JsonReader& r, bool first);
JsonStatus json_expect_colon(JsonReader& r);
// Consumes the "{" or "[" that opens a record and returns it; anything else fails with
// "invalid type: ..., expected struct {name}".
Result<char> json_enter_record(JsonReader& r, std::string_view struct_name);
// Consumes a null and returns true; returns false (nothing consumed) before any other value.
Result<bool> json_take_null(JsonReader& r);
// Reads one value of any kind and drops it.
JsonStatus json_skip_value(JsonReader& r);
// Only white space may follow; anything else fails with "trailing characters".
JsonStatus json_expect_end(JsonReader& r);

// ---- Messages.

// Consumes the next token and describes it: "invalid type: {found}, expected {expected}", or
// the syntax error met while reading the token.
std::string json_type_error(JsonReader& r, std::string_view expected);
// "invalid length {count}, expected struct {name} with {fields} elements" ("element" for one).
std::string json_invalid_length(std::size_t count, std::string_view struct_name,
                                std::size_t field_count);
// The message with " at line L column C" for the reader's position.
std::string json_with_position(const JsonReader& r, std::string_view message);

// ---- Values by type (a field of that type).

JsonStatus json_read_into(JsonReader& r, std::string& value);  // "a string"
JsonStatus json_read_into(JsonReader& r, bool& value);         // "a boolean"
JsonStatus json_read_into(JsonReader& r, std::int32_t& value);
JsonStatus json_read_into(JsonReader& r, std::uint32_t& value);
JsonStatus json_read_into(JsonReader& r, std::int64_t& value);
JsonStatus json_read_into(JsonReader& r, std::uint64_t& value);
// Any JSON number, integers included.
JsonStatus json_read_into(JsonReader& r, double& value);

template <class T>
JsonStatus json_read_into(JsonReader& r, std::vector<T>& values);

// null reads as absent.
template <class T>
JsonStatus json_read_into(JsonReader& r, std::optional<T>& value) {
    Result<bool> null = json_take_null(r);
    if (!null.ok()) return fail(null.error());
    if (null.value()) {
        value.reset();
        return {};
    }
    T inner{};
    JsonStatus status = json_read_into(r, inner);
    if (!status.ok()) return status;
    value = std::move(inner);
    return {};
}

// A JSON array, element by element; the first failing element fails the list.
template <class T>
JsonStatus json_read_into(JsonReader& r, std::vector<T>& values) {
    JsonStatus open = json_enter_array(r, "a sequence");
    if (!open.ok()) return open;
    std::vector<T> result;
    for (bool first = true;; first = false) {
        Result<bool> more = json_array_next(r, first);
        if (!more.ok()) return fail(more.error());
        if (!more.value()) break;
        T element{};
        JsonStatus status = json_read_into(r, element);
        if (!status.ok()) return status;
        result.push_back(std::move(element));
    }
    values = std::move(result);
    return {};
}

// One whole JSON text holding a T, with only white space around it. Messages carry the
// position unless `with_position` is false.
template <class T>
Result<T> json_read_text(std::string_view text, bool with_position = true) {
    JsonReader r{text};
    T value{};
    JsonStatus status = json_read_into(r, value);
    if (status.ok()) status = json_expect_end(r);
    if (!status.ok()) {
        return fail(with_position ? json_with_position(r, status.error()) : status.error());
    }
    return value;
}

// One member of a JSON object: its key and where its raw value text lies.
struct JsonObjectMember {
    std::string key;
    std::size_t offset = 0;
    std::size_t length = 0;
};

// Why a text is not one valid JSON object: the message (with a position) and the key of the
// member whose value is broken, when the fault lies inside one.
struct JsonObjectError {
    std::string message;
    std::optional<std::string> key;
};

// Every member of the JSON object `object_text` in text order, read in one pass.
Result<std::vector<JsonObjectMember>, JsonObjectError> json_object_members(
    std::string_view object_text);

// The raw text of member `key` of the JSON object `object_text` (the last one when the key is
// repeated, as a parsed object keeps it), or nullopt when there is none. Fails, with a
// position, when the text is not one valid JSON object.
Result<std::optional<std::string_view>> json_member_text(std::string_view object_text,
                                                         std::string_view key);

}  // namespace kivoro
