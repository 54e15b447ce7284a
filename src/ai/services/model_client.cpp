/*
 * Sends one chat message to the language model and turns the answer into the pet's reply, emotion
 * and optional memory. The prompt, earlier turns and message parts are built once and shaped for
 * two endpoints: a single text for the responses endpoint, a message list for chat completions.
 * Both requests go through the same sender, and the second is made only if the first gives no
 * text. The text is then read as a reply object or, failing that, as plain words, and signals
 * found in the user's message can override the model's emotion.
 */
#include "ai/services/model_client.hpp"

#include <spdlog/spdlog.h>

#include <array>
#include <cctype>
#include <optional>

#include <nlohmann/json.hpp>

#include "ai/text/emotion.hpp"
#include "ai/text/keyword_match.hpp"
#include "ai/text/model_reply.hpp"
#include "ai/text/prompt.hpp"
#include "ai/text/prompt_attachments.hpp"
#include "net/http_client.hpp"
#include "net/http_failure.hpp"
#include "net/http_status.hpp"
#include "net/service_hosts.hpp"
#include "records/bilingual.hpp"
#include "records/local_time.hpp"
#include "records/text.hpp"

namespace kivoro {

namespace {

using nlohmann::json;

// Counts stored entries, including the copy of the current message that is dropped afterwards.
constexpr std::size_t kHistoryTurns = 16;
constexpr std::size_t kExcerptChars = 3000;
constexpr double kTemperature = 0.9;
constexpr std::string_view kAssistantSpeaker = "Kivoro";
constexpr std::string_view kDataUrlPlaceholder = "[image data]";

// Words that ask for a performance; such a message keeps the model's mood.
constexpr std::array<std::string_view, 9> kPerformanceWords = {
    "dance", "dancing", "menari", "tarian", "sing", "song", "nyanyi", "bernyanyi", "lagu"};

// Invalid UTF-8 in a message or attachment is written as replacement characters; the default
// handler would throw and lose the whole turn.
std::string dump(const json& value) {
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// The last 16 turns of the history without the stored copy of this message that ends it: the
// message goes to the model once, as the final user message with its parts.
std::vector<ChatMessage> earlier_turns(const std::vector<ChatMessage>& history) {
    // The comparison keeps the unsigned subtraction from wrapping on a short history. With 20
    // entries skip is 4, entries 4 to 19 are copied, and 15 turns remain once the closing user
    // entry is removed.
    const std::size_t skip = history.size() > kHistoryTurns ? history.size() - kHistoryTurns : 0;
    std::vector<ChatMessage> turns(history.begin() + static_cast<std::ptrdiff_t>(skip),
                                   history.end());
    // Only a closing user entry is removed; a history that ends with an assistant turn keeps it.
    if (!turns.empty() && turns.back().role == "user") turns.pop_back();
    return turns;
}

// A stored turn speaks as the pet or as the user, whatever its row says.
std::string_view model_role(const ChatMessage& turn) {
    return turn.role == "assistant" ? "assistant" : "user";
}

// The message text is the first part, so the list is not empty even without attachments. Each
// attachment then adds its image, its excerpt, both or neither, in that order. Both request forms
// are made from this list.
json user_parts(std::string_view message, const std::vector<ChatAttachmentInput>& attachments,
                std::string_view language) {
    json parts = json::array();
    parts.push_back({{"text", user_text_with_attachment_notes(message, attachments, language)},
                     {"type", "text"}});
    for (const ChatAttachmentInput& attachment : attachments) {
        if (attachment.preview_image_data_url) {
            parts.push_back({{"image_url", {{"url", *attachment.preview_image_data_url}}},
                             {"type", "image_url"}});
        }
        if (attachment.text_excerpt) {
            parts.push_back({{"text", "Attachment excerpt from '" + attachment.name + "':\n" +
                                          take_chars(*attachment.text_excerpt, kExcerptChars)},
                             {"type", "text"}});
        }
    }
    return parts;
}

// The chat-completions message list: system prompt, the earlier turns, the new turn.
json chat_messages(const std::string& system_prompt, const std::vector<ChatMessage>& turns,
                   json parts) {
    json messages = json::array();
    messages.push_back({{"content", system_prompt}, {"role", "system"}});
    for (const ChatMessage& turn : turns) {
        // Stored pictures are masked in earlier turns only; images of the new turn travel in full
        // in its parts.
        messages.push_back(
            {{"content", without_data_urls(turn.content)}, {"role", model_role(turn)}});
    }
    messages.push_back({{"content", std::move(parts)}, {"role", "user"}});
    return messages;
}

// "Conversation history:\n...\n\nLatest user input:\n..." for the responses endpoint.
std::string responses_input(const std::vector<ChatMessage>& turns, const json& parts) {
    // Flattens the turns to one line start per speaker: a user's "hi" answered by "hello" gives
    // "User: hi", then "Kivoro: hello". Fixed phrases stand in when either section would be empty.
    std::string conversation;
    for (const ChatMessage& turn : turns) {
        if (!conversation.empty()) conversation += '\n';
        conversation += turn.role == "assistant" ? kAssistantSpeaker : "User";
        conversation += ": ";
        conversation += trim_unicode(without_data_urls(turn.content));
    }
    if (conversation.empty()) conversation = "(no prior chat)";

    std::string latest;
    for (const json& part : parts) {
        std::string line;
        // Indexing a const json needs the key to exist. The parts made by user_parts carry a
        // "type" and the member that goes with it; a new kind of part needs a branch here too.
        if (part["type"] == "image_url") {
            const std::string url = trim_unicode(part["image_url"]["url"].get<std::string>());
            if (!url.empty()) line = "[image] " + url;
        } else {
            line = trim_unicode(part["text"].get<std::string>());
        }
        if (line.empty()) continue;
        if (!latest.empty()) latest += '\n';
        latest += line;
    }
    if (latest.empty()) latest = "(empty user input)";

    return "Conversation history:\n" + conversation + "\n\nLatest user input:\n" + latest;
}

// A reply of the language model is read up to 1 MiB: the text a turn keeps (32,000
// characters) fits many times over, even written as JSON escapes.
constexpr std::size_t kModelReplyBodyBytes = 1024u * 1024;

using TextExtractor = std::optional<std::string> (*)(const json&);

// One POST to the AI service and the text of its answer.
Result<std::string, std::string> ask(std::string_view path, std::string_view api_key,
                                     const json& body, std::chrono::milliseconds connect_timeout,
                                     std::chrono::milliseconds total_timeout, TextExtractor extract,
                                     std::string_view missing) {
    // Failures are told apart in order: transport, status, JSON, then a reply in which the
    // extractor finds no text, reported as `missing`. The caller treats them alike, so each one
    // from the first endpoint leads to the second.
    HttpRequest request;
    request.method = HttpMethod::Post;
    request.url = service_url(service_hosts().openai, path);
    request.bearer = std::string(api_key);
    request.json_body = dump(body);
    request.connect_timeout = connect_timeout;
    request.total_timeout = total_timeout;
    request.max_body_bytes = kModelReplyBodyBytes;

    Result<HttpResponse, std::string> response = http_send(request);
    if (!response.ok()) return fail(std::move(response).error());
    if (!http_status_ok(response->status)) return fail(http_status_failure(response.value()));
    Result<json, std::string> answer = http_json_body(response.value());
    if (!answer.ok()) return fail(std::move(answer).error());
    std::optional<std::string> text = extract(answer.value());
    if (!text) return fail(std::string(missing));
    return std::move(*text);
}

bool asks_for_performance(std::string_view message) {
    return contains_any(lowercase_full(message), kPerformanceWords);
}

bool is_token_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 ||
           std::string_view("!#$&^_.+-").find(c) != std::string_view::npos;
}

// Length of a run of token characters at text[at].
std::size_t token_length(std::string_view text, std::size_t at) {
    // A start at or past the end gives 0, which lets callers pass i + 1 without a bounds check of
    // their own.
    std::size_t end = at;
    while (end < text.size() && is_token_char(text[end])) ++end;
    return end - at;
}

bool starts_with_nocase(std::string_view text, std::size_t at, std::string_view prefix) {
    // substr throws when `at` is past the end, so callers must keep it at or below the size;
    // exactly at the end it gives an empty view that matches no prefix.
    return starts_with_ascii_nocase(text.substr(at), prefix);
}

// A data address: "data:image/..." or "data:" with a media type and/or parameters, then a
// comma ("data:text/plain;charset=utf-8,hi", "data:;base64,QQ=="). The plain word "data:" and
// "metadata:" are not addresses.
bool starts_address(std::string_view text, std::size_t at) {
    static constexpr std::string_view kScheme = "data:";
    if (!starts_with_nocase(text, at, kScheme)) return false;
    if (at > 0 && std::isalnum(static_cast<unsigned char>(text[at - 1])) != 0) return false;
    std::size_t i = at + kScheme.size();
    // An image address is accepted on this prefix alone, without looking for the comma.
    if (starts_with_nocase(text, i, "image/")) return true;
    bool header = false;
    // For "data:text/plain;charset=utf-8,hi" i starts at 5, the type and subtype move it to 15,
    // the parameter moves it from there to 29, and the comma at 29 confirms the address.
    if (std::size_t type = token_length(text, i); type > 0) {
        i += type;
        if (i >= text.size() || text[i] != '/') return false;
        std::size_t subtype = token_length(text, i + 1);
        if (subtype == 0) return false;
        i += 1 + subtype;
        header = true;
    }
    while (i < text.size() && text[i] == ';') {
        std::size_t name = token_length(text, i + 1);
        if (name == 0) return false;
        i += 1 + name;
        if (i < text.size() && text[i] == '=') {
            std::size_t value = token_length(text, i + 1);
            if (value == 0) return false;
            i += 1 + value;
        }
        header = true;
    }
    // Without a media type or parameter the comma is not enough, so "data:,x" stays ordinary text.
    return header && i < text.size() && text[i] == ',';
}

// White space, closing brackets and quotes end an address, as they do around links in Markdown or
// HTML. Commas and semicolons must not be added, since they occur inside the address.
bool ends_address(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0 || c == ')' || c == ']' || c == '>' ||
           c == '"' || c == '\'';
}

}  // namespace

std::string without_data_urls(std::string_view text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (starts_address(text, i)) {
            // The closing character is not consumed: "see data:image/png;base64,AAAA) ok" becomes
            // "see [image data]) ok". The scan always advances, because the match itself begins
            // with "data:".
            std::size_t end = i;
            while (end < text.size() && !ends_address(text[end])) ++end;
            out += kDataUrlPlaceholder;
            i = end;
        } else {
            out += text[i++];
        }
    }
    return out;
}

Result<AiOutput, std::string> call_openai(std::string_view api_key, std::string_view model,
                                          const AppConfig& config, const BexoProfile& profile,
                                          std::string_view message,
                                          const std::vector<ChatAttachmentInput>& attachments,
                                          const std::vector<ChatMessage>& history,
                                          const std::vector<std::string>& memories,
                                          const ModelCallTimeouts& timeouts) {
    // The signals are used twice, in the system prompt and in the choice of emotion at the end, so
    // both rest on the same reading of the message.
    const MessageSignals signals = detect_message_signals(message, pet_display_name(config));
    const LocalClockReading now = local_clock_now();
    const std::string system_prompt =
        build_system_prompt(config, profile, message, attachments, history, memories, signals, now);

    const std::vector<ChatMessage> turns = earlier_turns(history);
    json parts = user_parts(message, attachments, config.language);
    // The text form must be built first, because chat_messages takes the parts by move and leaves
    // them unusable.
    const std::string input = responses_input(turns, parts);
    const json messages = chat_messages(system_prompt, turns, std::move(parts));

    const json responses_body = {
        {"input", input},
        {"instructions", system_prompt},
        {"model", model},
        {"temperature", kTemperature},
        {"tools",
         json::array({{{"search_context_size", "medium"}, {"type", "web_search_preview"}}})},
    };
    Result<std::string, std::string> text =
        ask("/responses", api_key, responses_body, timeouts.connect, timeouts.responses,
            &extract_response_output_text, "missing content from responses API");
    if (!text.ok()) {
        spdlog::warn("responses API failed, retrying via chat.completions. reason={}",
                     text.error());
        // This body offers no web search and instead asks for a JSON object as the answer. Its
        // messages hold the same turns and parts as the first request.
        const json completions_body = {
            {"messages", messages},
            {"model", model},
            {"response_format", {{"type", "json_object"}}},
            {"temperature", kTemperature},
        };
        // The result replaces the first failure, so if both requests fail the caller gets the
        // second reason; the first is only in the log.
        text = ask("/chat/completions", api_key, completions_body, timeouts.connect,
                   timeouts.chat_completions, &extract_message_content,
                   "missing content from completion response");
        if (!text.ok()) return fail(std::move(text).error());
    }

    AiOutput output;
    std::string mood;
    if (std::optional<ModelJsonReply> reply = parse_model_json(text.value())) {
        output.reply = trim_unicode(reply->reply);
        // An object without an emotion counts as "idle", and one without a remember flag as not to
        // be remembered. A blank memory stays unset.
        mood = reply->emotion.value_or("idle");
        output.remember = reply->remember.value_or(false);
        if (reply->memory) {
            std::string memory = trim_unicode(*reply->memory);
            if (!memory.empty()) output.memory = std::move(memory);
        }
    } else {
        // Text that does not parse as the reply object is still used if something remains after
        // cleaning. It names no mood, so the pet's hunger and energy supply one.
        std::string plain = sanitize_plain_reply(text.value());
        if (plain.empty()) return fail("invalid JSON from model");
        output.reply = trim_unicode(plain);
        mood = needs_mood(profile.hunger, profile.energy);
    }

    output.emotion = normalize_emotion(mood);
    // The later assignment wins: a support intent overrides an emotional signal, with "worried"
    // answered by "calm" and other intents by "happy". If the message asks for a dance or song,
    // both are ignored and the mood chosen above stands.
    if (!asks_for_performance(message)) {
        if (signals.emotional_signal) output.emotion = std::string(*signals.emotional_signal);
        if (signals.mood_support_intent) {
            output.emotion = *signals.mood_support_intent == "worried" ? "calm" : "happy";
        }
    }
    return output;
}

}  // namespace kivoro
