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

#include "records/json_reader.hpp"
#include "records/json_writer.hpp"
#include "records/records.hpp"
#include "records/result.hpp"

namespace kivoro {

// ---- Writers.

void write_app_config_json(std::string& out, const AppConfig& config);
void write_window_settings_json(std::string& out, const WindowSettings& settings);
void write_bexo_profile_json(std::string& out, const BexoProfile& profile);
void write_chat_message_json(std::string& out, const ChatMessage& message);
void write_bootstrap_payload(std::string& out, const BootstrapPayload& payload);
void write_chat_reply_payload(std::string& out, const ChatReplyPayload& payload);
void write_pet_action_payload(std::string& out, const PetActionPayload& payload);
void write_proactive_event_payload(std::string& out, const ProactiveEventPayload& payload);
void write_speech_audio_payload(std::string& out, const SpeechAudioPayload& payload);
void write_transcription_result(std::string& out, const TranscriptionReply& reply);

// A list of texts as a compact JSON array ("[]" when empty), e.g. the stored milestone list.
void write_string_list_json(std::string& out, const std::vector<std::string>& values);

// The same writers returning the text.
std::string to_json(const AppConfig& config);
std::string to_json(const WindowSettings& settings);
std::string to_json(const BexoProfile& profile);
std::string to_json(const ChatMessage& message);
std::string to_json(const BootstrapPayload& payload);
std::string to_json(const ChatReplyPayload& payload);
std::string to_json(const PetActionPayload& payload);
std::string to_json(const ProactiveEventPayload& payload);
std::string to_json(const SpeechAudioPayload& payload);
std::string to_json(const TranscriptionReply& reply);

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

// ---- Nesting: the records as values inside other records' tables (records/json_fields.hpp).

JsonStatus json_read_into(JsonReader& r, AppConfig& config);
JsonStatus json_read_into(JsonReader& r, WindowSettings& settings);
JsonStatus json_read_into(JsonReader& r, BexoProfile& profile);
JsonStatus json_read_into(JsonReader& r, ChatMessage& message);
JsonStatus json_read_into(JsonReader& r, ChatAttachmentInput& attachment);
JsonStatus json_read_into(JsonReader& r, TranscriptionReply& reply);

void json_write_value(std::string& out, const AppConfig& config);
void json_write_value(std::string& out, const WindowSettings& settings);
void json_write_value(std::string& out, const BexoProfile& profile);
void json_write_value(std::string& out, const ChatMessage& message);
void json_write_value(std::string& out, const BootstrapPayload& payload);
void json_write_value(std::string& out, const ChatReplyPayload& payload);
void json_write_value(std::string& out, const PetActionPayload& payload);
void json_write_value(std::string& out, const ProactiveEventPayload& payload);
void json_write_value(std::string& out, const SpeechAudioPayload& payload);
void json_write_value(std::string& out, const TranscriptionReply& reply);

}  // namespace kivoro
