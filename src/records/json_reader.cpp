/*
 * Parses JSON in one forward pass over the text held by a JsonReader, without building a tree. The
 * reader's byte position and nesting depth are the shared state: token functions move the
 * position, and entering or closing a container changes the depth. A caller enters an array or
 * object, then alternates a "next" call with reading or skipping one value until "next" reports
 * the closing bracket. Object keys need a colon step in between. Failures are plain messages, and
 * json_with_position adds line and column from wherever the reader stopped, so it has to run
 * before the reader moves again.
 */
#include "records/json_reader.hpp"

#include <unicode/utf8.h>

#include <charconv>
#include <cmath>
#include <limits>

#include "records/json_writer.hpp"

namespace kivoro {

namespace {

// Also reported when a number or a literal is cut short, as in "-", "1." or "tru", and when the
// text ends after a comma.
constexpr std::string_view kEofValue = "EOF while parsing a value";
constexpr std::string_view kEofList = "EOF while parsing a list";
constexpr std::string_view kEofObject = "EOF while parsing an object";
constexpr std::string_view kEofString = "EOF while parsing a string";
constexpr std::string_view kRecursionLimit = "recursion limit exceeded";

bool at_end(const JsonReader& r) {
    return r.pos >= r.text.size();
}
// Does no bounds check, so callers test at_end first.
char peek(const JsonReader& r) {
    return r.text[r.pos];
}

// Accepts just the four white space bytes of the JSON grammar; a byte order mark or a no-break
// space is left for the caller to reject.
void skip_white_space(JsonReader& r) {
    while (!at_end(r)) {
        const char c = peek(r);
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
        ++r.pos;
    }
}

// Fails at the current byte: it counts as read, so the position names it.
Failure<std::string> fail_here(JsonReader& r, std::string_view message) {
    // At the end of the text nothing is left to count, and staying put keeps pos within the text,
    // which the later substr calls rely on.
    if (!at_end(r)) ++r.pos;
    return fail(std::string(message));
}

// Steps over the opening bracket and counts one more level. The matching decrement is in
// json_array_next and json_object_next_key when they meet the closing bracket. The limit also
// bounds the recursion of skip_value, so deeply nested input fails instead of exhausting the
// stack.
JsonStatus open_nested(JsonReader& r) {
    ++r.pos;
    if (++r.depth > kJsonMaxDepth) return fail(std::string(kRecursionLimit));
    return {};
}

// ---- Strings.

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Four hex digits after "\u".
Result<std::uint32_t> read_hex4(JsonReader& r) {
    // Builds the value digit by digit, high digit first: "00e9" gives 0, 0, 14, then 14 * 16 + 9 =
    // 233. Both letter cases are accepted.
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        if (at_end(r)) return fail(std::string(kEofString));
        const int digit = hex_value(peek(r));
        if (digit < 0) return fail_here(r, "invalid escape");
        ++r.pos;
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return value;
}

// The macro does no checking, so the scalar must be a valid code point. read_escape ensures this
// by rejecting unpaired surrogates, and its largest pair, DBFF with DFFF, gives 0x10FFFF, which
// fits the four bytes of buf.
void append_utf8(std::string& out, std::uint32_t scalar) {
    char buf[4];
    std::int32_t length = 0;
    U8_APPEND_UNSAFE(buf, length, static_cast<UChar32>(scalar));
    out.append(buf, static_cast<std::size_t>(length));
}

// The escape after a backslash.
JsonStatus read_escape(JsonReader& r, std::string& out) {
    if (at_end(r)) return fail(std::string(kEofString));
    const char c = peek(r);
    // The byte is consumed before it is judged, so the "invalid escape" of the default case needs
    // no fail_here to be positioned on it.
    ++r.pos;
    switch (c) {
        case '"':
            out += '"';
            return {};
        case '\\':
            out += '\\';
            return {};
        case '/':
            out += '/';
            return {};
        case 'b':
            out += '\b';
            return {};
        case 'f':
            out += '\f';
            return {};
        case 'n':
            out += '\n';
            return {};
        case 'r':
            out += '\r';
            return {};
        case 't':
            out += '\t';
            return {};
        case 'u':
            break;
        default:
            return fail(std::string("invalid escape"));
    }
    Result<std::uint32_t> unit = read_hex4(r);
    if (!unit.ok()) return fail(unit.error());
    std::uint32_t scalar = unit.value();
    // A trailing surrogate is valid only as the second half of a pair, which is consumed below, so
    // one met here has no partner.
    if (scalar >= 0xDC00 && scalar <= 0xDFFF)
        return fail(std::string("invalid unicode code point"));
    if (scalar >= 0xD800 && scalar <= 0xDBFF) {
        // pos is at most the text size here, so substr cannot throw; near the end it returns a
        // shorter view, which fails the comparison.
        if (r.text.substr(r.pos, 2) != "\\u") {
            return fail_here(r, "lone leading surrogate in hex escape");
        }
        r.pos += 2;
        Result<std::uint32_t> low = read_hex4(r);
        if (!low.ok()) return fail(low.error());
        if (low.value() < 0xDC00 || low.value() > 0xDFFF) {
            return fail(std::string("lone leading surrogate in hex escape"));
        }
        // Each half carries ten bits, offset by 0x10000. For D83D and DE00 this is 0x10000 + (0x3D
        // << 10) + 0x200 = 0x1F600.
        scalar = 0x10000 + ((scalar - 0xD800) << 10) + (low.value() - 0xDC00);
    }
    append_utf8(out, scalar);
    return {};
}

// A string starting at the opening quote.
JsonStatus read_string_token(JsonReader& r, std::string& out) {
    ++r.pos;  // opening quote
    // Clearing first lets callers reuse a string. On failure out holds the part decoded so far.
    out.clear();
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(r.text.data());
    const auto length = static_cast<std::int32_t>(r.text.size());
    while (true) {
        if (at_end(r)) return fail(std::string(kEofString));
        const unsigned char c = static_cast<unsigned char>(peek(r));
        if (c == '"') {
            ++r.pos;
            return {};
        }
        if (c == '\\') {
            ++r.pos;
            JsonStatus status = read_escape(r, out);
            if (!status.ok()) return status;
            continue;
        }
        // Raw control bytes, including tab and newline, must be written as escapes inside a
        // string. 0x7F is not in this range and is accepted.
        if (c < 0x20)
            return fail_here(r, "control character (\\u0000-\\u001F) found while parsing a string");
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++r.pos;
            continue;
        }
        // A lead byte of 0x80 or more starts a multi-byte sequence. U8_NEXT moves i past it and
        // gives a negative scalar when it is ill-formed, such as an overlong form or an encoded
        // surrogate. The position then moves past the bad bytes before failing.
        auto i = static_cast<std::int32_t>(r.pos);
        UChar32 scalar = 0;
        U8_NEXT(bytes, i, length, scalar);
        if (scalar < 0) {
            r.pos = static_cast<std::size_t>(i);
            return fail(std::string("invalid unicode code point"));
        }
        // The sequence has been validated, so its original bytes are copied without encoding the
        // scalar again.
        out.append(r.text.data() + r.pos, static_cast<std::size_t>(i) - r.pos);
        r.pos = static_cast<std::size_t>(i);
    }
}

// ---- Numbers.

struct NumberToken {
    // A view into the reader's text, so it is valid only as long as that text. It keeps the number
    // as written, for messages and for conversion to double.
    std::string_view literal;
    bool is_integer = true;  // no fraction and no exponent
    bool negative = false;
    bool fits = true;             // the integer's magnitude fits 64 bits
    // Holds the value without its sign, and means nothing once fits is false.
    std::uint64_t magnitude = 0;  // integers only
};

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// A number by the JSON grammar, starting at "-" or a digit.
Result<NumberToken> read_number_token(JsonReader& r) {
    NumberToken token;
    const std::size_t start = r.pos;
    if (peek(r) == '-') {
        token.negative = true;
        ++r.pos;
    }
    if (at_end(r)) return fail(std::string(kEofValue));
    if (!is_digit(peek(r))) return fail_here(r, "invalid number");
    // A leading zero must stand alone: "0", "-0" and "0.5" pass, "01" fails at the 1. The
    // magnitude keeps its initial 0.
    if (peek(r) == '0') {
        ++r.pos;
        if (!at_end(r) && is_digit(peek(r))) return fail_here(r, "invalid number");
    } else {
        while (!at_end(r) && is_digit(peek(r))) {
            const auto digit = static_cast<std::uint64_t>(peek(r) - '0');
            // Tests before multiplying, so the arithmetic cannot wrap. With magnitude
            // 1844674407370955161 a next digit 5 gives exactly the 64-bit maximum, while 6 lowers
            // the bound to 1844674407370955160 and clears fits. Scanning goes on, because the
            // grammar check and the literal need every digit, and fits is never set back.
            if (token.magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) {
                token.fits = false;
            } else {
                token.magnitude = token.magnitude * 10 + digit;
            }
            ++r.pos;
        }
    }
    // A fraction needs at least one digit, so "1." and "1.e5" fail.
    if (!at_end(r) && peek(r) == '.') {
        token.is_integer = false;
        ++r.pos;
        if (at_end(r)) return fail(std::string(kEofValue));
        if (!is_digit(peek(r))) return fail_here(r, "invalid number");
        while (!at_end(r) && is_digit(peek(r))) ++r.pos;
    }
    if (!at_end(r) && (peek(r) == 'e' || peek(r) == 'E')) {
        token.is_integer = false;
        ++r.pos;
        if (!at_end(r) && (peek(r) == '+' || peek(r) == '-')) ++r.pos;
        if (at_end(r)) return fail(std::string(kEofValue));
        if (!is_digit(peek(r))) return fail_here(r, "invalid number");
        while (!at_end(r) && is_digit(peek(r))) ++r.pos;
    }
    token.literal = r.text.substr(start, r.pos - start);
    return token;
}

// The decimal exponent of the literal's first significant digit (0 for "5", -1 for "0.5");
// used to tell an underflow from an overflow.
long long leading_exponent(std::string_view literal) {
    // Works on the literal's text because the value itself could not be represented. Examples:
    // "123e-400" has three integer digits, giving -400 + 3 - 1 = -398; "0.001" has two zeros after
    // the point, giving 0 - 2 - 1 = -3. The literal must already have passed read_number_token.
    long long exponent = 0;
    std::size_t i = literal.front() == '-' ? 1 : 0;
    long long integer_digits = 0;
    long long leading_fraction_zeros = 0;
    bool significant = false;
    while (i < literal.size() && is_digit(literal[i])) {
        if (literal[i] != '0') significant = true;
        // Leading zeros are not counted, so "0.5" has no integer digits and takes the fraction
        // branch of the result.
        if (significant) ++integer_digits;
        ++i;
    }
    if (i < literal.size() && literal[i] == '.') {
        ++i;
        while (i < literal.size() && is_digit(literal[i])) {
            if (!significant && literal[i] == '0') {
                ++leading_fraction_zeros;
            } else {
                significant = true;
            }
            ++i;
        }
    }
    if (i < literal.size() && (literal[i] == 'e' || literal[i] == 'E')) {
        ++i;
        bool negative = false;
        if (i < literal.size() && (literal[i] == '+' || literal[i] == '-')) {
            negative = literal[i++] == '-';
        }
        while (i < literal.size() && is_digit(literal[i])) {
            // Stops accumulating at a billion so that an exponent with very many digits cannot
            // overflow; the sign of the result is all that the caller uses.
            if (exponent < 1'000'000'000) exponent = exponent * 10 + (literal[i] - '0');
            ++i;
        }
        if (negative) exponent = -exponent;
    }
    return integer_digits > 0 ? exponent + integer_digits - 1
                              : exponent - leading_fraction_zeros - 1;
}

Result<double> number_to_double(const NumberToken& token) {
    double value = 0;
    const char* first = token.literal.data();
    const char* last = first + token.literal.size();
    const auto result = std::from_chars(first, last, value);
    // from_chars reports the same error for values too small and too large. A negative leading
    // exponent means too small, which becomes zero with its sign kept ("-1e-400" gives -0.0),
    // while "1e400" fails.
    if (result.ec == std::errc::result_out_of_range) {
        if (leading_exponent(token.literal) < 0) return token.negative ? -0.0 : 0.0;
        return fail(std::string("number out of range"));
    }
    if (result.ec != std::errc() || std::isinf(value)) {
        return fail(std::string("number out of range"));
    }
    return value;
}

std::string float_found(double value) {
    std::string text = "floating point `";
    write_json_double(text, value);
    text += '`';
    return text;
}

// Reads an integer that fits Int; fractions, exponents and values out of range fail.
template <class Int>
JsonStatus read_integer(JsonReader& r, Int& value, std::string_view type_name) {
    skip_white_space(r);
    // Anything that does not start a number goes to json_type_error, which names the value found.
    if (at_end(r) || (peek(r) != '-' && !is_digit(peek(r)))) {
        return fail(json_type_error(r, type_name));
    }
    Result<NumberToken> token = read_number_token(r);
    if (!token.ok()) return fail(token.error());
    const NumberToken& t = token.value();
    // The spelling decides, not the value: 1.0 and 1e2 are rejected for integer fields. Conversion
    // comes first, so "1e400" reports "number out of range" rather than a type error.
    if (!t.is_integer) {
        Result<double> d = number_to_double(t);
        if (!d.ok()) return fail(d.error());
        return fail("invalid type: " + float_found(d.value()) + ", expected " +
                    std::string(type_name));
    }
    const auto invalid_value = [&] {
        return fail("invalid value: integer `" + std::string(t.literal) + "`, expected " +
                    std::string(type_name));
    };
    if (!t.fits) return invalid_value();
    if (t.negative) {
        // Negative zero is accepted for unsigned types too and is stored as plain 0.
        if (t.magnitude == 0) {
            value = 0;
            return {};
        }
        if constexpr (std::is_unsigned_v<Int>) {
            return invalid_value();
        } else {
            // The negative side reaches one further than the positive: for a 32-bit Int the limit
            // is 2147483647 + 1 = 2147483648.
            const auto limit = static_cast<std::uint64_t>(std::numeric_limits<Int>::max()) + 1;
            if (t.magnitude > limit) return invalid_value();
            // Negates magnitude - 1 and then subtracts 1, because the magnitude of the lowest
            // 64-bit value does not fit int64. For 9223372036854775808 this is
            // -9223372036854775807 - 1, with no signed overflow.
            value = static_cast<Int>(-static_cast<std::int64_t>(t.magnitude - 1) - 1);
            return {};
        }
    }
    if (t.magnitude > static_cast<std::uint64_t>(std::numeric_limits<Int>::max())) {
        return invalid_value();
    }
    value = static_cast<Int>(t.magnitude);
    return {};
}

// ---- Literals.

JsonStatus read_literal(JsonReader& r, std::string_view word) {
    // Does not look at the byte after the word: in "nullx" the word is accepted and the x is left
    // for the next structure step or json_expect_end to reject.
    for (const char expected : word) {
        if (at_end(r)) return fail(std::string(kEofValue));
        if (peek(r) != expected) return fail_here(r, "expected ident");
        ++r.pos;
    }
    return {};
}

// ---- Skipping.

JsonStatus skip_value(JsonReader& r);

JsonStatus skip_array(JsonReader& r) {
    JsonStatus open = open_nested(r);
    if (!open.ok()) return open;
    for (bool first = true;; first = false) {
        Result<bool> more = json_array_next(r, first);
        if (!more.ok()) return fail(more.error());
        if (!more.value()) return {};
        JsonStatus status = skip_value(r);
        if (!status.ok()) return status;
    }
}

JsonStatus skip_object(JsonReader& r) {
    JsonStatus open = open_nested(r);
    if (!open.ok()) return open;
    for (bool first = true;; first = false) {
        Result<std::optional<std::string>> key = json_object_next_key(r, first);
        if (!key.ok()) return fail(key.error());
        if (!key.value()) return {};
        JsonStatus colon = json_expect_colon(r);
        if (!colon.ok()) return colon;
        JsonStatus status = skip_value(r);
        if (!status.ok()) return status;
    }
}

JsonStatus skip_value(JsonReader& r) {
    skip_white_space(r);
    if (at_end(r)) return fail(std::string(kEofValue));
    // Skipped strings are still decoded into this buffer, so a bad escape or malformed UTF-8 fails
    // even under an unknown key.
    std::string scratch;
    switch (peek(r)) {
        case '"':
            return read_string_token(r, scratch);
        case 't':
            return read_literal(r, "true");
        case 'f':
            return read_literal(r, "false");
        case 'n':
            return read_literal(r, "null");
        case '[':
            return skip_array(r);
        case '{':
            return skip_object(r);
        default:
            break;
    }
    if (peek(r) == '-' || is_digit(peek(r))) {
        // Only the grammar is checked, so a skipped 1e400 passes although reading it as a double
        // would fail.
        Result<NumberToken> token = read_number_token(r);
        if (!token.ok()) return fail(token.error());
        return {};
    }
    return fail_here(r, "expected value");
}

}  // namespace

// ---- Structure steps.

JsonStatus json_enter_array(JsonReader& r, std::string_view expected) {
    skip_white_space(r);
    if (at_end(r) || peek(r) != '[') return fail(json_type_error(r, expected));
    return open_nested(r);
}

// True means that a value must be read or skipped next; false means the array has been closed and
// its level released. Pass first as true only right after entering, since that call expects no
// comma: "[,1]" is then rejected by the value reader, and "[1,]" here as a trailing comma.
Result<bool> json_array_next(JsonReader& r, bool first) {
    skip_white_space(r);
    if (at_end(r)) return fail(std::string(kEofList));
    if (peek(r) == ']') {
        ++r.pos;
        --r.depth;
        return false;
    }
    if (first) return true;
    if (peek(r) != ',') return fail_here(r, "expected `,` or `]`");
    ++r.pos;
    skip_white_space(r);
    if (at_end(r)) return fail(std::string(kEofValue));
    if (peek(r) == ']') return fail_here(r, "trailing comma");
    return true;
}

JsonStatus json_enter_object(JsonReader& r, std::string_view expected) {
    skip_white_space(r);
    if (at_end(r) || peek(r) != '{') return fail(json_type_error(r, expected));
    return open_nested(r);
}

Result<std::optional<std::string>> json_object_next_key(JsonReader& r, bool first) {
    skip_white_space(r);
    if (at_end(r)) return fail(std::string(kEofObject));
    if (peek(r) == '}') {
        ++r.pos;
        --r.depth;
        return std::optional<std::string>{};
    }
    if (!first) {
        if (peek(r) != ',') return fail_here(r, "expected `,` or `}`");
        ++r.pos;
        skip_white_space(r);
        if (at_end(r)) return fail(std::string(kEofValue));
        if (peek(r) == '}') return fail_here(r, "trailing comma");
    }
    if (peek(r) != '"') return fail_here(r, "key must be a string");
    std::string key;
    JsonStatus status = read_string_token(r, key);
    if (!status.ok()) return fail(status.error());
    return std::optional<std::string>(std::move(key));
}

JsonStatus json_expect_colon(JsonReader& r) {
    skip_white_space(r);
    if (at_end(r)) return fail(std::string(kEofObject));
    if (peek(r) != ':') return fail_here(r, "expected `:`");
    ++r.pos;
    return {};
}

// Returns the bracket it consumed, so json_read_struct can choose between the array and object
// loops. The caller must then run that loop to its end for the depth to be released.
Result<char> json_enter_record(JsonReader& r, std::string_view struct_name) {
    skip_white_space(r);
    if (!at_end(r) && (peek(r) == '{' || peek(r) == '[')) {
        const char open = peek(r);
        JsonStatus status = open_nested(r);
        if (!status.ok()) return fail(status.error());
        return open;
    }
    return fail(json_type_error(r, "struct " + std::string(struct_name)));
}

// False means that no value was consumed, only white space, so the caller can go on to read the
// real value. A leading n commits to null: "nope" is an error, not false.
Result<bool> json_take_null(JsonReader& r) {
    skip_white_space(r);
    if (at_end(r) || peek(r) != 'n') return false;
    JsonStatus status = read_literal(r, "null");
    if (!status.ok()) return fail(status.error());
    return true;
}

JsonStatus json_skip_value(JsonReader& r) {
    return skip_value(r);
}

// Belongs after the outermost value, so that input such as "{} {}" is rejected.
JsonStatus json_expect_end(JsonReader& r) {
    skip_white_space(r);
    if (!at_end(r)) return fail_here(r, "trailing characters");
    return {};
}

// ---- Messages.

std::string json_type_error(JsonReader& r, std::string_view expected) {
    // Consumes the offending value so that the position falls just after it. For a container only
    // the bracket is consumed. If the value is itself malformed, that error is returned in place
    // of the type error. Reading 5 into a string gives "invalid type: integer `5`, expected a
    // string".
    skip_white_space(r);
    if (at_end(r)) return std::string(kEofValue);
    std::string found;
    const char c = peek(r);
    if (c == '"') {
        std::string text;
        JsonStatus status = read_string_token(r, text);
        if (!status.ok()) return status.error();
        found = "string ";
        write_json_string(found, text);
    } else if (c == '-' || is_digit(c)) {
        Result<NumberToken> token = read_number_token(r);
        if (!token.ok()) return token.error();
        if (token.value().is_integer) {
            found = "integer `" + std::string(token.value().literal) + "`";
        } else {
            Result<double> d = number_to_double(token.value());
            if (!d.ok()) return d.error();
            found = float_found(d.value());
        }
    } else if (c == 't' || c == 'f') {
        JsonStatus status = read_literal(r, c == 't' ? "true" : "false");
        if (!status.ok()) return status.error();
        found = c == 't' ? "boolean `true`" : "boolean `false`";
    } else if (c == 'n') {
        JsonStatus status = read_literal(r, "null");
        if (!status.ok()) return status.error();
        found = "null";
    } else if (c == '[') {
        ++r.pos;
        found = "sequence";
    } else if (c == '{') {
        ++r.pos;
        found = "map";
    } else {
        // fail_here advances past the byte; only its message is wanted, since this function
        // returns a plain string.
        return fail_here(r, "expected value").error;
    }
    return "invalid type: " + found + ", expected " + std::string(expected);
}

std::string json_invalid_length(std::size_t count, std::string_view struct_name,
                                std::size_t field_count) {
    return "invalid length " + std::to_string(count) + ", expected struct " +
           std::string(struct_name) + " with " + std::to_string(field_count) +
           (field_count == 1 ? " element" : " elements");
}

std::string json_with_position(const JsonReader& r, std::string_view message) {
    const std::size_t end = std::min(r.pos, r.text.size());
    std::size_t line = 1;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < end; ++i) {
        if (r.text[i] == '\n') {
            ++line;
            line_start = i + 1;
        }
    }
    return std::string(message) + " at line " + std::to_string(line) + " column " +
           std::to_string(end - line_start);
}

// ---- Values.

JsonStatus json_read_into(JsonReader& r, std::string& value) {
    skip_white_space(r);
    if (at_end(r) || peek(r) != '"') return fail(json_type_error(r, "a string"));
    return read_string_token(r, value);
}

JsonStatus json_read_into(JsonReader& r, bool& value) {
    skip_white_space(r);
    if (!at_end(r) && (peek(r) == 't' || peek(r) == 'f')) {
        const bool result = peek(r) == 't';
        JsonStatus status = read_literal(r, result ? "true" : "false");
        if (!status.ok()) return status;
        // Stored only after the whole word matched, so a failed read leaves value unchanged.
        value = result;
        return {};
    }
    return fail(json_type_error(r, "a boolean"));
}

JsonStatus json_read_into(JsonReader& r, std::int32_t& value) {
    return read_integer(r, value, "i32");
}

JsonStatus json_read_into(JsonReader& r, std::uint32_t& value) {
    return read_integer(r, value, "u32");
}

JsonStatus json_read_into(JsonReader& r, std::int64_t& value) {
    return read_integer(r, value, "i64");
}

JsonStatus json_read_into(JsonReader& r, std::uint64_t& value) {
    return read_integer(r, value, "u64");
}

// Integers are accepted as well. The conversion uses the literal, so an integer too long for 64
// bits still reads, rounded to a double.
JsonStatus json_read_into(JsonReader& r, double& value) {
    skip_white_space(r);
    if (at_end(r) || (peek(r) != '-' && !is_digit(peek(r)))) return fail(json_type_error(r, "f64"));
    Result<NumberToken> token = read_number_token(r);
    if (!token.ok()) return fail(token.error());
    Result<double> d = number_to_double(token.value());
    if (!d.ok()) return fail(d.error());
    value = d.value();
    return {};
}

// Lists the members in text order, repeated keys included, with offsets and lengths into
// object_text rather than copies of the values. Each value is checked by skipping it, and trailing
// characters after the object fail too.
Result<std::vector<JsonObjectMember>, JsonObjectError> json_object_members(
    std::string_view object_text) {
    JsonReader r{object_text};
    std::vector<JsonObjectMember> members;
    // Set only while a member's colon and value are being read, so an error there names its key,
    // and errors between members or after the object carry none.
    std::optional<std::string> at_key;
    const auto failed = [&](const std::string& message) {
        return fail(JsonObjectError{json_with_position(r, message), at_key});
    };
    JsonStatus open = json_enter_object(r, "a map");
    if (!open.ok()) return failed(open.error());
    for (bool first = true;; first = false) {
        at_key.reset();
        Result<std::optional<std::string>> name = json_object_next_key(r, first);
        if (!name.ok()) return failed(name.error());
        if (!name.value()) break;
        at_key = *name.value();
        JsonStatus colon = json_expect_colon(r);
        if (!colon.ok()) return failed(colon.error());
        // White space is skipped before the start is noted, and skip_value stops right after the
        // value, so the slice has none around it. In {"a": 12 } the value has offset 6 and length
        // 2.
        skip_white_space(r);
        const std::size_t start = r.pos;
        JsonStatus value = skip_value(r);
        if (!value.ok()) return failed(value.error());
        members.push_back({std::move(*at_key), start, r.pos - start});
    }
    at_key.reset();
    JsonStatus end = json_expect_end(r);
    if (!end.ok()) return failed(end.error());
    return members;
}

// The result views object_text and must not outlive it. An absent key gives an empty optional,
// while a member holding null gives the text "null". The whole object has to be valid, even when
// the wanted member comes first.
Result<std::optional<std::string_view>> json_member_text(std::string_view object_text,
                                                         std::string_view key) {
    auto members = json_object_members(object_text);
    if (!members.ok()) return fail(members.error().message);
    std::optional<std::string_view> found;
    for (const JsonObjectMember& m : members.value()) {
        // The loop does not stop at a match, so the last of several equal keys wins. Repeats
        // inside the returned text are kept for its own reader to detect.
        if (m.key == key) found = object_text.substr(m.offset, m.length);
    }
    return found;
}

}  // namespace kivoro
