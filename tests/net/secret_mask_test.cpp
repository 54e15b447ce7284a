#include "net/secret_mask.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kivoro {
namespace {

TEST(MaskSecrets, KeysBearerTokensAndKeyLikeTokens) {
    const std::vector<std::string> keys = {"sk-live-0123456789", "AIzaGoogleKey42", ""};
    struct Case {
        const char* text;
        const char* masked;
    };
    const Case cases[] = {
        {"Incorrect API key provided: Bearer sk-live-0123456789",
         "Incorrect API key provided: Bearer ***"},
        {R"({"error":{"message":"Incorrect API key provided: sk-live-0123456789."}})",
         R"({"error":{"message":"Incorrect API key provided: ***."}})"},
        {"API key not valid: AIzaGoogleKey42, AIzaGoogleKey42", "API key not valid: ***, ***"},
        {"authorization: bearer abc.DEF-123_~+/= rest", "authorization: bearer *** rest"},
        {"BEARER\teyJhbGciOi.x.y", "BEARER\t***"},
        {R"("Bearer other-token")", R"("Bearer ***")"},
        {"key sk-proj-AbCdEf_12-34 and sk_test_abcdef", "key sk-*** and sk_***"},
        {"(sk-abcd)", "(sk-***)"},
        {"provided: sk-pro************wxyz.", "provided: sk-***."},
        // Not tokens: too short, inside a word, or no token after the word.
        {"task-force sk-abc desk-1234 ask-me", "task-force sk-abc desk-1234 ask-me"},
        {"the bearer of bad news", "the bearer *** bad news"},
        {"Bearer", "Bearer"},
        {"Bearer  ", "Bearer  "},
        {"bearers abc", "bearers abc"},
        {"nothing secret", "nothing secret"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(mask_secrets(c.text, keys), c.masked) << c.text;
}

TEST(MaskSecrets, AKeyWithoutAKnownShapeIsMaskedOnlyWhenGiven) {
    EXPECT_EQ(mask_secrets("key=plainsecret!"), "key=plainsecret!");
    const std::vector<std::string> keys = {"plainsecret"};
    EXPECT_EQ(mask_secrets("key=plainsecret! again plainsecret", keys), "key=***! again ***");
}

}  // namespace
}  // namespace kivoro
