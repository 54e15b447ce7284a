#pragma once

// The single settings row: window geometry and the user's preferences.
// Every function takes a connection whose lock the caller holds and returns the database
// error unchanged.

#include <cstdint>
#include <optional>
#include <string>

#include "db/sqlite.hpp"
#include "records/records.hpp"

namespace kivoro {

inline constexpr std::uint32_t kMinWindowWidth = 200;
inline constexpr std::uint32_t kMinWindowHeight = 206;
// The pet view's scale and opacity the page is given (a stored value out of range is held to it
// when read, as a restored one is).
inline constexpr RealRange kWindowScaleRange{0.4, 2.2, 1.0};
inline constexpr RealRange kWindowOpacityRange{0.35, 1.0, 1.0};

// The preference values a user sets, before sanitising.
struct PreferencesInput {
    std::string language{kLanguageVocabulary.fallback};
    std::optional<std::string> user_name;
    std::optional<std::string> user_about;
    std::optional<std::string> poddo_name;
    bool muted = false;
    bool sound_effects_enabled = true;
    std::string voice_profile{kVoiceProfileVocabulary.fallback};
    std::string personality_style{kPersonalityStyleVocabulary.fallback};
    std::string communication_style{kCommunicationStyleVocabulary.fallback};
    std::optional<std::string> mic_input_device_id;
    std::optional<std::string> speaker_output_device_id;
    double output_volume = 1.0;
    double speech_rate = 1.0;
    bool auto_start = false;
};

// Volume limited to 0..1; rate to 0.75..2.4 (lower bound first, then upper).
double clamp_output_volume(double value);
double clamp_speech_rate(double value);

// The one sanitising path of update_preferences and complete_onboarding: normalised words,
// sanitised texts ("Kivoro" for an absent or blank pet name) and clamped numbers.
PreferencesInput sanitize_preferences(const PreferencesInput& input);

// Window geometry; width and height raised to at least 200 x 206.
DbResult<WindowSettings> load_settings(Database& db);

// Forgets the pet's point unless both coordinates are known and lie inside the window's size.
void keep_pet_inside(WindowSettings& settings);

// Stores position, size (raised to 200 x 206), always_on_top, scale, opacity and the pet's point
// (kept only inside that size) of `state`, and updated_at = now; nothing when they are stored
// already. `state`'s own position and size are not used.
DbStatus save_settings(Database& db, const WindowSettings& state, std::int32_t position_x,
                       std::int32_t position_y, std::uint32_t width, std::uint32_t height);

// The preferences, read and normalised (nothing is written back).
DbResult<AppConfig> load_app_config(Database& db);

// Stores the sanitised preferences and returns them as reloaded. Never touches
// onboarding_completed.
DbResult<AppConfig> update_preferences(Database& db, const PreferencesInput& input);

// As update_preferences, and marks onboarding as completed.
DbResult<AppConfig> complete_onboarding(Database& db, const PreferencesInput& input);

DbResult<AppConfig> update_mute_mode(Database& db, bool muted);

// Writes geometry and preferences as given, updated_at included.
DbStatus replace_settings(Database& db, const WindowSettings& window, const AppConfig& config);

}  // namespace kivoro
