/*
 * Tests image generation from the checks made before sending to the text shown to the user. The
 * fixture supplies a config with a key and a model; the tests script replies on a fake server,
 * call generate_image_url() and inspect the request or the result, which is either a link or a
 * data URL. The last test needs no server and checks how generated_image_reply() words success and
 * failure in both languages.
 */
#include "ai/services/image_generation.hpp"

#include <gtest/gtest.h>

#include "ai/text/search_replies.hpp"
#include "service_fixture.hpp"

namespace kivoro {
namespace {

using test::FakeReply;

constexpr const char* kPath = "/v1/images/generations";

class ImageGeneration : public test::ServiceTest {
  protected:
    // GoogleTest builds a new fixture for each test, so a change to config in one test does not
    // reach the next.
    ImageGeneration() {
        config.api_key = "sk-test";
        config.image_model = "gpt-image-1";
    }
    AiConfig config;
};

TEST_F(ImageGeneration, KeyAndPromptAreCheckedBeforeSending) {
    AiConfig no_key = config;
    no_key.api_key.reset();
    // Both the key and the prompt are bad here, so the message also shows that the key is checked
    // first.
    Result<std::string, std::string> missing = generate_image_url(no_key, "   ");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), "OPENAI_API_KEY is not set");
    Result<std::string, std::string> blank = generate_image_url(config, " \n ");
    ASSERT_FALSE(blank.ok());
    EXPECT_EQ(blank.error(), "image prompt cannot be empty");
    // Neither call may reach the server.
    EXPECT_TRUE(requests().empty());
}

TEST_F(ImageGeneration, SendsModelPromptAndSize) {
    script(kPath, FakeReply{200, R"({"data": [{"url": " https://img/1.png "}]})"});
    // The prompt is trimmed but keeps its inner quotes, which must arrive escaped in the JSON
    // body.
    Result<std::string, std::string> url = generate_image_url(config, "  naga \"biru\" ");
    ASSERT_TRUE(url.ok()) << url.error();
    EXPECT_EQ(url.value(), "https://img/1.png");
    const test::FakeRequest seen = only_request();
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.path, kPath);
    EXPECT_EQ(seen.header("Authorization"), "Bearer sk-test");
    EXPECT_EQ(seen.header("Content-Type"), "application/json");
    // Compared as text, so the order of the fields and the lack of spaces count too.
    EXPECT_EQ(seen.body, R"({"model":"gpt-image-1","prompt":"naga \"biru\"","size":"1024x1024"})");
}

TEST_F(ImageGeneration, ReplyShapes) {
    struct Case {
        const char* body;
        Result<std::string> expected;
    };
    const std::string no_url = "image generation succeeded but no image URL returned";
    // A usable url wins over b64_json, and a blank one gives way to it, with the base64 text
    // trimmed before the data URL is built. Only the first item is looked at: in the third case
    // the second item's url is ignored. A url of the wrong type, an item that is not an object,
    // and empty, misshapen or missing data all end in the same message.
    const Case cases[] = {
        {R"({"data": [{"url": "https://u", "b64_json": "QUJD"}]})", std::string("https://u")},
        {R"({"data": [{"url": "  ", "b64_json": " QUJD "}]})",
         std::string("data:image/png;base64,QUJD")},
        {R"({"data": [{"b64_json": "QUJD"}, {"url": "https://second"}]})",
         std::string("data:image/png;base64,QUJD")},
        {R"({"data": [{"url": 5, "b64_json": " "}]})", fail(no_url)},
        {R"({"data": ["text"]})", fail(no_url)},
        {R"({"data": []})", fail(no_url)},
        {R"({"data": {}})", fail(no_url)},
        {R"({"created": 1})", fail(no_url)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        script(kPath, FakeReply{200, c.body});
        Result<std::string, std::string> url = generate_image_url(config, "fox");
        // Stops on a mismatch, because the next comparison assumes that both sides hold a value or
        // both hold an error.
        ASSERT_EQ(url.ok(), c.expected.ok());
        EXPECT_EQ(url.ok() ? url.value() : url.error(),
                  c.expected.ok() ? c.expected.value() : c.expected.error());
    }
}

TEST_F(ImageGeneration, Failures) {
    // One reply for each of the first two calls, in this order; the third call meets a server that
    // cannot be reached.
    script(kPath, {FakeReply{401, R"({"error": "bad key"})"}, FakeReply{200, "not json"}});
    Result<std::string, std::string> status = generate_image_url(config, "fox");
    ASSERT_FALSE(status.ok());
    // The error repeats the server's body unchanged, so the reason it gave is kept.
    EXPECT_EQ(status.error(), R"(status=401 Unauthorized body={"error": "bad key"})");
    Result<std::string, std::string> not_json = generate_image_url(config, "fox");
    ASSERT_FALSE(not_json.ok());
    EXPECT_TRUE(not_json.error().starts_with("error decoding response body: ")) << not_json.error();
    unreachable();
    Result<std::string, std::string> refused = generate_image_url(config, "fox");
    ASSERT_FALSE(refused.ok());
    // The wording of a connection error is left open; what matters is that the key does not appear
    // in it.
    EXPECT_EQ(refused.error().find("sk-test"), std::string::npos);
}

TEST(GeneratedImageReply, TextsInBothLanguages) {
    AppConfig en;
    en.language = "en";
    // Left at its defaults, which give the Indonesian texts below.
    AppConfig id;
    struct Case {
        const AppConfig* config;
        Result<std::string> outcome;
        ToolReply expected;
    };
    // The link and a data URL are put into the text in the same way. On failure the user gets
    // general advice, while the actual cause goes into the last field after a fixed prefix.
    const Case cases[] = {
        {&en,
         std::string("data:image/png;base64,QUJD"),
         {"Done, I generated this image for \"naga biru\":\ndata:image/png;base64,QUJD\n\nYou can "
          "click the link. If you want, I can regenerate with another style.",
          "excited", std::nullopt}},
        {&id,
         std::string("https://img/1.png"),
         {"Siap, aku sudah bikin gambar untuk \"naga biru\":\nhttps://img/1.png\n\nLinknya bisa "
          "langsung kamu klik. Kalau mau, aku bisa regenerate dengan style lain.",
          "excited", std::nullopt}},
        {&en,
         fail("OPENAI_API_KEY is not set"),
         {"Image generation failed right now. Check your OPENAI_API_KEY, model access, and "
          "internet connection.",
          "confused", "image generation failed: OPENAI_API_KEY is not set"}},
        {&id,
         fail("e"),
         {"Generate gambar gagal sekarang. Cek OPENAI_API_KEY, akses model, dan koneksi internet "
          "kamu.",
          "confused", "image generation failed: e"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(generated_image_reply(c.outcome, *c.config, "naga biru"), c.expected);
    }
}

}  // namespace
}  // namespace kivoro
