/*
 * Exercises turning text into speech through Google or OpenAI, with a fake server in place of
 * both. A test scripts replies by path, calls speak(), which hands the fixture's config to
 * synthesize_speech, then inspects the result and the recorded requests. Replies have to be
 * scripted before the call that receives them. Requests pile up within a test, so loops compare
 * counts or read the last entry. A Google failure ends the call, while a 400 from OpenAI brings
 * one retry with a smaller body.
 */
#include "ai/services/speech_synthesis.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ai/text/voice_style.hpp"
#include "service_fixture.hpp"

namespace kivoro {
namespace {

using nlohmann::json;
using test::FakeReply;

// ServiceChoice compares its table entry with this constant by address, so the table must store
// this constant and not a second literal with equal text.
constexpr const char* kGooglePath = "/v1/text:synthesize";
constexpr const char* kSpeechPath = "/v1/audio/speech";
const std::string kFallbackLog = "warning Google TTS unavailable, fallback to OpenAI TTS";

// Raw bytes form the body, as on the OpenAI path; Google replies carry Base64 inside JSON instead.
FakeReply audio(std::string bytes) {
    return FakeReply{200, std::move(bytes), "audio/mpeg"};
}

// Both keys are present from the start, so a call that wrongly moved to the other service would
// show up as an extra request.
class SpeechSynthesis : public test::ServiceTest {
  protected:
    SpeechSynthesis() {
        config.api_key = "sk-test";
        config.tts_provider = "google";
        config.tts_model = "gpt-4o-mini-tts";
        config.google_tts_api_key = "g-secret";
    }

    // Config is read at call time, so a test must change it before calling this.
    Result<SpeechAudioPayload, std::string> speak(std::string_view text = "Hello there",
                                                  std::string_view language = "en",
                                                  std::string_view profile = "robot_f1") {
        return synthesize_speech(config, text, language, profile);
    }

    AiConfig config;
};

TEST_F(SpeechSynthesis, BlankTextAsksNoService) {
    // With both keys set, the error comes from the text check, and the empty request list shows
    // that it runs before a service is asked.
    Result<SpeechAudioPayload, std::string> result = speak(" \n\t ");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "text cannot be empty");
    EXPECT_TRUE(requests().empty());
}

TEST_F(SpeechSynthesis, GoogleRequestCarriesCleanedTextAndMappedVoice) {
    script(kGooglePath, FakeReply{200, R"({"audioContent": " QUJD ", "timepoints": []})"});
    test::LoggedLines log;
    // The spoken text loses the leading "Read this naturally - " and the outer spaces, "!" turns
    // into a full stop and the closing "?" is dropped, leaving "Hello there. How are you".
    Result<SpeechAudioPayload, std::string> result =
        speak("  Read this naturally - Hello there! How are you?  ");
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result->audio_base64, " QUJD ");  // passed on as received
    EXPECT_EQ(result->mime_type, "audio/mpeg");
    EXPECT_TRUE(log.lines().empty());

    const test::FakeRequest seen = only_request();
    EXPECT_EQ(seen.method, "POST");
    // The Google key travels in the query string and not in an Authorization header, so an error
    // quoting the address would reveal it.
    EXPECT_EQ(seen.target, "/v1/text:synthesize?key=g-secret");
    EXPECT_FALSE(seen.has_header("Authorization"));
    EXPECT_EQ(seen.header("Content-Type"), "application/json");
    const json body = json::parse(seen.body);
    // Comparing parsed JSON ignores member order and spacing but still rejects a missing or
    // additional member.
    EXPECT_EQ(body, json::parse(R"({
        "input": {"text": "Hello there. How are you"},
        "voice": {"languageCode": "en-US", "name": "en-US-Wavenet-F", "ssmlGender": "FEMALE"},
        "audioConfig": {"audioEncoding": "MP3", "speakingRate": 1.01, "pitch": 2.8}})"));
    // Single-precision settings are written as their short decimals.
    EXPECT_NE(seen.body.find("\"speakingRate\":1.01"), std::string::npos) << seen.body;
}

TEST_F(SpeechSynthesis, GoogleVoiceSettingAndLanguagePassUnchanged) {
    // The request must carry the name without "all:", and languageCode "id-ID" although the call
    // passes "EN".
    config.google_tts_voice = "all:id-ID-Standard-B";
    // A bare array is accepted too, its first element standing for audioContent.
    script(kGooglePath, FakeReply{200, R"(["QUJD"])"});
    Result<SpeechAudioPayload, std::string> result = speak("Halo", "EN", "robot_m2");
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result->audio_base64, "QUJD");
    const json voice = json::parse(only_request().body)["voice"];
    EXPECT_EQ(
        voice,
        json::parse(
            R"({"languageCode": "id-ID", "name": "id-ID-Standard-B", "ssmlGender": "MALE"})"));
}

TEST_F(SpeechSynthesis, GoogleFailuresAreFinal) {
    struct Case {
        FakeReply reply;
        std::string error_start;
    };
    // Null, absent and whitespace audio count as missing, whereas an empty array, a repeated
    // member or a body that is not JSON is a decoding error. The 400 row expects both configured
    // keys masked, though the request went to Google.
    const Case cases[] = {
        {{403, "nope", "text/plain"}, "google_tts status=403 Forbidden body=nope"},
        {{400, R"({"message": "API key not valid: g-secret, also sk-test"})"},
         R"(google_tts status=400 Bad Request body={"message": "API key not valid: ***, also ***"})"},
        {{200, R"({"audioContent": " \n "})"}, "google_tts missing audioContent"},
        {{200, R"({"audioContent": null})"}, "google_tts missing audioContent"},
        {{200, R"({})"}, "google_tts missing audioContent"},
        {{200, R"([])"}, "error decoding response body: invalid length 0"},
        {{200, R"({"audioContent": "a", "audioContent": "b"})"},
         "error decoding response body: duplicate field `audioContent`"},
        {{200, "RIFF....", "audio/wav"}, "error decoding response body: "},
    };
    test::LoggedLines log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply.body);
        script(kGooglePath, c.reply);
        Result<SpeechAudioPayload, std::string> result = speak();
        ASSERT_FALSE(result.ok());
        EXPECT_TRUE(result.error().starts_with(c.error_start)) << result.error();
    }
    // The OpenAI key is set here, so a fallback would add a request on the other path. Eight cases
    // must leave exactly eight requests, which also rules out retries.
    for (const test::FakeRequest& seen : requests()) EXPECT_EQ(seen.path, kGooglePath);
    EXPECT_EQ(requests().size(), std::size(cases));
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(SpeechSynthesis, UnreachableGoogleNeverShowsTheKey) {
    unreachable();
    Result<SpeechAudioPayload, std::string> result = speak();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().find("g-secret"), std::string::npos) << result.error();
}

TEST_F(SpeechSynthesis, ServiceChoice) {
    struct Case {
        const char* provider;
        bool google_key;
        bool api_key;
        const char* asked;  // path, or nullptr for "cloud tts unavailable"
        bool fallback_logged;
    };
    // A "google" setting without its key moves to OpenAI and logs that, provided the OpenAI key
    // exists. The reverse does not hold: "openai" with just a Google key fails. An empty provider
    // goes to OpenAI with nothing logged.
    const Case cases[] = {
        {"google", true, true, kGooglePath, false}, {"google", true, false, kGooglePath, false},
        {"google", false, true, kSpeechPath, true}, {"google", false, false, nullptr, false},
        {"openai", true, true, kSpeechPath, false}, {"openai", true, false, nullptr, false},
        {"", false, true, kSpeechPath, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.provider) + (c.google_key ? " google-key" : "") +
                     (c.api_key ? " api-key" : ""));
        // A fresh copy per row keeps a key reset in one row from carrying over into the next.
        AiConfig choice = config;
        choice.tts_provider = c.provider;
        if (!c.google_key) choice.google_tts_api_key.reset();
        if (!c.api_key) choice.api_key.reset();
        // Both services get a reply with different audio, so a wrong choice shows in the content
        // as well as in the path.
        script(kGooglePath, FakeReply{200, R"({"audioContent": "R09PRw=="})"});
        script(kSpeechPath, audio("OPENAI"));
        const std::size_t before = requests().size();
        test::LoggedLines log;
        Result<SpeechAudioPayload, std::string> result =
            synthesize_speech(choice, "Hi", "en", "robot_f1");
        const std::vector<test::FakeRequest> seen = requests();
        if (c.asked == nullptr) {
            ASSERT_FALSE(result.ok());
            EXPECT_EQ(result.error(), "cloud tts unavailable");
            EXPECT_EQ(seen.size(), before);
        } else {
            ASSERT_TRUE(result.ok()) << result.error();
            ASSERT_EQ(seen.size(), before + 1);
            EXPECT_EQ(seen.back().path, c.asked);
            // OpenAI bytes are encoded on arrival, "OPENAI" becoming "T1BFTkFJ", while Google's
            // string is already Base64 and must come through unaltered.
            EXPECT_EQ(result->audio_base64, c.asked == kGooglePath ? "R09PRw==" : "T1BFTkFJ");
        }
        EXPECT_EQ(log.lines(), c.fallback_logged ? std::vector<std::string>{kFallbackLog}
                                                 : std::vector<std::string>{});
    }
}

// The Google key stays set, so these tests also show that it draws no request to Google and is
// masked in OpenAI errors.
class OpenAiSpeech : public SpeechSynthesis {
  protected:
    OpenAiSpeech() { config.tts_provider = "openai"; }
};

TEST_F(OpenAiSpeech, RequestAndAudioEncoding) {
    // The length is needed because the first byte is zero and would end a C string at once.
    script(kSpeechPath, audio(std::string("\x00\x01\xfe\xff", 4)));
    Result<SpeechAudioPayload, std::string> result = speak("Hello!! **Friend**", "id", "robot_m1");
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result->audio_base64, "AAH+/w==");
    EXPECT_EQ(result->mime_type, "audio/mpeg");
    const test::FakeRequest seen = only_request();
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.header("Authorization"), "Bearer sk-test");
    EXPECT_EQ(seen.header("Content-Type"), "application/json");
    // The instructions come from the same helper the test calls, so this fixes that they are sent,
    // not how they are worded.
    const json expected = {{"model", "gpt-4o-mini-tts"},
                           {"voice", "echo"},
                           {"input", "Hello. Friend"},
                           {"instructions", tts_style_instructions("id", "robot_m1")},
                           {"format", "mp3"}};
    EXPECT_EQ(json::parse(seen.body), expected);
}

TEST_F(OpenAiSpeech, VoiceByProfileOrConfiguration) {
    struct Case {
        std::optional<std::string> configured;
        const char* profile;
        const char* voice;
    };
    // Profiles match by exact spelling: "Robot_M1" and the unknown "robot_x1" both get "alloy". A
    // configured voice overrides the profile.
    const Case cases[] = {
        {{}, "robot_f1", "shimmer"},  {{}, "robot_f2", "shimmer"},  {{}, "robot_m1", "echo"},
        {{}, "robot_m2", "alloy"},    {{}, "robot_x1", "alloy"},    {{}, "Robot_M1", "alloy"},
        {"nova", "robot_m1", "nova"}, {"nova", "robot_f2", "nova"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profile);
        // Assigning the optional in each row also clears a voice left by the row before.
        config.tts_voice = c.configured;
        script(kSpeechPath, audio("A"));
        ASSERT_TRUE(speak("Hi", "en", c.profile).ok());
        EXPECT_EQ(json::parse(requests().back().body)["voice"], c.voice);
    }
}

TEST_F(OpenAiSpeech, BadRequestIsRetriedOnceWithThePlainBody) {
    config.tts_voice = "nova";
    // Replies queued on one path are handed out in order, so the first request sees the 400 and
    // the second the audio.
    script(kSpeechPath, {FakeReply{400, "bad instructions", "text/plain"}, audio("AB")});
    Result<SpeechAudioPayload, std::string> result = speak("Hi", "en", "robot_f1");
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result->audio_base64, "QUI=");
    const std::vector<test::FakeRequest> seen = requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].header("Authorization"), "Bearer sk-test");
    // The retry drops the instructions and sends "alloy" in place of the configured "nova"; model,
    // input and format stay the same.
    EXPECT_EQ(json::parse(seen[1].body), json({{"model", "gpt-4o-mini-tts"},
                                               {"voice", "alloy"},
                                               {"input", "Hi"},
                                               {"format", "mp3"}}));
}

TEST_F(OpenAiSpeech, Failures) {
    struct Case {
        std::vector<FakeReply> replies;
        std::string error;
        std::size_t requests;
    };
    // Among these statuses, 400 leads to a second request, while 401 and 500 stop after one. A
    // failed retry reports both replies; a retry that succeeds without bytes reports just the
    // empty audio.
    const Case cases[] = {
        {{{400, "first", "text/plain"}, {400, "second", "text/plain"}},
         "status=400 Bad Request body=first; retry_status=400 Bad Request retry_body=second",
         2},
        {{{400, "first", "text/plain"}, {503, "later", "text/plain"}},
         "status=400 Bad Request body=first; retry_status=503 Service Unavailable "
         "retry_body=later",
         2},
        {{{500, "oops", "text/plain"}}, "status=500 Internal Server Error body=oops", 1},
        {{{401, "", "text/plain"}}, "status=401 Unauthorized body=", 1},
        {{{401, "Incorrect API key provided: Bearer sk-test", "text/plain"}},
         "status=401 Unauthorized body=Incorrect API key provided: Bearer ***",
         1},
        {{{400, "bad g-secret"}, {400, "Bearer sk-test"}},
         "status=400 Bad Request body=bad ***; retry_status=400 Bad Request retry_body=Bearer ***",
         2},
        // An empty audio body is no audio.
        {{audio("")}, "speech service returned empty audio", 1},
        {{{400, "first", "text/plain"}, audio("")}, "speech service returned empty audio", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        const std::size_t before = requests().size();
        script(kSpeechPath, c.replies);
        Result<SpeechAudioPayload, std::string> result = speak();
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error(), c.error);
        EXPECT_EQ(requests().size() - before, c.requests);
    }
}

TEST_F(OpenAiSpeech, UnreachableServiceNeverShowsTheKey) {
    unreachable();
    Result<SpeechAudioPayload, std::string> result = speak();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().find("sk-test"), std::string::npos) << result.error();
}

}  // namespace
}  // namespace kivoro
