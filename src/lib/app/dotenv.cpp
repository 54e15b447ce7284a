/*
 * Turns the text of a `.env` file into environment variables of the process. load_dotenv finds the
 * file, reads it within a size bound, parses it to the end or to the first bad line, and only then
 * sets the variables whose names are allowed. The parser moves one cursor, `pos`, through the text
 * entry by entry. Each finished value goes into the ordered result and into the `defined` map,
 * which answers later `$NAME` references before the lookup is asked, so the order of the lines
 * matters.
 */
#include "lib/app/dotenv.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <system_error>

#include "ai/config/ai_config.hpp"
#include "lib/app/regular_file.hpp"
#include "net/service_hosts.hpp"
#include "records/text.hpp"

namespace kivoro {

namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}
bool is_name_start(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool is_name_char(char c) {
    return is_name_start(c) || (c >= '0' && c <= '9');
}
// Keys may hold dots but references may not: `$a.b` expands `a` and keeps `.b`, while `${a.b}` is
// refused.
bool is_key_char(char c) {
    return is_name_char(c) || c == '.';
}

std::string_view trim_blanks(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

// CRLF becomes LF; the text ends before the first line that is not clean UTF-8 or holds a NUL.
// Returns whether such a line was cut off.
bool readable_lines(std::string_view text, std::string& out) {
    out.clear();
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        std::string_view line = text.substr(start, next - start);
        // The whole line is dropped and the text before it kept. A NUL must not get through, since
        // keys and values later go to setenv as C strings, which end at the first NUL.
        if (line.find('\0') != std::string_view::npos || !is_valid_utf8(line)) return true;
        // Only the pair is rewritten. A lone carriage return stays in the text and, not being a
        // blank, is not trimmed from a value either.
        if (line.size() >= 2 && line.substr(line.size() - 2) == "\r\n") {
            out.append(line.substr(0, line.size() - 2));
            out.push_back('\n');
        } else {
            out.append(line);
        }
        start = next;
    }
    return false;
}

// `text` and `lookup` refer to the caller's objects, so both must outlive the parser. After a
// failure `pos` may stand in the middle of an entry, so parsing cannot go on from there.
struct Parser {
    std::string_view text;
    std::size_t pos = 0;
    const DotenvLookup& lookup;
    std::map<std::string, std::string, std::less<>> defined;

    bool at_end() const { return pos >= text.size(); }
    // Needs !at_end(); the callers test that first.
    char peek() const { return text[pos]; }
    void skip_blanks() {
        while (!at_end() && is_blank(peek())) ++pos;
    }
    void skip_line() {
        while (!at_end() && peek() != '\n') ++pos;
        if (!at_end()) ++pos;
    }

    // A name defined in the file wins over the lookup: after `A=1`, the line `B=$A` gives 1
    // whatever the environment holds for A. A name known to neither becomes empty, which is not an
    // error.
    std::string resolve(std::string_view name) const {
        if (auto it = defined.find(name); it != defined.end()) return it->second;
        if (lookup) {
            if (std::optional<std::string> value = lookup(std::string(name))) return *value;
        }
        return std::string();
    }

    // Expands $NAME or ${NAME} at raw[i] == '$'; advances i past it. False on a bad ${...}.
    bool expand(std::string_view raw, std::size_t& i, std::string& out) const {
        std::size_t j = i + 1;
        if (j < raw.size() && raw[j] == '{') {
            // For a double-quoted value `raw` is the whole text, so this search can run past the
            // line end; the name check below then refuses the newline.
            std::size_t close = raw.find('}', j + 1);
            if (close == std::string_view::npos) return false;
            std::string_view name = raw.substr(j + 1, close - j - 1);
            if (name.empty() || !is_name_start(name.front())) return false;
            for (char c : name) {
                if (!is_name_char(c)) return false;
            }
            // The substituted value is not scanned again, so a `$` inside it stays literal and
            // references cannot loop.
            out += resolve(name);
            i = close + 1;
            return true;
        }
        if (j < raw.size() && is_name_start(raw[j])) {
            std::size_t end = j;
            while (end < raw.size() && is_name_char(raw[end])) ++end;
            out += resolve(raw.substr(j, end - j));
            i = end;
            return true;
        }
        // A dollar before anything else is an ordinary character: `$5` stays `$5`.
        out.push_back('$');
        i = j;
        return true;
    }

    // Unquoted: a `#` after a blank starts a comment; `\$` is a literal dollar, other
    // backslashes stay as they are. `start` is just after the `=`.
    std::optional<std::string> unquoted_value(std::size_t start) {
        while (!at_end() && peek() != '\n') ++pos;
        std::string_view raw = text.substr(start, pos - start);
        if (!at_end()) ++pos;
        // Comment and outer blanks are removed before expansion, so a ` #` or a trailing blank
        // that comes from a substituted value survives. In `a#b # note` the first `#` follows a
        // letter and is kept, the second follows a blank and cuts, leaving `a#b`.
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '#' && i > 0 && is_blank(raw[i - 1])) {
                raw = raw.substr(0, i);
                break;
            }
        }
        raw = trim_blanks(raw);
        std::string out;
        for (std::size_t i = 0; i < raw.size();) {
            if (raw[i] == '\\' && i + 1 < raw.size() && raw[i + 1] == '$') {
                out.push_back('$');
                i += 2;
            } else if (raw[i] == '$') {
                if (!expand(raw, i, out)) return std::nullopt;
            } else {
                out.push_back(raw[i++]);
            }
        }
        return out;
    }

    // Starts on the opening quote. Everything up to the next single quote is literal, newlines
    // included; there are no escapes, so such a value cannot contain a single quote.
    std::optional<std::string> single_quoted_value() {
        std::size_t close = text.find('\'', pos + 1);
        if (close == std::string_view::npos) return std::nullopt;
        std::string out(text.substr(pos + 1, close - pos - 1));
        pos = close + 1;
        return out;
    }

    // Scans with its own index and moves `pos` only once the closing quote is found. Newlines
    // inside the quotes belong to the value.
    std::optional<std::string> double_quoted_value() {
        std::string out;
        std::size_t i = pos + 1;
        while (i < text.size()) {
            char c = text[i];
            if (c == '"') {
                pos = i + 1;
                return out;
            }
            // The backslash and the character after it are consumed together, so `\"` does not
            // close the value and `\$` is not expanded.
            if (c == '\\' && i + 1 < text.size()) {
                char e = text[i + 1];
                switch (e) {
                    case 'n':
                        out.push_back('\n');
                        break;
                    case 't':
                        out.push_back('\t');
                        break;
                    case 'r':
                        out.push_back('\r');
                        break;
                    case '"':
                        out.push_back('"');
                        break;
                    case '\\':
                        out.push_back('\\');
                        break;
                    case '$':
                        out.push_back('$');
                        break;
                    // An unknown escape keeps its backslash: `\d` stays `\d`.
                    default:
                        out.push_back('\\');
                        out.push_back(e);
                }
                i += 2;
            } else if (c == '$') {
                if (!expand(text, i, out)) return std::nullopt;
            } else {
                out.push_back(c);
                ++i;
            }
        }
        return std::nullopt;  // no closing quote
    }

    // After a closing quote only blanks and a comment may follow on the line.
    bool line_end() {
        skip_blanks();
        if (at_end()) return true;
        // Here a `#` may follow the quote directly, without the blank an unquoted value needs.
        if (peek() == '\n' || peek() == '#') {
            skip_line();
            return true;
        }
        return false;
    }

    // One KEY=VALUE entry starting at a non-blank character; false when it cannot be parsed.
    bool entry(DotenvParse& result) {
        constexpr std::string_view kExport = "export";
        // The word is a prefix only when a blank follows it; `export=1` and `exported=1` define
        // keys of those names.
        if (text.substr(pos, kExport.size()) == kExport && pos + kExport.size() < text.size() &&
            is_blank(text[pos + kExport.size()])) {
            pos += kExport.size();
            skip_blanks();
        }
        std::size_t key_start = pos;
        if (at_end() || !is_name_start(peek())) return false;
        while (!at_end() && is_key_char(peek())) ++pos;
        std::string key(text.substr(key_start, pos - key_start));
        skip_blanks();
        if (at_end() || peek() != '=') return false;
        ++pos;
        // Remembered before the blanks are skipped, because unquoted_value must see the blank in
        // front of a `#`: `KEY= # note` gives an empty value, `KEY=#abc` gives `#abc`.
        std::size_t value_start = pos;
        skip_blanks();

        std::optional<std::string> value;
        if (at_end()) {
            value = std::string();
        } else if (peek() == '\'') {
            value = single_quoted_value();
            if (value && !line_end()) return false;
        } else if (peek() == '"') {
            value = double_quoted_value();
            if (value && !line_end()) return false;
        } else {
            value = unquoted_value(value_start);
        }
        if (!value) return false;
        // Must come before the moves below empty `key` and `value`. A repeated key is overwritten
        // here but added again to the entries, so the last one wins when they are set in order.
        defined[key] = *value;
        result.entries.emplace_back(std::move(key), std::move(*value));
        return true;
    }
};

}  // namespace

DotenvParse parse_dotenv(std::string_view text, const DotenvLookup& lookup) {
    std::string clean;
    bool cut = readable_lines(text, clean);

    DotenvParse result;
    Parser parser{clean, 0, lookup, {}};
    while (true) {
        parser.skip_blanks();
        if (parser.at_end()) break;
        if (parser.peek() == '\n' || parser.peek() == '#') {
            parser.skip_line();
            continue;
        }
        if (!parser.entry(result)) {
            result.stopped = true;
            return result;
        }
    }
    // All the kept text was parsed; the result still counts as stopped when readable_lines cut
    // something off behind it.
    result.stopped = cut;
    return result;
}

namespace {

// Gives paths a form that is_within can compare piece by piece: links resolved where possible, no
// dots and no trailing slash. When resolving fails it falls back to the absolute path, then to the
// path as given.
std::filesystem::path resolved_dir(const std::filesystem::path& dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path out = fs::weakly_canonical(dir, ec);
    if (ec) {
        out = fs::absolute(dir, ec);
        if (ec) out = dir;
    }
    out = out.lexically_normal();
    // A trailing slash would leave an empty last component, and `/home/a/` would then not match
    // `/home/a/x`. The root has no relative path and stays as it is.
    if (!out.has_filename() && out.has_relative_path()) out = out.parent_path();
    return out;
}

// True when dir is base or lies below it (both resolved).
bool is_within(const std::filesystem::path& dir, const std::filesystem::path& base) {
    // Compares whole components, not characters, so `/home/ab` does not lie within `/home/a`.
    auto d = dir.begin();
    for (auto b = base.begin(); b != base.end(); ++b, ++d) {
        if (d == dir.end() || *d != *b) return false;
    }
    return true;
}

}  // namespace

std::optional<std::filesystem::path> find_dotenv(const std::filesystem::path& start_dir,
                                                 const std::filesystem::path& home) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path dir = resolved_dir(start_dir);
    const bool climb = home.is_absolute() && is_within(dir, resolved_dir(home));
    // With `top` equal to the start folder, the loop below ends after its first look.
    const fs::path top = climb ? resolved_dir(home) : dir;

    while (true) {
        fs::path candidate = dir / ".env";
        fs::file_status status = fs::status(candidate, ec);
        if (!ec && fs::exists(status) && !fs::is_directory(status)) return candidate;
        fs::path parent = dir.parent_path();
        // Tested after the candidate, so the home folder itself is searched too.
        if (dir == top || parent.empty() || parent == dir) return std::nullopt;
        dir = parent;
    }
}

std::optional<std::string> read_dotenv_file(const std::filesystem::path& file) {
    auto text = read_regular_file(file, kMaxDotenvBytes);
    if (!text) return std::nullopt;
    return std::move(text).value();
}

namespace {

// What the app reads besides the AI settings, whose names ai_config keeps.
constexpr std::array<std::string_view, 3> kOtherVariables = {
    kOpenAiBaseUrlVariable,  // net/service_hosts
    "KIVORO_RENDER",         // shell/render_path
    "QT_QPA_PLATFORM",       // shell/platform_choice
};

}  // namespace

bool is_dotenv_variable(std::string_view name) {
    // Built on the first call and kept for the life of the process, so the names it views must
    // live as long.
    static const std::vector<std::string_view> ai_names = ai_config_variables();
    return std::ranges::find(ai_names, name) != ai_names.end() ||
           std::ranges::find(kOtherVariables, name) != kOtherVariables.end();
}

void load_dotenv(const std::filesystem::path& start_dir, const std::filesystem::path& home) {
    std::optional<std::filesystem::path> file = find_dotenv(start_dir, home);
    if (!file) return;
    std::optional<std::string> text = read_dotenv_file(*file);
    if (!text) return;

    DotenvLookup from_environment = [](const std::string& name) -> std::optional<std::string> {
        const char* value = std::getenv(name.c_str());
        if (value == nullptr) return std::nullopt;
        return std::string(value);
    };
    // Parsing ends before anything is set, so lookups see the environment as it was before the
    // file. Names that may not be set can still be used in references.
    DotenvParse parsed = parse_dotenv(*text, from_environment);
    for (const auto& [key, value] : parsed.entries) {
        if (is_dotenv_variable(key)) {
            // Changing the environment while another thread reads it is a data race, so this
            // belongs before other threads start.
            setenv(key.c_str(), value.c_str(), 1);
        } else {
            spdlog::warn("{}: {} is not a variable the app reads; ignored", file->string(), key);
        }
    }
}

}  // namespace kivoro
