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
        {"BEARER\teyJhbGciOiJIUzI1NiJ9.e30.sig", "BEARER\t***"},
        {R"("Bearer other-token-0123456789")", R"("Bearer ***")"},
        {"Bearer sk-abcd", "Bearer ***"},
        {"key sk-proj-AbCdEf_12-34 and sk_test_abcdef", "key sk-*** and sk_***"},
        {"(sk-abcd)", "(sk-***)"},
        {"provided: sk-pro************wxyz.", "provided: sk-***."},
        // Not tokens: too short, inside a word, or no token after the word.
        {"task-force sk-abc desk-1234 ask-me", "task-force sk-abc desk-1234 ask-me"},
        {"the bearer of bad news", "the bearer of bad news"},
        {"The Bearer Of Bad News", "The Bearer Of Bad News"},
        {"Bearer short-token", "Bearer short-token"},
        {"Bearer abcdefghijklmno", "Bearer abcdefghijklmno"},
        {"Bearer abcdefghijklmnop", "Bearer ***"},
        {"Bearer", "Bearer"},
        {"Bearer  ", "Bearer  "},
        {"bearers abc", "bearers abc"},
        {"nothing secret", "nothing secret"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(mask_secrets(c.text, keys), c.masked) << c.text;
}

// Each escaped or encoded form a service may echo a key in.
TEST(MaskSecrets, KeysInEscapedAndEncodedForms) {
    const std::vector<std::string> keys = {"sk-live-0123456789", "AIzaGoogleKey42",
                                           "ya29.A0~Token/Value+99"};
    struct Case {
        const char* text;
        const char* masked;
    };
    const Case cases[] = {
        // JSON escapes of some or all of the key's characters, either case of hex.
        {R"({"message":"Incorrect API key provided: sk\u002dlive\u002D0123456789."})",
         R"({"message":"Incorrect API key provided: ***."})"},
        {R"(key=\u0041\u0049\u007a\u0061GoogleKey42)", "key=***"},
        {R"({"token":"ya29.A0~Token\/Value+99"})", R"({"token":"***"})"},
        // Percent encoding, upper and lower hex.
        {"GET /v1/x?key=sk%2Dlive%2d0123456789&alt=json", "GET /v1/x?key=***&alt=json"},
        {"key=%41%49%7A%61%47%6f%6f%67%6c%65%4B%65%79%34%32", "key=***"},
        {"token=ya29.A0%7EToken%2FValue%2B99;", "token=***;"},
        // Base64 of the key alone, of "Bearer <key>" and of "user:<key>": the three alignments.
        {"c2stbGl2ZS0wMTIzNDU2Nzg5 seen", "*** seen"},
        {"eWEyOS5BMH5Ub2tlbi9WYWx1ZSs5OQ==.", "***."},
        {"authorization: Basic dXNlcjpzay1saXZlLTAxMjM0NTY3ODk=", "authorization: Basic dXNlcj***"},
        {"echo QmVhcmVyIHlhMjkuQTB+VG9rZW4vVmFsdWUrOTk= end", "echo QmVhcmVyI*** end"},
        // URL-safe Base64, and Base64 that was itself JSON-escaped or percent-encoded.
        {"t=QmVhcmVyIHlhMjkuQTB-VG9rZW4vVmFsdWUrOTk&", "t=QmVhcmVyI***&"},
        {R"({"auth":"QmVhcmVyIHlhMjkuQTB\u002BVG9rZW4vVmFsdWUrOTk="})",
         R"({"auth":"QmVhcmVyI***"})"},
        {"?auth=QmVhcmVyIHlhMjkuQTB%2BVG9rZW4vVmFsdWUrOTk%3D&x=1", "?auth=QmVhcmVyI***&x=1"},
        // Escapes, percent signs and Base64 that hold no key stay as they are.
        {R"(Use 100% of it: a\/b, caf\u00e9, %zz, \u00, QUJD and c2stbGl2ZS0w; the bearer of bad news.)",
         R"(Use 100% of it: a\/b, caf\u00e9, %zz, \u00, QUJD and c2stbGl2ZS0w; the bearer of bad news.)"},
    };
    for (const Case& c : cases) EXPECT_EQ(mask_secrets(c.text, keys), c.masked) << c.text;

    // A short key is looked for only as written: its Base64 is too likely in ordinary text.
    const std::vector<std::string> short_key = {"abc"};
    EXPECT_EQ(mask_secrets("YWJj abc a%62c", short_key), "YWJj *** ***");
}

TEST(MaskSecrets, AKeyWithoutAKnownShapeIsMaskedOnlyWhenGiven) {
    EXPECT_EQ(mask_secrets("key=plainsecret!"), "key=plainsecret!");
    const std::vector<std::string> keys = {"plainsecret"};
    EXPECT_EQ(mask_secrets("key=plainsecret! again plainsecret", keys), "key=***! again ***");
}

}  // namespace
}  // namespace kivoro
