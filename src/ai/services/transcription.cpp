/*
 * Uploads a Base64 recording as a multipart form and returns the recognised text.
 * transcribe_audio_base64 does the work and reports a missing key as an empty optional;
 * transcribe_audio wraps it for the command and turns that case into an error. An empty
 * transcription is still a value, so it stays distinct from an unavailable service.
 */
#include "ai/services/transcription.hpp"

#include "net/http_client.hpp"
#include "net/http_failure.hpp"
#include "net/http_status.hpp"
#include "net/service_hosts.hpp"
#include "records/base64.hpp"
#include "records/json.hpp"
#include "records/text.hpp"

namespace kivoro {

namespace {

struct FileNameRule {
    std::string_view contains;
    std::string_view file_name;
};

// Tried in order by case-sensitive substring, so "audio/x-wav" also gives "voice.wav".
constexpr FileNameRule kFileNames[] = {
    {"wav", "voice.wav"},
    {"ogg", "voice.ogg"},
    {"mp3", "voice.mp3"},
};

constexpr std::string_view kDefaultFileName = "voice.webm";

}  // namespace

std::string_view transcription_file_name(std::string_view mime_type) {
    for (const FileNameRule& rule : kFileNames) {
        if (mime_type.find(rule.contains) != std::string_view::npos) return rule.file_name;
    }
    // An empty type or "audio/webm;codecs=opus" matches no row and ends here.
    return kDefaultFileName;
}

Result<TranscriptionReply, std::string> transcribe_audio(const AiConfig& config,
                                                         std::string_view audio_base64,
                                                         std::string_view mime_type,
                                                         std::string_view language) {
    Result<std::optional<std::string>, std::string> outcome =
        transcribe_audio_base64(config, audio_base64, mime_type, language);
    if (!outcome.ok()) return fail(std::move(outcome).error());
    if (!outcome.value()) return fail("cloud stt unavailable");
    return TranscriptionReply{std::move(*outcome.value())};
}

Result<std::optional<std::string>, std::string> transcribe_audio_base64(
    const AiConfig& config, std::string_view audio_base64, std::string_view mime_type,
    std::string_view language) {
    // Tested before decoding, so without a key even malformed Base64 gives nullopt and not an
    // error.
    if (!config.api_key) return std::optional<std::string>();
    Result<std::string, std::string> audio = base64_decode_checked(audio_base64);
    if (!audio.ok()) return fail(std::move(audio).error());

    HttpRequest request;
    request.method = HttpMethod::Post;
    request.url = service_url(service_hosts().openai, "/audio/transcriptions");
    request.bearer = *config.api_key;
    request.secrets = configured_keys(config);
    request.multipart_body.push_back({"model", config.stt_model, std::nullopt, std::nullopt});
    // The decoded bytes are moved, which spares a copy of the recording. Of the form's parts only
    // this one carries a file name and a MIME type.
    request.multipart_body.push_back({"file", std::move(audio).value(),
                                      std::string(transcription_file_name(mime_type)),
                                      std::string(mime_type)});
    // Compared exactly: for "EN" or "en-US" the field is left out and the upload still goes ahead.
    if (language == "id" || language == "en") {
        request.multipart_body.push_back(
            {"language", std::string(language), std::nullopt, std::nullopt});
    }
    Result<HttpResponse, std::string> response = http_send(request);
    if (!response.ok()) return fail(std::move(response).error());
    if (!http_status_ok(response->status)) return fail(http_status_failure(response.value()));
    Result<TranscriptionReply, std::string> reply = read_transcription_reply_json(response->body);
    if (!reply.ok()) return fail(http_decode_failure(reply.error()));
    return std::optional<std::string>(trim_unicode(reply->text));
}

}  // namespace kivoro
