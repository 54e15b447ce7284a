#pragma once

// Plain value records shared by every module. Field order is declaration order and the key
// order of the JSON forms.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/preferences.hpp"

namespace kivoro {

// The pet's name while the person has given none.
inline constexpr const char* kDefaultPetName = "Kivoro";

struct AppConfig {
    std::string language{kLanguageVocabulary.fallback};
    bool muted = false;
    bool sound_effects_enabled = true;
    std::optional<std::string> user_name;
    std::optional<std::string> user_about;
    std::string poddo_name = kDefaultPetName;
    std::string voice_profile{kVoiceProfileVocabulary.fallback};
    std::string personality_style{kPersonalityStyleVocabulary.fallback};
    std::string communication_style{kCommunicationStyleVocabulary.fallback};
    std::optional<std::string> mic_input_device_id;
    std::optional<std::string> speaker_output_device_id;
    double output_volume = 1.0;
    double speech_rate = 1.0;
    bool auto_start = false;
    bool onboarding_completed = false;

    bool operator==(const AppConfig&) const = default;
};

struct WindowSettings {
    std::int32_t position_x = 80;
    std::int32_t position_y = 80;
    std::uint32_t width = 240;
    std::uint32_t height = 240;
    bool always_on_top = true;
    double scale = 1.0;
    double opacity = 1.0;
    std::string updated_at;
    // The pet's centre in the stored window, physical pixels from its top-left corner; absent
    // when not known (stores and backups of older builds).
    std::optional<std::uint32_t> pet_x = std::nullopt;
    std::optional<std::uint32_t> pet_y = std::nullopt;

    bool operator==(const WindowSettings&) const = default;
};

struct BexoProfile {
    std::string created_at;
    std::uint32_t days_alive = 1;
    std::uint32_t bond_level = 0;
    std::uint32_t level = 1;
    std::uint32_t level_xp = 0;
    std::uint32_t level_xp_required = 120;
    std::uint32_t conversation_count = 0;
    std::uint32_t active_days = 1;
    std::string last_seen_at;
    std::vector<std::string> milestone_data;
    std::string mood = "idle";
    std::uint32_t hunger = 85;
    std::uint32_t energy = 90;
    std::string growth_stage = "newborn";
    std::string last_nudge_at;
    std::string activity_state = "idle";
    std::string activity_until;
    std::string feed_cooldown_until;
    std::string rest_cooldown_until;
    bool wake_pending = false;
    std::string last_hunger_at;
    std::string last_energy_at;
    std::string active_session_started_at;
    std::string last_level_decay_at;
    std::string last_wellness_nudge_at;

    bool operator==(const BexoProfile&) const = default;
};

struct ChatMessage {
    std::int64_t id = 0;
    std::string role;
    std::string content;
    std::string emotion;
    std::string created_at;

    bool operator==(const ChatMessage&) const = default;
};

struct ChatAttachmentInput {
    std::string id;
    std::string name;
    std::string kind;
    std::string mime_type;
    std::uint64_t size_bytes = 0;
    std::optional<std::string> text_excerpt;
    std::optional<std::string> preview_image_data_url;
    std::optional<double> video_duration_sec;
    std::optional<std::uint32_t> video_width;
    std::optional<std::uint32_t> video_height;

    bool operator==(const ChatAttachmentInput&) const = default;
};

struct BootstrapPayload {
    WindowSettings settings;
    AppConfig config;
    BexoProfile profile;
    std::vector<ChatMessage> recent_messages;
    bool onboarding_needed = true;
};

struct ChatReplyPayload {
    ChatMessage reply;
    BexoProfile profile;
    bool remembered = false;
};

struct PetActionPayload {
    std::string action;
    ChatMessage event;
    BexoProfile profile;
};

struct ProactiveEventPayload {
    std::optional<ChatMessage> event;
    BexoProfile profile;
};

struct SpeechAudioPayload {
    std::string audio_base64;
    std::string mime_type = "audio/mpeg";
};

struct TranscriptionReply {
    std::string text;
};

// A reply of the language model or of the local replies, before it is stored. No JSON form.
struct AiOutput {
    std::string reply;
    std::string emotion;
    bool remember = false;
    std::optional<std::string> memory;
};

}  // namespace kivoro
