#include "records/json.hpp"

namespace kivoro {

void write_string_list_json(std::string& out, const std::vector<std::string>& values) {
    json_write_value(out, values);
}

// ---- Readers.

Result<AppConfig, std::string> read_app_config_json(std::string_view text) {
    return json_read_text<AppConfig>(text);
}
Result<WindowSettings, std::string> read_window_settings_json(std::string_view text) {
    return json_read_text<WindowSettings>(text);
}
Result<BexoProfile, std::string> read_bexo_profile_json(std::string_view text) {
    return json_read_text<BexoProfile>(text);
}
Result<ChatMessage, std::string> read_chat_message_json(std::string_view text) {
    return json_read_text<ChatMessage>(text);
}
Result<std::vector<ChatMessage>, std::string> read_chat_messages_json(std::string_view text) {
    return json_read_text<std::vector<ChatMessage>>(text);
}
Result<TranscriptionReply, std::string> read_transcription_reply_json(std::string_view text) {
    return json_read_text<TranscriptionReply>(text);
}
Result<std::vector<std::string>, std::string> read_string_list_json(std::string_view text) {
    return json_read_text<std::vector<std::string>>(text);
}

Result<ChatAttachmentInput, std::string> read_chat_attachment_json(std::string_view value_text) {
    return json_read_text<ChatAttachmentInput>(value_text, false);
}

Result<std::vector<ChatAttachmentInput>, std::string> read_chat_attachments_json(
    std::optional<std::string_view> value_text) {
    if (!value_text) return std::vector<ChatAttachmentInput>{};
    using List = std::optional<std::vector<ChatAttachmentInput>>;
    Result<List, std::string> list = json_read_text<List>(*value_text, false);
    if (!list.ok()) return fail(list.error());
    return std::move(list.value()).value_or(std::vector<ChatAttachmentInput>{});
}

}  // namespace kivoro
