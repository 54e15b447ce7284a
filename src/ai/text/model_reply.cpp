/*
 * Pulls the usable text out of a model answer and, where that text should hold a reply object,
 * looks for it with growing tolerance. The two extract functions take the endpoint's parsed JSON
 * and return plain text. parse_model_json then works on such text, trying a list of cleaned
 * variants from least to most altered and returning the first that reads. sanitize_plain_reply
 * handles text that is to be shown directly. Failure is reported as an empty optional, an empty
 * string or, in the strict reader, an error message.
 */
#include "ai/text/model_reply.hpp"

#include <array>
#include <vector>

#include "ai/text/text_edit.hpp"
#include "records/json_fields.hpp"
#include "records/json_reader.hpp"
#include "records/json_values.hpp"
#include "records/text.hpp"

namespace kivoro {

namespace {

constexpr std::string_view kFence = "```";
// Compared with the byte size but then used as a character count for the cut. A text of 700
// two-byte characters exceeds it with 1400 bytes and still keeps its 700 characters.
constexpr std::size_t kPlainReplyMaxBytes = 1200;

}  // namespace

// Has to stand before the first json_read_text<ModelJsonReply> call, since a template may not be
// specialized after it has been instantiated. That is why the unnamed namespace is closed and
// reopened around it.
template <>
struct JsonForm<ModelJsonReply> {
    static constexpr std::string_view name = "ModelJsonReply";
    // The order matters as well as the names, because the array form of the object is read by
    // position. The reply is the one required field.
    static constexpr JsonField<ModelJsonReply> fields[] = {
        json_field<&ModelJsonReply::reply>("reply"),
        json_optional_field<&ModelJsonReply::emotion>("emotion"),
        json_optional_field<&ModelJsonReply::remember>("remember"),
        json_optional_field<&ModelJsonReply::memory>("memory"),
    };
};

namespace {

// Can rescue JSON whose delimiters are typographic, but can also break valid JSON: a curly double
// quote inside a reply's text becomes a plain one and ends the string early. The caller therefore
// tries this variant last.
std::string plain_quotes(std::string_view text) {
    struct Swap {
        std::string_view from;
        std::string_view to;
    };
    static constexpr std::array<Swap, 4> kSwaps = {{
        {"\u201C", "\""},
        {"\u201D", "\""},
        {"\u2018", "'"},
        {"\u2019", "'"},
    }};
    std::string out(text);
    for (const Swap& swap : kSwaps) out = replace_all(out, swap.from, swap.to);
    return out;
}

// Drops the reader's message, because a failure here just means that the next way of reading is
// tried.
std::optional<ModelJsonReply> read_whole(std::string_view text) {
    Result<ModelJsonReply, std::string> reply = json_read_text<ModelJsonReply>(text, false);
    if (!reply.ok()) return std::nullopt;
    return std::move(reply).value();
}

// Every complete top-level object of the text, from its "{" to its matching "}", tried in
// turn; strings are skipped at every depth, so braces inside them do not count.
std::optional<ModelJsonReply> scan_objects(std::string_view text) {
    int depth = 0;
    bool in_string = false;
    bool escaped = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            // The character after a backslash is passed over, so \" does not close the string,
            // while in \\" the second backslash is used up and the quote does.
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                in_string = false;
            }
            continue;
        }
        if (c == '"') {
            in_string = true;
        } else if (c == '{') {
            if (depth == 0) start = i;
            ++depth;
        } else if (c == '}' && depth > 0) {
            --depth;
            if (depth == 0) {
                // An object that does not read is skipped and the scan goes on: in {x}
                // {"reply":"hi"} the first fails and the second is returned. Objects nested in a
                // failed one are not tried alone.
                if (auto reply = read_whole(text.substr(start, i - start + 1))) return reply;
            }
        }
    }
    return std::nullopt;
}

// Goes from strictest to loosest. A candidate that is itself one JSON string is unwrapped once,
// and the result of that is final: the scan does not follow, even if the inner text fails to read.
std::optional<ModelJsonReply> read_candidate(std::string_view candidate) {
    if (auto reply = read_whole(candidate)) return reply;
    if (Result<std::string, std::string> inner = json_read_text<std::string>(candidate, false);
        inner.ok()) {
        return read_whole(trim_unicode(inner.value()));
    }
    return scan_objects(candidate);
}

// Puts the line feed between pieces, so there is none at the end; an empty piece leaves an empty
// line.
std::string join_lines(const std::vector<std::string>& pieces) {
    std::string out;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) out += '\n';
        out += pieces[i];
    }
    return out;
}

}  // namespace

Result<ModelJsonReply, std::string> read_model_json_reply(std::string_view text) {
    return json_read_text<ModelJsonReply>(text);
}

std::optional<ModelJsonReply> parse_model_json(std::string_view text) {
    const std::string trimmed = trim_unicode(text);
    if (trimmed.empty()) return std::nullopt;

    std::vector<std::string> candidates{trimmed};
    const std::string unfenced = strip_markdown_fence(trimmed);
    // A variant equal to an earlier one is left out, as it would fail in the same way again.
    if (unfenced != trimmed) candidates.push_back(unfenced);
    const std::string plain = plain_quotes(unfenced);
    if (plain != unfenced && !trim_unicode(plain).empty() && plain != trimmed) {
        candidates.push_back(plain);
    }

    for (const std::string& candidate : candidates) {
        // The first success ends the search, so a less altered variant wins over a later one.
        if (auto reply = read_candidate(candidate)) return reply;
    }
    return std::nullopt;
}

// A non-empty top-level text wins and the output items are then not looked at, so the same answer
// is not collected twice.
std::optional<std::string> extract_response_output_text(const nlohmann::json& answer) {
    if (std::optional<std::string> text = json_trimmed_string(answer, "output_text");
        text && !text->empty()) {
        return text;
    }
    std::vector<std::string> pieces;
    const nlohmann::json* output = json_member(answer, "output");
    if (output != nullptr && output->is_array()) {
        for (const nlohmann::json& item : *output) {
            const nlohmann::json* content = json_member(item, "content");
            if (content == nullptr || !content->is_array()) continue;
            for (const nlohmann::json& part : *content) {
                std::optional<std::string> text = json_trimmed_string(part, "text");
                // Tried when "text" gives no value at all; a "text" that is present but empty
                // counts as found and is dropped by the next test.
                if (!text) text = json_trimmed_string(part, "output_text");
                if (text && !text->empty()) pieces.push_back(std::move(*text));
            }
        }
    }
    if (pieces.empty()) return std::nullopt;
    return join_lines(pieces);
}

std::optional<std::string> extract_message_content(const nlohmann::json& answer) {
    const nlohmann::json* choices = json_member(answer, "choices");
    // The emptiness test must precede front(), which is undefined on an empty array. Later choices
    // are ignored.
    if (choices == nullptr || !choices->is_array() || choices->empty()) return std::nullopt;
    const nlohmann::json* message = json_member(choices->front(), "message");
    if (message == nullptr) return std::nullopt;
    const nlohmann::json* content = json_member(*message, "content");
    if (content == nullptr) return std::nullopt;
    if (content->is_string()) return content->get<std::string>();
    if (!content->is_array()) return std::nullopt;
    std::vector<std::string> pieces;
    for (const nlohmann::json& part : *content) {
        // Empty strings are kept here, unlike in the output reader: parts "a", "" and "b" give a
        // blank line between a and b.
        if (std::optional<std::string> text = json_trimmed_string(part, "text")) {
            pieces.push_back(std::move(*text));
        }
    }
    if (pieces.empty()) return std::nullopt;
    return join_lines(pieces);
}

// Drops the whole first line, language tag included, and cuts at the last fence, so inner fences
// survive and text after the last one is lost. Without a line feed or a closing fence the trimmed
// text comes back unchanged.
std::string strip_markdown_fence(std::string_view text) {
    std::string trimmed = trim_unicode(text);
    const std::string_view view = trimmed;
    if (!view.starts_with(kFence)) return trimmed;
    const std::size_t line_end = view.find('\n');
    if (line_end == std::string_view::npos) return trimmed;
    const std::string_view rest = view.substr(line_end + 1);
    const std::size_t closing = rest.rfind(kFence);
    if (closing == std::string_view::npos) return trimmed;
    return trim_unicode(rest.substr(0, closing));
}

std::string sanitize_plain_reply(std::string_view text) {
    std::string cleaned = strip_markdown_fence(text);
    // Must run before the bare fence is removed, or the word "json" would be left in the reply.
    cleaned = replace_all(cleaned, "```json", "");
    cleaned = replace_all(cleaned, kFence, "");
    cleaned = trim_unicode(cleaned);
    // Judged by the first and last character alone, so "{hello}" also gives an empty result. This
    // keeps raw JSON out of the chat.
    if (!cleaned.empty() && cleaned.front() == '{' && cleaned.back() == '}') return {};
    if (cleaned.size() > kPlainReplyMaxBytes) return take_chars(cleaned, kPlainReplyMaxBytes);
    return cleaned;
}

}  // namespace kivoro
