#pragma once

// The pet's speaking voice: the style instruction for the AI speech endpoint and the Google
// Text-to-Speech voice for a voice profile. Language and profile are compared exactly.

#include <optional>
#include <string>
#include <string_view>

namespace kivoro {

// The Google voice of one request: "voice" (language code, name, gender) and the audio
// settings (speaking rate, pitch).
struct GoogleVoiceSelection {
    std::string language_code;
    std::string name;
    std::string ssml_gender;
    float speaking_rate = 1.0f;
    float pitch = 0.0f;

    bool operator==(const GoogleVoiceSelection&) const = default;
};

// A base paragraph for the language ("id" Indonesian, anything else English) followed by the
// tone sentence of the voice profile.
std::string tts_style_instructions(std::string_view language, std::string_view voice_profile);

// The table voice of the profile in the language column ("en" English, anything else
// Indonesian); `voice_setting` (the configured Google voice) may replace the voice name:
// "all:NAME", "global:NAME", or entries "key=NAME" separated by "," or ";" whose key is
// global, all, LANGUAGE.PROFILE, PROFILE or LANGUAGE (ASCII case ignored; the first wins).
GoogleVoiceSelection map_google_voice_profile(std::string_view language,
                                              std::string_view voice_profile,
                                              const std::optional<std::string>& voice_setting);

}  // namespace kivoro
