#pragma once

// JSON forms of the shared records.
//
// Writers append one compact object (keys = field names in declaration order, absent optional
// values as null) to `out` and cannot fail.
//
// Readers are strict: one JSON value in object or array form, only white space around it.
// Unknown keys are skipped; a repeated key fails ("duplicate field `k`"); an absent key fails
// ("missing field `k`") unless it is optional:
//   AppConfig:           user_name, user_about, mic_input_device_id, speaker_output_device_id
//                        (absent), auto_start (false)
//   BexoProfile:         level (1), level_xp (0), level_xp_required (100),
//                        last_level_decay_at ("")
//   ChatAttachmentInput: text_excerpt, preview_image_data_url, video_duration_sec,
//                        video_width, video_height (absent)
// The array form needs every value ("invalid length N, expected struct X with K elements").
// Value ranges and word lists are not checked here. See records/json_reader.hpp for the value
// messages and the position rule. Readers of JSON text end their messages with
// " at line L column C"; the attachment readers add no position.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/json_fields.hpp"
#include "records/json_reader.hpp"
#include "records/json_writer.hpp"
#include "records/records.hpp"
#include "records/result.hpp"

namespace kivoro {

// ---- The records' tables. Writing (json_write_value, to_json), reading (json_read_into,
// json_read_text) and nesting all follow them (records/json_fields.hpp).

template <>
struct JsonForm<AppConfig> {
    static constexpr std::string_view name = "AppConfig";
    static constexpr JsonField<AppConfig> fields[] = {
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
};

template <>
struct JsonForm<WindowSettings> {
    static constexpr std::string_view name = "WindowSettings";
    static constexpr JsonField<WindowSettings> fields[] = {
        json_field<&WindowSettings::position_x>("position_x"),
        json_field<&WindowSettings::position_y>("position_y"),
        json_field<&WindowSettings::width>("width"),
        json_field<&WindowSettings::height>("height"),
        json_field<&WindowSettings::always_on_top>("always_on_top"),
        json_field<&WindowSettings::scale>("scale"),
        json_field<&WindowSettings::opacity>("opacity"),
        json_field<&WindowSettings::updated_at>("updated_at"),
        json_optional_field<&WindowSettings::pet_x>("pet_x"),
        json_optional_field<&WindowSettings::pet_y>("pet_y"),
    };
};

template <>
struct JsonForm<BexoProfile> {
    static constexpr std::string_view name = "BexoProfile";
    static constexpr JsonField<BexoProfile> fields[] = {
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
};

template <>
struct JsonForm<ChatMessage> {
    static constexpr std::string_view name = "ChatMessage";
    static constexpr JsonField<ChatMessage> fields[] = {
        json_field<&ChatMessage::id>("id"),
        json_field<&ChatMessage::role>("role"),
        json_field<&ChatMessage::content>("content"),
        json_field<&ChatMessage::emotion>("emotion"),
        json_field<&ChatMessage::created_at>("created_at"),
    };
};

template <>
struct JsonForm<ChatAttachmentInput> {
    static constexpr std::string_view name = "ChatAttachmentInput";
    static constexpr JsonField<ChatAttachmentInput> fields[] = {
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
};

template <>
struct JsonForm<BootstrapPayload> {
    static constexpr std::string_view name = "BootstrapPayload";
    static constexpr JsonField<BootstrapPayload> fields[] = {
        json_field<&BootstrapPayload::settings>("settings"),
        json_field<&BootstrapPayload::config>("config"),
        json_field<&BootstrapPayload::profile>("profile"),
        json_field<&BootstrapPayload::recent_messages>("recent_messages"),
        json_field<&BootstrapPayload::onboarding_needed>("onboarding_needed"),
    };
};

template <>
struct JsonForm<ChatReplyPayload> {
    static constexpr std::string_view name = "ChatReplyPayload";
    static constexpr JsonField<ChatReplyPayload> fields[] = {
        json_field<&ChatReplyPayload::reply>("reply"),
        json_field<&ChatReplyPayload::profile>("profile"),
        json_field<&ChatReplyPayload::remembered>("remembered"),
    };
};

template <>
struct JsonForm<PetActionPayload> {
    static constexpr std::string_view name = "PetActionPayload";
    static constexpr JsonField<PetActionPayload> fields[] = {
        json_field<&PetActionPayload::action>("action"),
        json_field<&PetActionPayload::event>("event"),
        json_field<&PetActionPayload::profile>("profile"),
    };
};

template <>
struct JsonForm<ProactiveEventPayload> {
    static constexpr std::string_view name = "ProactiveEventPayload";
    static constexpr JsonField<ProactiveEventPayload> fields[] = {
        json_field<&ProactiveEventPayload::event>("event"),
        json_field<&ProactiveEventPayload::profile>("profile"),
    };
};

template <>
struct JsonForm<SpeechAudioPayload> {
    static constexpr std::string_view name = "SpeechAudioPayload";
    static constexpr JsonField<SpeechAudioPayload> fields[] = {
        json_field<&SpeechAudioPayload::audio_base64>("audio_base64"),
        json_field<&SpeechAudioPayload::mime_type>("mime_type"),
    };
};

template <>
struct JsonForm<TranscriptionReply> {
    static constexpr std::string_view name = "TranscriptionReply";
    static constexpr JsonField<TranscriptionReply> fields[] = {
        json_field<&TranscriptionReply::text>("text"),
    };
};

// A list of texts as a compact JSON array ("[]" when empty), e.g. the stored milestone list.
void write_string_list_json(std::string& out, const std::vector<std::string>& values);

// ---- Readers of JSON text (messages end with " at line L column C").

Result<AppConfig, std::string> read_app_config_json(std::string_view text);
Result<WindowSettings, std::string> read_window_settings_json(std::string_view text);
Result<BexoProfile, std::string> read_bexo_profile_json(std::string_view text);
Result<ChatMessage, std::string> read_chat_message_json(std::string_view text);
// A JSON array of messages; the first failing element fails the whole list.
Result<std::vector<ChatMessage>, std::string> read_chat_messages_json(std::string_view text);
// The speech-to-text service's reply: one required text field `text`.
Result<TranscriptionReply, std::string> read_transcription_reply_json(std::string_view text);
// A JSON array of strings.
Result<std::vector<std::string>, std::string> read_string_list_json(std::string_view text);

// ---- Attachment readers (messages carry no position).
//
// They take the raw JSON text of an already parsed value (the `attachments` argument of the
// chat command), not a parsed tree, because a parsed object keeps only one of repeated keys and
// a repeated key must fail. json_member_text() (records/json_reader.hpp) cuts that text out of
// the arguments object.

Result<ChatAttachmentInput, std::string> read_chat_attachment_json(std::string_view value_text);
// nullopt (the argument is absent) and the text "null" give an empty list; otherwise the value
// must be an array of attachments.
Result<std::vector<ChatAttachmentInput>, std::string> read_chat_attachments_json(
    std::optional<std::string_view> value_text);

}  // namespace kivoro
