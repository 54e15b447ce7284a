#pragma once

// Reading the language model's answers: the reply text inside either endpoint's JSON, the
// reply object the prompt asks for (found tolerantly inside fences, quotes and prose), and
// the clean-up of a plain-text answer.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "records/result.hpp"

namespace kivoro {

// The reply object demanded by the system prompt.
struct ModelJsonReply {
    std::string reply;
    std::optional<std::string> emotion;
    std::optional<bool> remember;
    std::optional<std::string> memory;

    bool operator==(const ModelJsonReply&) const = default;
};

// One whole JSON document holding a ModelJsonReply (object, or array of the four values in
// field order), with the strict reader's messages ("missing field `reply`", "invalid type:
// ..., expected struct ModelJsonReply", each with its position).
Result<ModelJsonReply, std::string> read_model_json_reply(std::string_view text);

// The reply object found in the model's text: the text itself, its fenced inside, or that
// with typographic quotes made plain; each read whole, as a JSON string holding the object, or
// as the first complete top-level object that reads. None when the text is not such JSON.
std::optional<ModelJsonReply> parse_model_json(std::string_view text);

// The text of a responses-endpoint answer: "output_text" trimmed when not blank, else the
// non-blank trimmed "text" (or "output_text") of every part of every "output" item, joined
// by a line feed.
std::optional<std::string> extract_response_output_text(const nlohmann::json& answer);

// The text of a chat-completions answer: choices[0].message.content as it is when a string,
// or its parts' "text" strings trimmed and joined by a line feed when an array.
std::optional<std::string> extract_message_content(const nlohmann::json& answer);

// The trimmed text, or the trimmed inside of a fenced block it starts with.
std::string strip_markdown_fence(std::string_view text);

// A plain-text answer made fit to show: fence and stray fence markers removed, trimmed; empty
// when it looks like a JSON object; at most 1200 characters when longer than 1200 bytes.
std::string sanitize_plain_reply(std::string_view text);

}  // namespace kivoro
