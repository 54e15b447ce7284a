#include "records/json.hpp"

#include "records/json_fields.hpp"

namespace kivoro {

namespace {

constexpr JsonField<AppConfig> kAppConfigFields[] = {
    json_field<&AppConfig::language>("language"),
    json_field<&AppConfig::muted>("muted"),
    json_field<&AppConfig::sound_effects_enabled>("sound_effects_enabled"),
    json_optional_field<&AppConfig::user_name>("user_name"),
    json_optional_field<&AppConfig::user_about>("user_about"),
    json_field<&AppConfig::poddo_name>("poddo_name"),
    json_field<&AppConfig::voice_profile>("voice_profile"),
    json_field<&AppConfig::personality_style>("personality_style"),
    json_field<&AppConfig::communication_style>("communication_style"),
    json_optional_field<&AppConfig::mic_input_device_id>("mic_input_device_id"),
    json_optional_field<&AppConfig::speaker_output_device_id>("speaker_output_device_id"),
    json_field<&AppConfig::output_volume>("output_volume"),
    json_field<&AppConfig::speech_rate>("speech_rate"),
    json_optional_field<&AppConfig::auto_start, false>("auto_start"),
    json_field<&AppConfig::onboarding_completed>("onboarding_completed"),
};

constexpr JsonField<WindowSettings> kWindowSettingsFields[] = {
    json_field<&WindowSettings::position_x>("position_x"),
    json_field<&WindowSettings::position_y>("position_y"),
    json_field<&WindowSettings::width>("width"),
    json_field<&WindowSettings::height>("height"),
    json_field<&WindowSettings::always_on_top>("always_on_top"),
    json_field<&WindowSettings::scale>("scale"),
    json_field<&WindowSettings::opacity>("opacity"),
    json_field<&WindowSettings::updated_at>("updated_at"),
};

constexpr JsonField<BexoProfile> kBexoProfileFields[] = {
    json_field<&BexoProfile::created_at>("created_at"),
    json_field<&BexoProfile::days_alive>("days_alive"),
    json_field<&BexoProfile::bond_level>("bond_level"),
    json_optional_field<&BexoProfile::level, 1u>("level"),
    json_optional_field<&BexoProfile::level_xp, 0u>("level_xp"),
    json_optional_field<&BexoProfile::level_xp_required, 100u>("level_xp_required"),
    json_field<&BexoProfile::conversation_count>("conversation_count"),
    json_field<&BexoProfile::active_days>("active_days"),
    json_field<&BexoProfile::last_seen_at>("last_seen_at"),
    json_field<&BexoProfile::milestone_data>("milestone_data"),
    json_field<&BexoProfile::mood>("mood"),
    json_field<&BexoProfile::hunger>("hunger"),
    json_field<&BexoProfile::energy>("energy"),
    json_field<&BexoProfile::growth_stage>("growth_stage"),
    json_field<&BexoProfile::last_nudge_at>("last_nudge_at"),
    json_field<&BexoProfile::activity_state>("activity_state"),
    json_field<&BexoProfile::activity_until>("activity_until"),
    json_field<&BexoProfile::feed_cooldown_until>("feed_cooldown_until"),
    json_field<&BexoProfile::rest_cooldown_until>("rest_cooldown_until"),
    json_field<&BexoProfile::wake_pending>("wake_pending"),
    json_field<&BexoProfile::last_hunger_at>("last_hunger_at"),
    json_field<&BexoProfile::last_energy_at>("last_energy_at"),
    json_field<&BexoProfile::active_session_started_at>("active_session_started_at"),
    json_optional_field<&BexoProfile::last_level_decay_at>("last_level_decay_at"),
    json_field<&BexoProfile::last_wellness_nudge_at>("last_wellness_nudge_at"),
};

constexpr JsonField<ChatMessage> kChatMessageFields[] = {
    json_field<&ChatMessage::id>("id"),
    json_field<&ChatMessage::role>("role"),
    json_field<&ChatMessage::content>("content"),
    json_field<&ChatMessage::emotion>("emotion"),
    json_field<&ChatMessage::created_at>("created_at"),
};

constexpr JsonField<ChatAttachmentInput> kChatAttachmentFields[] = {
    json_field<&ChatAttachmentInput::id>("id"),
    json_field<&ChatAttachmentInput::name>("name"),
    json_field<&ChatAttachmentInput::kind>("kind"),
    json_field<&ChatAttachmentInput::mime_type>("mime_type"),
    json_field<&ChatAttachmentInput::size_bytes>("size_bytes"),
    json_optional_field<&ChatAttachmentInput::text_excerpt>("text_excerpt"),
    json_optional_field<&ChatAttachmentInput::preview_image_data_url>("preview_image_data_url"),
    json_optional_field<&ChatAttachmentInput::video_duration_sec>("video_duration_sec"),
    json_optional_field<&ChatAttachmentInput::video_width>("video_width"),
    json_optional_field<&ChatAttachmentInput::video_height>("video_height"),
};

constexpr JsonField<BootstrapPayload> kBootstrapPayloadFields[] = {
    json_field<&BootstrapPayload::settings>("settings"),
    json_field<&BootstrapPayload::config>("config"),
    json_field<&BootstrapPayload::profile>("profile"),
    json_field<&BootstrapPayload::recent_messages>("recent_messages"),
    json_field<&BootstrapPayload::onboarding_needed>("onboarding_needed"),
};

constexpr JsonField<ChatReplyPayload> kChatReplyPayloadFields[] = {
    json_field<&ChatReplyPayload::reply>("reply"),
    json_field<&ChatReplyPayload::profile>("profile"),
    json_field<&ChatReplyPayload::remembered>("remembered"),
};

constexpr JsonField<PetActionPayload> kPetActionPayloadFields[] = {
    json_field<&PetActionPayload::action>("action"),
    json_field<&PetActionPayload::event>("event"),
    json_field<&PetActionPayload::profile>("profile"),
};

constexpr JsonField<ProactiveEventPayload> kProactiveEventPayloadFields[] = {
    json_field<&ProactiveEventPayload::event>("event"),
    json_field<&ProactiveEventPayload::profile>("profile"),
};

constexpr JsonField<SpeechAudioPayload> kSpeechAudioPayloadFields[] = {
    json_field<&SpeechAudioPayload::audio_base64>("audio_base64"),
    json_field<&SpeechAudioPayload::mime_type>("mime_type"),
};

constexpr JsonField<TranscriptionReply> kTranscriptionReplyFields[] = {
    json_field<&TranscriptionReply::text>("text"),
};

}  // namespace

// ---- Nesting.

JsonStatus json_read_into(JsonReader& r, AppConfig& config) {
    return json_read_struct(r, config, kAppConfigFields, "AppConfig");
}
JsonStatus json_read_into(JsonReader& r, WindowSettings& settings) {
    return json_read_struct(r, settings, kWindowSettingsFields, "WindowSettings");
}
JsonStatus json_read_into(JsonReader& r, BexoProfile& profile) {
    return json_read_struct(r, profile, kBexoProfileFields, "BexoProfile");
}
JsonStatus json_read_into(JsonReader& r, ChatMessage& message) {
    return json_read_struct(r, message, kChatMessageFields, "ChatMessage");
}
JsonStatus json_read_into(JsonReader& r, ChatAttachmentInput& attachment) {
    return json_read_struct(r, attachment, kChatAttachmentFields, "ChatAttachmentInput");
}
JsonStatus json_read_into(JsonReader& r, TranscriptionReply& reply) {
    return json_read_struct(r, reply, kTranscriptionReplyFields, "TranscriptionReply");
}

void json_write_value(std::string& out, const AppConfig& config) {
    json_write_struct(out, config, kAppConfigFields);
}
void json_write_value(std::string& out, const WindowSettings& settings) {
    json_write_struct(out, settings, kWindowSettingsFields);
}
void json_write_value(std::string& out, const BexoProfile& profile) {
    json_write_struct(out, profile, kBexoProfileFields);
}
void json_write_value(std::string& out, const ChatMessage& message) {
    json_write_struct(out, message, kChatMessageFields);
}
void json_write_value(std::string& out, const BootstrapPayload& payload) {
    json_write_struct(out, payload, kBootstrapPayloadFields);
}
void json_write_value(std::string& out, const ChatReplyPayload& payload) {
    json_write_struct(out, payload, kChatReplyPayloadFields);
}
void json_write_value(std::string& out, const PetActionPayload& payload) {
    json_write_struct(out, payload, kPetActionPayloadFields);
}
void json_write_value(std::string& out, const ProactiveEventPayload& payload) {
    json_write_struct(out, payload, kProactiveEventPayloadFields);
}
void json_write_value(std::string& out, const SpeechAudioPayload& payload) {
    json_write_struct(out, payload, kSpeechAudioPayloadFields);
}
void json_write_value(std::string& out, const TranscriptionReply& reply) {
    json_write_struct(out, reply, kTranscriptionReplyFields);
}

// ---- Writers.

void write_app_config_json(std::string& out, const AppConfig& config) {
    json_write_value(out, config);
}
void write_window_settings_json(std::string& out, const WindowSettings& settings) {
    json_write_value(out, settings);
}
void write_bexo_profile_json(std::string& out, const BexoProfile& profile) {
    json_write_value(out, profile);
}
void write_chat_message_json(std::string& out, const ChatMessage& message) {
    json_write_value(out, message);
}
void write_bootstrap_payload(std::string& out, const BootstrapPayload& payload) {
    json_write_value(out, payload);
}
void write_chat_reply_payload(std::string& out, const ChatReplyPayload& payload) {
    json_write_value(out, payload);
}
void write_pet_action_payload(std::string& out, const PetActionPayload& payload) {
    json_write_value(out, payload);
}
void write_proactive_event_payload(std::string& out, const ProactiveEventPayload& payload) {
    json_write_value(out, payload);
}
void write_speech_audio_payload(std::string& out, const SpeechAudioPayload& payload) {
    json_write_value(out, payload);
}
void write_transcription_result(std::string& out, const TranscriptionReply& reply) {
    json_write_value(out, reply);
}
void write_string_list_json(std::string& out, const std::vector<std::string>& values) {
    json_write_value(out, values);
}

std::string to_json(const AppConfig& config) {
    return json_text(config);
}
std::string to_json(const WindowSettings& settings) {
    return json_text(settings);
}
std::string to_json(const BexoProfile& profile) {
    return json_text(profile);
}
std::string to_json(const ChatMessage& message) {
    return json_text(message);
}
std::string to_json(const BootstrapPayload& payload) {
    return json_text(payload);
}
std::string to_json(const ChatReplyPayload& payload) {
    return json_text(payload);
}
std::string to_json(const PetActionPayload& payload) {
    return json_text(payload);
}
std::string to_json(const ProactiveEventPayload& payload) {
    return json_text(payload);
}
std::string to_json(const SpeechAudioPayload& payload) {
    return json_text(payload);
}
std::string to_json(const TranscriptionReply& reply) {
    return json_text(reply);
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
