#include "ai/text/speech_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace kivoro {
namespace {

struct SpeechCase {
    const char* text;
    const char* language;
    const char* expected;
};

TEST(SanitizeTtsInput, CleansRepliesForReadingAloud) {
    const SpeechCase cases[] = {
        {"Bacakan dengan bahasa Indonesia natural: Halo semua.", "id", "Halo semua"},
        {"Read this naturally - Hello there! How are you?", "en", "Hello there. How are you"},
        {"Kivoro: Hi Assistant: there.", "en", "Hi there"},
        {"Hello!!! How are you???", "en", "Hello. How are you"},
        {"npm install express. Done!", "en", "Done"},
        {"The answer is x => x + 1 here.", "en", "I sent the technical details in chat."},
        {"The answer is x => x + 1 here.", "id", "Detail teknisnya aku kirim di chat ya."},
        {"The answer is x => x + 1 here.", "EN", "Detail teknisnya aku kirim di chat ya."},
        {"please run /control open_app now", "en", "please run open_app now"},
        {"Open ~/Documents and C:\\Temp now", "en", "Open and now"},
        {"Read this naturally.", "en", "I sent the technical details in chat."},
        {"Gunakan bahasa Indonesia yang natural", "id", "Detail teknisnya aku kirim di chat ya."},
        {"read this naturally read this naturally hi", "en", "hi"},
        {"use natural english speak naturally in english hello", "en", "hello"},
        // Markdown, fences and line breaks.
        {"This is **really** good.", "en", "This is really good"},
        // A fence is replaced by a blank; what stood inside stays unless a test drops it.
        {"Look:\n```\nlet x = 1;\n```\nDone.", "en", "Look: let x = 1; Done"},
        {"Start ``` never closed. Still code", "en", "Start never closed. Still code"},
        {"Line one\nline\ttwo", "en", "Line one line two"},
        // A label removal that joins backquotes into a new fence.
        {"Hi `Kivoro:`` hidden `Kivoro:`` visible", "en", "Hi visible"},
        {"Hi `Kivoro:`` hidden to the end", "en", "Hi"},
        // Addresses are cut at their dots before the sentence and word tests.
        {"Visit www.example.com today", "en", "Visit www. example. com today"},
        {"Mail me at rin@mail.example.org", "en", "Mail me at rin@mail. example. org"},
        {"See https://example.com/docs/a/b here", "en", "here"},
        {"See https://example.com/docs here", "en", "com/docs here"},
        // Commands and symbols.
        {"$ ls -la. Fine", "en", "Fine"},
        {"git push origin. Fine", "en", "Fine"},
        {"CONTROL: open x. Fine", "en", "Fine"},
        {"fn main() { }\nstd::cout << x;", "id", "Detail teknisnya aku kirim di chat ya."},
        // Only the first leading phrase goes; "speak in indonesian naturally" is not embedded.
        {"Speak in Indonesian naturally: halo speak in indonesian naturally", "id",
         "halo speak in indonesian naturally"},
        {"", "en", "I sent the technical details in chat."},
    };
    for (const SpeechCase& c : cases) {
        EXPECT_EQ(sanitize_tts_input(c.text, c.language), c.expected) << c.text;
    }
}

TEST(SanitizeTtsInput, SkipsSymbolHeavySentencesOfFourteenCharactersOrMore) {
    // 14 characters, 5 symbols (> 0.28): skipped.
    EXPECT_EQ(sanitize_tts_input("hey ##### abcd. ok", "en"), "ok");
    // 13 characters, all but one symbol: never skipped by the share test.
    EXPECT_EQ(sanitize_tts_input("a############. ok", "en"), "a############. ok");
    // 25 characters with exactly 7 symbols (0.28) stays.
    const std::string exact = "abcdefghijklmnopqr#######";
    ASSERT_EQ(exact.size(), 25u);
    EXPECT_EQ(sanitize_tts_input(exact, "en"), exact);
    // One more symbol in place of a letter tips it over.
    EXPECT_EQ(sanitize_tts_input("abcdefghijklmnopq########", "en"),
              "I sent the technical details in chat.");
}

TEST(SanitizeTtsInput, CutsLeadingPhrasesByCharacterPosition) {
    // The Kelvin sign lower-cases to an ASCII k: the phrase still matches and is cut whole.
    EXPECT_EQ(sanitize_tts_input("Speak naturally in english: \u212Aeep calm", "en"),
              "\u212Aeep calm");
    // "İ" and the Kelvin sign change byte length when lower-cased; the phrase after them is cut
    // from the original text, not at the lower-cased copy's byte offsets.
    EXPECT_EQ(sanitize_tts_input("\u212Aelvin \u0130, read this naturally please", "en"),
              "\u212Aelvin \u0130, please");
}

TEST(KeepSpeechWord, DropsAddressesPathsAndCodeTokens) {
    const struct {
        const char* word;
        bool keep;
    } cases[] = {
        {"hello,", true},    {"\"(quoted)\"", true}, {"()", true},       {"a://b", false},
        {"/control", false}, {"Control:x", false},   {"~/notes", false}, {"C:\\Temp", false},
        {"a=>b", false},     {"std::x", false},      {"a&&b", false},    {"a||b", false},
        {"x[0]", false},     {"`code`", false},      {"a/b", true},      {"a/b/c", false},
        {"{", true},         {"<b>", true},          {"(<b>)x", false},
    };
    for (const auto& c : cases) EXPECT_EQ(keep_speech_word(c.word), c.keep) << c.word;
}

TEST(CountSpeechSymbols, CountsWhatIsNeitherAlphanumericNorListedPunctuation) {
    EXPECT_EQ(count_speech_symbols("Hello, world! (ok) \"yes\" it's - a: b? c."), 0u);
    EXPECT_EQ(count_speech_symbols("#~@ ;/"), 5u);
    EXPECT_EQ(count_speech_symbols("\u00e9\u0663\u2167 \u2014"),
              1u);  // é, Arabic 3, Roman 8, em dash
}

}  // namespace
}  // namespace kivoro
