/*
 * Turns reply text into Base64 MP3 through one of two cloud services. synthesize_speech rejects
 * blank text, then calls synthesize_speech_base64, which cleans the text once and picks the
 * service; both service functions expect text that is already cleaned. "No service has a key"
 * travels as an empty optional inside a successful Result, apart from real failures, until
 * synthesize_speech turns it into an error. Nothing is kept between calls: keys, model and voice
 * are read from the configuration each time.
 */
#include "ai/services/speech_synthesis.hpp"

#include <charconv>
#include <cstdlib>

#include <spdlog/spdlog.h>
#include <nlohmann/json.hpp>

#include "ai/text/speech_text.hpp"
#include "ai/text/voice_style.hpp"
#include "net/http_client.hpp"
#include "net/http_failure.hpp"
#include "net/http_status.hpp"
#include "net/service_hosts.hpp"
#include "records/base64.hpp"
#include "records/json_fields.hpp"
#include "records/text.hpp"

namespace kivoro {

namespace {

constexpr std::string_view kMp3 = "audio/mpeg";
constexpr std::string_view kEmptyAudio = "speech service returned empty audio";
// Voice of the second OpenAI attempt, whatever voice the configuration or the profile chose for
// the first.
constexpr std::string_view kRetryVoice = "alloy";

struct GoogleTtsResponse {
    // Stays empty when the reply lacks the field, which is reported apart from a reply that does
    // not decode.
    std::optional<std::string> audio_content;
};

constexpr JsonField<GoogleTtsResponse> kGoogleTtsFields[] = {
    json_optional_field<&GoogleTtsResponse::audio_content>("audioContent"),
};

JsonStatus json_read_into(JsonReader& r, GoogleTtsResponse& response) {
    return json_read_struct(r, response, kGoogleTtsFields, "GoogleTtsResponse");
}

struct VoiceByProfile {
    std::string_view profile;
    std::string_view voice;
};

constexpr VoiceByProfile kOpenAiVoices[] = {
    {"robot_f1", "shimmer"},
    {"robot_f2", "shimmer"},
    {"robot_m1", "echo"},
};

// The single-precision value as the shortest decimal that reads back as it ("1.01", not
// 1.0099999904632568).
nlohmann::json json_float(float value) {
    char text[32];
    // Without a precision argument to_chars writes the shortest text that gives back the same
    // float, but no terminator. strtod needs one, and 32 characters leave room for it.
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    if (ec != std::errc()) return static_cast<double>(value);
    *end = '\0';
    // Reading "1.01" as a double gives the double nearest to 1.01, which the JSON writer prints as
    // 1.01 again.
    return std::strtod(text, nullptr);
}

// Writes compact JSON (-1 means no indentation). With `replace`, invalid UTF-8 becomes the
// replacement character; the library's default handler would throw, while the functions here
// report failures through Result. A template because both json and ordered_json bodies pass
// through it.
template <class Json>
std::string dump(const Json& body) {
    return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// ordered_json keeps the keys in insertion order: model, voice, input, instructions, format. Null
// `instructions` leaves that key out altogether, which is the form the retry sends.
std::string openai_speech_body(const AiConfig& config, std::string_view voice,
                               std::string_view text, const std::string* instructions) {
    nlohmann::ordered_json body = {{"model", config.tts_model}, {"voice", voice}, {"input", text}};
    if (instructions != nullptr) body["instructions"] = *instructions;
    body["format"] = "mp3";
    return dump(body);
}

// The audio of a successful reply, which must not be empty.
Result<SpeechAudioPayload, std::string> audio_of(const HttpResponse& response) {
    // Without this check a success status with no bytes would become a payload holding an empty
    // Base64 string.
    if (response.body.empty()) return fail(std::string(kEmptyAudio));
    return SpeechAudioPayload{base64_encode(response.body), std::string(kMp3)};
}

}  // namespace

// The configured voice wins over the table. Profiles match by exact text, case included, so
// "ROBOT_M1" gets "alloy" and not "echo".
std::string openai_tts_voice(const AiConfig& config, std::string_view voice_profile) {
    if (config.tts_voice) return *config.tts_voice;
    for (const VoiceByProfile& row : kOpenAiVoices) {
        if (row.profile == voice_profile) return std::string(row.voice);
    }
    return "alloy";
}

Result<SpeechAudioPayload, std::string> synthesize_speech(const AiConfig& config,
                                                          std::string_view text,
                                                          std::string_view language,
                                                          std::string_view voice_profile) {
    // Blank text fails here, before a provider or key is looked at.
    const std::string trimmed = trim_unicode(text);
    if (trimmed.empty()) return fail("text cannot be empty");
    Result<std::optional<SpeechAudioPayload>, std::string> outcome =
        synthesize_speech_base64(config, trimmed, language, voice_profile);
    if (!outcome.ok()) return fail(std::move(outcome).error());
    // An empty optional is no failure to the function below, but the command has no audio to
    // return, so it becomes an error here.
    if (!outcome.value()) return fail("cloud tts unavailable");
    return std::move(*outcome.value());
}

// Google is asked for exactly "google" with a Google key. That provider without its key falls back
// to OpenAI if `api_key` is set, and any other provider value goes to OpenAI directly. A Google
// request that fails is returned as an error; it does not lead to an OpenAI attempt.
Result<std::optional<SpeechAudioPayload>, std::string> synthesize_speech_base64(
    const AiConfig& config, std::string_view text, std::string_view language,
    std::string_view voice_profile) {
    // Both service functions send the text as it leaves this step.
    const std::string cleaned = sanitize_tts_input(text, language);
    if (config.tts_provider == "google") {
        if (config.google_tts_api_key) {
            Result<std::string, std::string> audio = synthesize_speech_google_base64(
                config, *config.google_tts_api_key, cleaned, language, voice_profile);
            if (!audio.ok()) return fail(std::move(audio).error());
            return std::optional<SpeechAudioPayload>(
                SpeechAudioPayload{std::move(audio).value(), std::string(kMp3)});
        }
        if (!config.api_key) return std::optional<SpeechAudioPayload>();
        spdlog::warn("Google TTS unavailable, fallback to OpenAI TTS");
    } else if (!config.api_key) {
        return std::optional<SpeechAudioPayload>();
    }
    // Every path that gets here has found `api_key` set, so the dereference is valid. A new branch
    // above must keep that true.
    Result<SpeechAudioPayload, std::string> audio =
        synthesize_speech_openai_base64(*config.api_key, config, cleaned, language, voice_profile);
    if (!audio.ok()) return fail(std::move(audio).error());
    return std::optional<SpeechAudioPayload>(std::move(audio).value());
}

Result<std::string, std::string> synthesize_speech_google_base64(const AiConfig& config,
                                                                 const std::string& google_key,
                                                                 std::string_view cleaned_text,
                                                                 std::string_view language,
                                                                 std::string_view voice_profile) {
    const GoogleVoiceSelection voice =
        map_google_voice_profile(language, voice_profile, config.google_tts_voice);
    // Rate and pitch are single-precision values, so they pass through json_float to reach the
    // body as short decimals.
    const nlohmann::json body = {
        {"input", {{"text", cleaned_text}}},
        {"voice",
         {{"languageCode", voice.language_code},
          {"name", voice.name},
          {"ssmlGender", voice.ssml_gender}}},
        {"audioConfig",
         {{"audioEncoding", "MP3"},
          {"speakingRate", json_float(voice.speaking_rate)},
          {"pitch", json_float(voice.pitch)}}},
    };
    HttpRequest request;
    request.method = HttpMethod::Post;
    request.url = service_url(service_hosts().google_tts, "/v1/text:synthesize");
    // The key is part of the query, so the request's address contains it. The configured keys are
    // therefore also handed to the client as `secrets`, because its failure text must not show
    // them.
    request.query = {{"key", google_key}};
    request.secrets = configured_keys(config);
    request.json_body = dump(body);
    Result<HttpResponse, std::string> response = http_send(request);
    if (!response.ok()) return fail(std::move(response).error());
    if (!http_status_ok(response->status)) {
        // The prefix marks the failure as Google's; status failures of the OpenAI path carry none.
        return fail("google_tts " + http_status_failure(response.value()));
    }
    Result<GoogleTtsResponse, std::string> reply =
        json_read_text<GoogleTtsResponse>(response->body);
    if (!reply.ok()) return fail(http_decode_failure(reply.error()));
    // Missing and blank audio give the same error. The trimmed copy serves this test alone: the
    // string returned below is the one received.
    if (!reply->audio_content || trim_unicode(*reply->audio_content).empty()) {
        return fail("google_tts missing audioContent");
    }
    // Google's field is already Base64, so it must not be encoded again, unlike the raw MP3 bytes
    // that audio_of handles.
    return std::move(*reply->audio_content);
}

// Sends at most two requests. The first carries the style instructions and the chosen voice. A 400
// rejects the request itself, so a plainer body may still pass; other failing statuses return at
// once.
Result<SpeechAudioPayload, std::string> synthesize_speech_openai_base64(
    const std::string& api_key, const AiConfig& config, std::string_view cleaned_text,
    std::string_view language, std::string_view voice_profile) {
    const std::string instructions = tts_style_instructions(language, voice_profile);
    HttpRequest request;
    request.method = HttpMethod::Post;
    request.url = service_url(service_hosts().openai, "/audio/speech");
    request.bearer = api_key;
    request.secrets = configured_keys(config);
    request.json_body = openai_speech_body(config, openai_tts_voice(config, voice_profile),
                                           cleaned_text, &instructions);
    Result<HttpResponse, std::string> response = http_send(request);
    if (!response.ok()) return fail(std::move(response).error());
    if (http_status_ok(response->status)) return audio_of(response.value());
    if (response->status != 400) return fail(http_status_failure(response.value()));

    // Kept before the retry so that the final error can show both replies.
    const std::string first_failure = http_status_failure(response.value());
    // Only the body changes; address, bearer key and secrets of the first request are reused.
    request.json_body = openai_speech_body(config, kRetryVoice, cleaned_text, nullptr);
    Result<HttpResponse, std::string> retry = http_send(request);
    // A retry that cannot be sent returns the client's text alone, without the first reply's
    // failure.
    if (!retry.ok()) return fail(std::move(retry).error());
    if (http_status_ok(retry->status)) return audio_of(retry.value());
    return fail(first_failure + "; retry_status=" + http_status_text(retry->status) +
                " retry_body=" + http_body_text(retry.value(), "<failed to read retry body>"));
}

}  // namespace kivoro
