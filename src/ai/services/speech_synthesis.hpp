#pragma once

// Speech for the pet's replies: Google Cloud Text-to-Speech or the AI service's speech
// endpoint, MP3 audio as standard Base64.

#include <optional>
#include <string>
#include <string_view>

#include "ai/config/ai_config.hpp"
#include "records/records.hpp"
#include "records/result.hpp"

namespace kivoro {

// The body of the speech command: "text cannot be empty" for a blank text, "cloud tts
// unavailable" when no service can be asked, else the outcome of synthesize_speech_base64.
Result<SpeechAudioPayload, std::string> synthesize_speech(const AiConfig& config,
                                                          std::string_view text,
                                                          std::string_view language,
                                                          std::string_view voice_profile);

// Cleans the text for speaking and asks Google (provider "google" with a Google key) or the
// AI service (with a service key). nullopt: no service can be asked.
Result<std::optional<SpeechAudioPayload>, std::string> synthesize_speech_base64(
    const AiConfig& config, std::string_view text, std::string_view language,
    std::string_view voice_profile);

// Google's "audioContent" as received. Failures: "google_tts status={status} body={body}",
// "google_tts missing audioContent", the client's text (never with the key).
Result<std::string, std::string> synthesize_speech_google_base64(const AiConfig& config,
                                                                 const std::string& google_key,
                                                                 std::string_view cleaned_text,
                                                                 std::string_view language,
                                                                 std::string_view voice_profile);

// The service's MP3 bytes in Base64; a 400 is retried once without instructions and with the
// voice "alloy". Failures: "status={status} body={body}", "status={status} body={body};
// retry_status={status} retry_body={body}", an empty audio body, the client's text.
Result<SpeechAudioPayload, std::string> synthesize_speech_openai_base64(
    const std::string& api_key, const AiConfig& config, std::string_view cleaned_text,
    std::string_view language, std::string_view voice_profile);

// The AI service's voice: the configured `tts_voice`, else "shimmer" (robot_f1, robot_f2),
// "echo" (robot_m1) or "alloy".
std::string openai_tts_voice(const AiConfig& config, std::string_view voice_profile);

}  // namespace kivoro
