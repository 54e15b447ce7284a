/*
 * Pins the rules that turn a model's raw answer into reply text and fields. Two extractors lift
 * text out of parsed JSON answers, one from output parts and one from chat messages.
 * parse_model_json searches loose text for a reply object and gives an empty optional when it
 * finds none, while read_model_json_reply is the strict reader that reports an error with its
 * column. The remaining functions clean text that is kept as prose. The tests share no state, so a
 * new rule is a new table row.
 */
#include "ai/text/model_reply.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kivoro {
namespace {

using nlohmann::json;

// Fields left out stay nullopt, which is also what a JSON null must give. The argument order
// matches the array form of a reply: reply, emotion, remember, memory.
ModelJsonReply full(std::string reply, std::optional<std::string> emotion = std::nullopt,
                    std::optional<bool> remember = std::nullopt,
                    std::optional<std::string> memory = std::nullopt) {
    return ModelJsonReply{std::move(reply), std::move(emotion), remember, std::move(memory)};
}

TEST(ModelJsonReplyReader, StrictMessages) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Columns count from 1 and mark where the problem becomes known. A missing `reply` is certain
    // only at the closing brace, column 19, but a duplicate is reported at the end of the second
    // key, column 20, before its value is read. The array form needs its four elements even where
    // they are null.
    const Case cases[] = {
        {R"({"emotion":"happy"})", "missing field `reply` at line 1 column 19"},
        {R"({"reply":"a","reply":"b"})", "duplicate field `reply` at line 1 column 20"},
        {R"("hello")",
         "invalid type: string \"hello\", expected struct ModelJsonReply at line 1 "
         "column 7"},
        {R"(["a","happy"])",
         "invalid length 2, expected struct ModelJsonReply with 4 elements at line 1 column 13"},
        {R"({"reply":1})", "invalid type: integer `1`, expected a string at line 1 column 10"},
    };
    for (const Case& c : cases) {
        auto reply = read_model_json_reply(c.text);
        ASSERT_FALSE(reply.ok()) << c.text;
        EXPECT_EQ(reply.error(), c.error);
    }
    auto array = read_model_json_reply(R"(["hi", "happy", true, "likes tea"])");
    ASSERT_TRUE(array.ok()) << array.error();
    EXPECT_EQ(*array, full("hi", "happy", true, "likes tea"));
    // For the optional fields null equals absent, and an unknown key is skipped together with
    // whatever is nested in it.
    auto nulls = read_model_json_reply(
        R"({"reply":"hi","emotion":null,"remember":null,"memory":null,"extra":{"x":[1]}})");
    ASSERT_TRUE(nulls.ok()) << nulls.error();
    EXPECT_EQ(*nulls, full("hi"));
}

TEST(ParseModelJson, FindsTheReplyObject) {
    struct Case {
        const char* what;
        std::string text;
        ModelJsonReply expected;
    };
    // The later rows need repair or a search. Curly quotes are read as plain ones, and the curly
    // apostrophe comes out plain too. An object inside a JSON string has to be decoded twice. The
    // scan must go on past an object without `reply`, ignore braces inside strings, and not be
    // thrown off by a closing brace that comes first.
    const Case cases[] = {
        {"plain object", R"( {"reply":"Hi!","emotion":"happy","remember":false} )",
         full("Hi!", "happy", false)},
        {"fenced with a language tag",
         "```json\n{\"reply\":\"Fenced\",\"emotion\":\"calm\",\"memory\":\"m\"}\n```",
         full("Fenced", "calm", std::nullopt, "m")},
        {"typographic quotes",
         "\u201Creply\u201D: 1, {\u201Creply\u201D: \u201CIt\u2019s fine\u201D, "
         "\u201Cemotion\u201D: \u201Chappy\u201D}",
         full("It's fine", "happy")},
        {"object encoded as a JSON string", R"("  {\"reply\":\"inside\",\"remember\":true} ")",
         full("inside", std::nullopt, true)},
        {"prose around the object", "Sure! Here you go: {\"reply\":\"scan\"} Hope it helps.",
         full("scan")},
        {"first object lacks reply", R"(note {"emotion":"sad"} then {"reply":"second"})",
         full("second")},
        {"brace inside a string value", R"(x {"reply":"a } b {","emotion":"curious"} y)",
         full("a } b {", "curious")},
        {"nested objects and stray closing brace", R"(} {"reply":"n","extra":{"k":{}}} })",
         full("n")},
        {"array form", R"(["arr", "proud", false, null])", full("arr", "proud", false)},
    };
    for (const Case& c : cases) {
        std::optional<ModelJsonReply> reply = parse_model_json(c.text);
        ASSERT_TRUE(reply) << c.what;
        EXPECT_EQ(*reply, c.expected) << c.what;
    }
}

TEST(ParseModelJson, NotJson) {
    const char* texts[] = {
        "",
        "   \n",
        "Just a friendly plain answer.",
        R"({"emotion":"happy"})",
        R"({"reply": "unterminated)",
        R"("a string that holds no object")",
        // A quote in the prose opens a string that swallows the object.
        R"(He said "hi {"reply":"x"})",
    };
    for (const char* text : texts) EXPECT_FALSE(parse_model_json(text)) << text;
}

TEST(ExtractResponseOutputText, Cases) {
    struct Case {
        const char* what;
        const char* answer;
        std::optional<std::string> expected;
    };
    // A top-level output_text wins unless it is blank. Otherwise the parts are trimmed, blank ones
    // dropped and the rest joined by newlines, so " one ", "", " two " and "three" give three
    // lines. Within a part, a string `text` shuts out output_text even when blank; the number 5
    // does not.
    const Case cases[] = {
        {"output_text wins", R"({"output_text":"  top  ","output":[{"content":[{"text":"x"}]}]})",
         "top"},
        {"blank output_text falls back to parts",
         R"({"output_text":"  ","output":[{"type":"web_search_call"},
             {"content":[{"type":"output_text","text":" one "},{"text":""},
                         {"output_text":" two "}]},
             {"content":"not an array"},{"content":[{"text":"three"}]}]})",
         "one\ntwo\nthree"},
        {"a text text wins even when blank",
         R"({"output":[{"content":[{"text":"  ","output_text":"hidden"}]}]})", std::nullopt},
        {"non-string text falls to output_text",
         R"({"output":[{"content":[{"text":5,"output_text":"five"}]}]})", "five"},
        {"no output", R"({"id":"resp_1"})", std::nullopt},
        {"not an object", R"(["output_text"])", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(extract_response_output_text(json::parse(c.answer)), c.expected) << c.what;
    }
}

TEST(ExtractMessageContent, Cases) {
    struct Case {
        const char* what;
        const char* answer;
        std::optional<std::string> expected;
    };
    // Here a plain string comes back untouched, and blank parts keep their place: "  " and " b "
    // become "" and "b", joined as "\nb". The image part between them adds no line.
    const Case cases[] = {
        {"string kept as is", R"({"choices":[{"message":{"content":" {\"reply\":1} "}}]})",
         " {\"reply\":1} "},
        {"blank string kept", R"({"choices":[{"message":{"content":"   "}}]})", "   "},
        {"parts trimmed, blank kept",
         R"({"choices":[{"message":{"content":[{"text":"  "},{"image":1},{"text":" b "}]}}]})",
         "\nb"},
        {"parts without text", R"({"choices":[{"message":{"content":[{"image":1}]}}]})",
         std::nullopt},
        {"empty choices", R"({"choices":[]})", std::nullopt},
        {"null content", R"({"choices":[{"message":{"content":null}}]})", std::nullopt},
        {"number content", R"({"choices":[{"message":{"content":3}}]})", std::nullopt},
        {"no message", R"({"choices":[{"text":"x"}]})", std::nullopt},
        {"choices not an array", R"({"choices":{"0":{}}})", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(extract_message_content(json::parse(c.answer)), c.expected) << c.what;
    }
}

TEST(StripMarkdownFence, Cases) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // The fence comes off only when the trimmed text opens with a fence line and ends with a
    // closing fence, so backticks in the middle stay. Trimming includes the Unicode blanks U+00A0
    // and U+3000.
    const Case cases[] = {
        {"  ```json\n{\"reply\":\"x\"}\n```  ", "{\"reply\":\"x\"}"},
        {"```\n inner ``` middle \n```\n", "inner ``` middle"},
        {"```json\n{\"reply\":\"x\"}", "```json\n{\"reply\":\"x\"}"},
        {"```json {\"reply\":\"x\"}```", "```json {\"reply\":\"x\"}```"},
        {"Here: ```json\nx\n```", "Here: ```json\nx\n```"},
        {"\u00A0plain\u3000", "plain"},
    };
    for (const Case& c : cases) EXPECT_EQ(strip_markdown_fence(c.text), c.expected) << c.text;
}

TEST(SanitizePlainReply, Cases) {
    struct Case {
        std::string text;
        std::string expected;
    };
    // Fence marks left after the outer pair is gone are cut out in place, hence the two blanks in
    // "Hello  there". Text that then runs from brace to brace gives an empty string; without the
    // closing brace it counts as prose.
    const Case cases[] = {
        {"  Hello there!  ", "Hello there!"},
        {"```\nHello ```json there```\n```", "Hello  there"},
        {"{\"reply\": rejected}", ""},
        {"```json\n{\"emotion\":\"happy\"}\n```", ""},
        {"{ not closed", "{ not closed"},
        {std::string(1200, 'a'), std::string(1200, 'a')},
        {std::string(1201, 'a'), std::string(1200, 'a')},
    };
    for (const Case& c : cases) EXPECT_EQ(sanitize_plain_reply(c.text), c.expected) << c.text;

    // The cut counts characters: 700 two-byte letters are 1400 bytes and stay whole.
    std::string wide;
    for (int i = 0; i < 700; ++i) wide += "\u00E9";
    EXPECT_EQ(sanitize_plain_reply(wide), wide);
    // These 1400 letters are cut to 1200, which at two bytes each makes 2400 bytes.
    std::string wider = wide + wide;
    EXPECT_EQ(sanitize_plain_reply(wider).size(), 2400u);
}

}  // namespace
}  // namespace kivoro
