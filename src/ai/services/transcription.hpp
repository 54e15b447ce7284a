#pragma once

// Speech to text through the AI service's transcription endpoint.

#include <optional>
#include <string>
#include <string_view>

#include "ai/config/ai_config.hpp"
#include "records/records.hpp"
#include "records/result.hpp"

namespace kivoro {

// The body of the transcription command: "cloud stt unavailable" without a service key, else
// the outcome of transcribe_audio_base64.
Result<TranscriptionReply, std::string> transcribe_audio(const AiConfig& config,
                                                         std::string_view audio_base64,
                                                         std::string_view mime_type,
                                                         std::string_view language);

// Decodes the recording (padded standard Base64) and uploads it as the form "model", "file"
// and, for exactly "id" or "en", "language". The recognised text trimmed; nullopt without a
// service key. Failures: the decoder's description, "status={status} body={body}", the
// client's text (an invalid MIME type, a request not sent, a reply that is not a
// transcription).
Result<std::optional<std::string>, std::string> transcribe_audio_base64(
    const AiConfig& config, std::string_view audio_base64, std::string_view mime_type,
    std::string_view language);

// "voice.wav", "voice.ogg", "voice.mp3" or "voice.webm" by what the MIME type contains.
std::string_view transcription_file_name(std::string_view mime_type);

}  // namespace kivoro
