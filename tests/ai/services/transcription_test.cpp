/*
 * Exercises uploading Base64 audio for transcription, again with scripted replies and recorded
 * requests. The expected order inside transcribe_audio is service key, then Base64 decoding, then
 * MIME type, then the multipart upload, and a failure at an earlier step must send nothing. After
 * the upload, the reply is either a status error with its body, a decoding error, or a transcript
 * trimmed of outer whitespace.
 */
#include "ai/services/transcription.hpp"

#include <gtest/gtest.h>

#include "service_fixture.hpp"

namespace kivoro {
namespace {

using test::FakeReply;

constexpr const char* kPath = "/v1/audio/transcriptions";

class Transcription : public test::ServiceTest {
  protected:
    Transcription() {
        config.api_key = "sk-test";
        config.stt_model = "whisper-1";
    }

    // The defaults make a valid call, so a test passes just the arguments it wants to vary.
    Result<TranscriptionReply, std::string> transcribe(std::string_view audio = "QUJD",
                                                       std::string_view mime = "audio/webm",
                                                       std::string_view language = "en") {
        return transcribe_audio(config, audio, mime, language);
    }

    AiConfig config;
};

TEST_F(Transcription, NoServiceKeyComesFirst) {
    config.api_key.reset();
    // The audio and the MIME type are invalid as well, so getting the key error proves that the
    // key is checked before either of them.
    Result<TranscriptionReply, std::string> result = transcribe("not base64!", "");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "cloud stt unavailable");
    EXPECT_TRUE(requests().empty());
}

TEST_F(Transcription, InvalidAudioOrMimeTypeSendsNothing) {
    struct Case {
        const char* audio;
        const char* mime;
        const char* error_start;
    };
    // Length is checked before content: "QUJ" fails on its three characters, while "QU J" has four
    // and fails at the space. Padding may stand only at the end, so "QQ==QUJD" fails at offset 2.
    // In "QR==" the R is 17, binary 010001; one byte uses its top two bits, and the leftover 0001
    // should be zero.
    const Case cases[] = {
        {"QUJ", "audio/webm", "invalid Base64 length 3: not a multiple of 4"},
        {"QU J", "audio/webm", "invalid Base64 character ' ' at offset 2"},
        {"QUI", "", "invalid Base64 length 3"},  // decoding comes before the MIME type
        {"QQ==QUJD", "audio/webm", "invalid Base64 character '=' at offset 2"},
        {"QUJ\n", "audio/webm", "invalid Base64 character byte 0x0A at offset 3"},
        {"QR==", "audio/webm", "invalid Base64 padding"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.audio);
        Result<TranscriptionReply, std::string> result = transcribe(c.audio, c.mime);
        ASSERT_FALSE(result.ok());
        EXPECT_TRUE(result.error().starts_with(c.error_start)) << result.error();
    }
    // The audio is valid here, so the MIME type must cause the failure: empty, no subtype, a
    // semicolon with no parameter after it, and a space before the slash.
    for (const char* mime : {"", "audio", "audio/webm;", "audio /webm"}) {
        SCOPED_TRACE(mime);
        Result<TranscriptionReply, std::string> result = transcribe("QUI=", mime);
        EXPECT_FALSE(result.ok());
    }
    EXPECT_TRUE(requests().empty());
}

TEST_F(Transcription, UploadsModelFileAndLanguageInOrder) {
    // The additional "language" member in the reply is accepted, and the text loses its outer
    // spaces and newline.
    script(kPath, FakeReply{200, R"({"text": "  halo semua \n", "language": "id"})"});
    Result<TranscriptionReply, std::string> result =
        transcribe("AAH+/w==", "audio/webm;codecs=opus", "id");
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result->text, "halo semua");
    const test::FakeRequest seen = only_request();
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.header("Authorization"), "Bearer sk-test");
    EXPECT_TRUE(seen.header("Content-Type").starts_with("multipart/form-data"));
    ASSERT_EQ(seen.parts.size(), 3u);
    EXPECT_EQ(seen.parts[0].name, "model");
    EXPECT_EQ(seen.parts[0].data, "whisper-1");
    EXPECT_EQ(seen.parts[0].filename, "");
    EXPECT_EQ(seen.parts[1].name, "file");
    EXPECT_EQ(seen.parts[1].filename, "voice.webm");
    // The file name follows from the type alone, but the part keeps the whole MIME string, codecs
    // parameter included.
    EXPECT_EQ(seen.parts[1].content_type, "audio/webm;codecs=opus");
    // The service receives decoded bytes, not the Base64 text. The length keeps the leading zero
    // byte in the expected string.
    EXPECT_EQ(seen.parts[1].data, std::string("\x00\x01\xfe\xff", 4));
    EXPECT_EQ(seen.parts[2].name, "language");
    EXPECT_EQ(seen.parts[2].data, "id");
}

TEST_F(Transcription, FileNameByMimeTypeAndLanguagePart) {
    struct Case {
        const char* mime;
        const char* language;
        const char* file_name;
        bool language_part;
    };
    // File names match case-sensitively, and "AUDIO/WAV" and "audio/mpeg" both end up as
    // "voice.webm". A language part is sent for exactly "en" or "id"; "EN", "en-US" and an empty
    // string leave it out.
    const Case cases[] = {
        {"audio/wav", "en", "voice.wav", true},
        {"audio/x-wav", "id", "voice.wav", true},
        {"audio/ogg;codecs=opus", "EN", "voice.ogg", false},
        {"audio/mp3", "en-US", "voice.mp3", false},
        {"audio/mpeg", "", "voice.webm", false},
        {"AUDIO/WAV", "en", "voice.webm", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mime);
        EXPECT_EQ(transcription_file_name(c.mime), c.file_name);
        script(kPath, FakeReply{200, R"({"text": ""})"});
        // Empty audio is valid Base64 for zero bytes and is still uploaded, and an empty
        // transcript counts as success.
        Result<TranscriptionReply, std::string> result = transcribe("", c.mime, c.language);
        ASSERT_TRUE(result.ok()) << result.error();
        EXPECT_EQ(result->text, "");
        const test::FakeRequest seen = requests().back();
        // Stopping here on a wrong count keeps the indexing of parts below within bounds.
        ASSERT_EQ(seen.parts.size(), c.language_part ? 3u : 2u);
        EXPECT_EQ(seen.parts[1].filename, c.file_name);
        EXPECT_EQ(seen.parts[1].content_type, c.mime);
        EXPECT_EQ(seen.parts[1].data, "");
        if (c.language_part) {
            EXPECT_EQ(seen.parts[2].data, c.language);
        }
    }
}

TEST_F(Transcription, Failures) {
    struct Case {
        FakeReply reply;
        std::string error_start;
    };
    // A null text is reported as a wrong type and an absent one as a missing field, so the two
    // messages differ. The key is masked inside the quoted body.
    const Case cases[] = {
        {{401, R"({"error": "key"})"}, R"(status=401 Unauthorized body={"error": "key"})"},
        {{400, "empty file", "text/plain"}, "status=400 Bad Request body=empty file"},
        {{401, "Incorrect API key provided: sk-test", "text/plain"},
         "status=401 Unauthorized body=Incorrect API key provided: ***"},
        {{200, R"({"duration": 1.5})"}, "error decoding response body: missing field `text`"},
        {{200, R"({"text": null})"}, "error decoding response body: invalid type: null"},
        {{200, R"({"text": "a", "text": "b"})"},
         "error decoding response body: duplicate field `text`"},
        {{200, "hello", "text/plain"}, "error decoding response body: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply.body);
        const std::size_t before = requests().size();
        script(kPath, c.reply);
        Result<TranscriptionReply, std::string> result = transcribe();
        ASSERT_FALSE(result.ok());
        EXPECT_TRUE(result.error().starts_with(c.error_start)) << result.error();
        // One request per case shows that a 400 is not retried here, unlike in speech synthesis.
        EXPECT_EQ(requests().size(), before + 1);
    }
    // A one-element array is read as the text field, and it is trimmed like the object form.
    script(kPath, FakeReply{200, R"(["  array form  "])"});
    Result<TranscriptionReply, std::string> array = transcribe();
    ASSERT_TRUE(array.ok()) << array.error();
    EXPECT_EQ(array->text, "array form");
}

TEST_F(Transcription, UnreachableServiceNeverShowsTheKey) {
    unreachable();
    Result<TranscriptionReply, std::string> result = transcribe();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().find("sk-test"), std::string::npos) << result.error();
}

}  // namespace
}  // namespace kivoro
