/*
 * Checks how AiConfig is filled from environment variables, build keys and defaults. Most tests go
 * through build(), which runs from_env() on a map instead of the real environment, and compare the
 * whole config with the defaults plus the one expected change, so a value that lands in a second
 * field also fails. FakeEnv logs each name asked for, which lets one test prove that the lookup
 * stops early. The last test uses the real process environment, with ScopedEnv clearing the names
 * first and restoring them afterwards.
 */
#include "ai/config/ai_config.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kivoro {
namespace {

using Env = std::map<std::string, std::string>;

// A fake environment that remembers which names were read.
struct FakeEnv {
    Env values;
    // Names in the order asked, including those that had no value.
    std::vector<std::string> reads;

    EnvLookup lookup() {
        // The lambda keeps a pointer to this object, so the FakeEnv must outlive every use of the
        // lookup.
        return [this](const char* name) -> std::optional<std::string> {
            reads.emplace_back(name);
            auto it = values.find(name);
            if (it == values.end()) return std::nullopt;
            return it->second;
        };
    }
};

constexpr const char* kBuildKey = "sk-build";
constexpr const char* kBuildGoogleKey = "AIza-build";

// The baseline that the expected configs start from. Both voices are absent because they have no
// default, while the two keys come from the build arguments that build() passes unless told
// otherwise.
AiConfig defaults_with_build_keys() {
    return AiConfig{kBuildKey,    "gpt-4.1-mini",  "gpt-image-1", "google",   "gpt-4o-mini-tts",
                    std::nullopt, kBuildGoogleKey, std::nullopt,  "whisper-1"};
}

AiConfig build(const Env& env, const char* build_key = kBuildKey,
               const char* build_google_key = kBuildGoogleKey) {
    // The fake lives until from_env() has returned, which is as long as the lookup is needed here.
    FakeEnv fake{env, {}};
    return AiConfig::from_env(fake.lookup(), build_key, build_google_key);
}

TEST(AiConfig, NothingSetGivesDefaultsAndBuildKeys) {
    EXPECT_EQ(build({}), defaults_with_build_keys());

    // An empty build key has to become an absent key, not a present but empty string, so that code
    // testing for a key sees none.
    AiConfig no_build_keys = build({}, "", "");
    EXPECT_EQ(no_build_keys.api_key, std::nullopt);
    EXPECT_EQ(no_build_keys.google_tts_api_key, std::nullopt);

    // Build settings are trimmed like variables; blank counts as none.
    AiConfig blank_build_keys = build({}, " \t ", "\n");
    EXPECT_EQ(blank_build_keys.api_key, std::nullopt);
    EXPECT_EQ(blank_build_keys.google_tts_api_key, std::nullopt);
    // Only the ends are trimmed: two spaces on each side of the first key disappear and the key
    // itself is unchanged.
    EXPECT_EQ(build({}, "  sk-x  ", " g ").api_key, "sk-x");
}

// Each variable name, set alone, lands in its own field and nowhere else.
TEST(AiConfig, EveryVariableFeedsItsField) {
    // Pairs a variable with the edit it should cause. Several names share one setter, since up to
    // three variables can feed the same field.
    struct Case {
        const char* variable;
        std::function<void(AiConfig&, const std::string&)> set;
    };
    const auto api_key = [](AiConfig& c, const std::string& v) { c.api_key = v; };
    const auto llm = [](AiConfig& c, const std::string& v) { c.llm_model = v; };
    const auto image = [](AiConfig& c, const std::string& v) { c.image_model = v; };
    const auto provider = [](AiConfig& c, const std::string& v) { c.tts_provider = v; };
    const auto tts_model = [](AiConfig& c, const std::string& v) { c.tts_model = v; };
    const auto tts_voice = [](AiConfig& c, const std::string& v) { c.tts_voice = v; };
    const auto google_key = [](AiConfig& c, const std::string& v) { c.google_tts_api_key = v; };
    const auto google_voice = [](AiConfig& c, const std::string& v) { c.google_tts_voice = v; };
    const auto stt = [](AiConfig& c, const std::string& v) { c.stt_model = v; };
    const std::vector<Case> cases = {
        {"OPENAI_API_KEY", api_key},
        {"PODDO_OPENAI_API_KEY", api_key},
        {"BEXO_OPENAI_API_KEY", api_key},
        {"PODDO_LLM_MODEL", llm},
        {"BEXO_LLM_MODEL", llm},
        {"PODDO_IMAGE_MODEL", image},
        {"BEXO_IMAGE_MODEL", image},
        {"PODDO_TTS_PROVIDER", provider},
        {"BEXO_TTS_PROVIDER", provider},
        {"PODDO_TTS_MODEL", tts_model},
        {"BEXO_TTS_MODEL", tts_model},
        {"PODDO_TTS_VOICE", tts_voice},
        {"BEXO_TTS_VOICE", tts_voice},
        {"GOOGLE_TTS_API_KEY", google_key},
        {"PODDO_GOOGLE_TTS_API_KEY", google_key},
        {"BEXO_GOOGLE_TTS_API_KEY", google_key},
        {"GOOGLE_TTS_VOICE", google_voice},
        {"PODDO_GOOGLE_TTS_VOICE", google_voice},
        {"BEXO_GOOGLE_TTS_VOICE", google_voice},
        {"PODDO_STT_MODEL", stt},
        {"BEXO_STT_MODEL", stt},
    };
    for (const Case& c : cases) {
        // Lowercase, so that the provider's lowercasing does not change it.
        std::string value = std::string("value-of-") + c.variable;
        for (char& ch : value) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        // Starting from the full defaults makes the comparison cover the untouched fields too. For
        // PODDO_LLM_MODEL, only llm_model changes, to "value-of-poddo_llm_model".
        AiConfig expected = defaults_with_build_keys();
        c.set(expected, value);
        EXPECT_EQ(build({{c.variable, value}}), expected) << c.variable;
    }
}

TEST(AiConfig, PrecedenceTrimmingAndLowercasing) {
    struct Case {
        const char* name;
        Env env;
        // Edits the defaults into the expected config; an empty body says that the variables must
        // change nothing.
        std::function<void(AiConfig&)> expect;
    };
    // A blank or invalid UTF-8 value is skipped and the next name gets its turn; with no name
    // left, the build key, the default or an absent value remains. The provider alone is
    // lowercased, and by Unicode rules: the dotted capital I, U+0130, becomes two code points, a
    // plain i and U+0307, so a byte-wise tolower would fail that case. Trimming also knows Unicode
    // spaces, such as U+00A0 before a key and U+3000 after it.
    const std::vector<Case> cases = {
        {"blank first model, spaced second",
         {{"PODDO_LLM_MODEL", "   "}, {"BEXO_LLM_MODEL", "  gpt-x  "}},
         [](AiConfig& c) { c.llm_model = "gpt-x"; }},
        {"first of two models wins",
         {{"PODDO_IMAGE_MODEL", "img-a"}, {"BEXO_IMAGE_MODEL", "img-b"}},
         [](AiConfig& c) { c.image_model = "img-a"; }},
        {"provider Google in mixed case with spaces",
         {{"PODDO_TTS_PROVIDER", " \tGoOgLE \n"}},
         [](AiConfig& c) { c.tts_provider = "google"; }},
        {"other provider stored lowercased",
         {{"PODDO_TTS_PROVIDER", "OpenAI"}},
         [](AiConfig& c) { c.tts_provider = "openai"; }},
        {"provider uses the full lowercase mapping",
         {{"BEXO_TTS_PROVIDER", "\xC3\x84ZURE-\xC4\xB0"}},                 // "ÄZURE-İ"
         [](AiConfig& c) { c.tts_provider = "\xC3\xA4zure-i\xCC\x87"; }},  // "äzure-i̇"
        {"blank key variables fall through to the last",
         {{"OPENAI_API_KEY", " \t"},
          {"PODDO_OPENAI_API_KEY", ""},
          {"BEXO_OPENAI_API_KEY", " sk-b "}},
         [](AiConfig& c) { c.api_key = "sk-b"; }},
        {"all key variables blank give the build key",
         {{"OPENAI_API_KEY", "\n"}, {"PODDO_OPENAI_API_KEY", "  "}, {"BEXO_OPENAI_API_KEY", "\t"}},
         [](AiConfig&) {}},
        {"Unicode white space is trimmed from keys",
         {{"OPENAI_API_KEY", "\xC2\xA0sk-nbsp\xE3\x80\x80"}},  // U+00A0 ... U+3000
         [](AiConfig& c) { c.api_key = "sk-nbsp"; }},
        {"inner spaces stay",
         {{"PODDO_TTS_VOICE", "  warm voice  "}},
         [](AiConfig& c) { c.tts_voice = "warm voice"; }},
        {"invalid UTF-8 counts as unset",
         {{"OPENAI_API_KEY", "sk-\xFF\xFE"}, {"PODDO_OPENAI_API_KEY", "sk-good"}},
         [](AiConfig& c) { c.api_key = "sk-good"; }},
        {"invalid UTF-8 voice leaves it absent", {{"GOOGLE_TTS_VOICE", "\xC3"}}, [](AiConfig&) {}},
        {"invalid UTF-8 provider falls back to the default",
         {{"PODDO_TTS_PROVIDER", "\xE2\x82"}},
         [](AiConfig&) {}},
        {"Google key from the second name",
         {{"PODDO_GOOGLE_TTS_API_KEY", " AIza-env "}},
         [](AiConfig& c) { c.google_tts_api_key = "AIza-env"; }},
        {"blank Google voices stay absent",
         {{"GOOGLE_TTS_VOICE", " "},
          {"PODDO_GOOGLE_TTS_VOICE", ""},
          {"BEXO_GOOGLE_TTS_VOICE", "\t"}},
         [](AiConfig&) {}},
    };
    for (const Case& c : cases) {
        AiConfig expected = defaults_with_build_keys();
        c.expect(expected);
        EXPECT_EQ(build(c.env), expected) << c.name;
    }
}

TEST(AiConfig, LaterVariablesAreNotReadOnceOneGivesAValue) {
    // Both names hold a value, so the count of reads, and not just the result, shows whether the
    // second was consulted.
    FakeEnv fake{{{"PODDO_LLM_MODEL", "first"}, {"BEXO_LLM_MODEL", "second"}}, {}};
    AiConfig config = AiConfig::from_env(fake.lookup(), "", "");
    EXPECT_EQ(config.llm_model, "first");
    EXPECT_EQ(std::count(fake.reads.begin(), fake.reads.end(), "BEXO_LLM_MODEL"), 0);
    // Exactly one read also rules out a separate presence check before the value is fetched.
    EXPECT_EQ(std::count(fake.reads.begin(), fake.reads.end(), "PODDO_LLM_MODEL"), 1);
}

TEST(AiConfig, NonEmptyTrimsOrDrops) {
    // Absent, empty and all-blank input give the same absent result. The EM SPACE takes three
    // bytes in UTF-8, so these cases fail if trimming looks only at ASCII characters; the space
    // inside " a b " stays.
    const std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> cases = {
        {std::nullopt, std::nullopt},
        {"", std::nullopt},
        {" \t\r\n", std::nullopt},
        {"\xE2\x80\x83", std::nullopt},  // U+2003 EM SPACE alone
        {" a b ", "a b"},
        {"\xE2\x80\x83x\xE2\x80\x83", "x"},
        {"x", "x"},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(non_empty(input), expected) << input.value_or("<absent>");
    }
}

// Sets or removes variables for one test and puts the old values back.
class ScopedEnv {
  public:
    // Every variable that a test sets must be listed here, or its value stays in the process for
    // the tests that run after it.
    explicit ScopedEnv(std::vector<std::string> names) : names_(std::move(names)) {
        for (const std::string& name : names_) {
            const char* value = std::getenv(name.c_str());
            // The text is copied before unsetenv(), since the pointer from getenv() may not
            // outlive that call. An unset variable is saved as nullopt, which keeps it apart from
            // one set to an empty string.
            saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name.c_str());
        }
    }
    ~ScopedEnv() {
        for (std::size_t i = 0; i < names_.size(); ++i) {
            // A variable that was unset before is removed again instead of being set to an empty
            // string.
            if (saved_[i]) {
                setenv(names_[i].c_str(), saved_[i]->c_str(), 1);
            } else {
                unsetenv(names_[i].c_str());
            }
        }
    }

  private:
    std::vector<std::string> names_;
    // Runs parallel to names_: entry i is the old value of name i.
    std::vector<std::optional<std::string>> saved_;
};

TEST(AiConfig, ReadsTheProcessEnvironment) {
    // Declared before the first setenv(), so that the values saved are those from outside the
    // test. The destructor restores them even when an assertion fails.
    ScopedEnv guard({"PODDO_STT_MODEL", "BEXO_STT_MODEL", "PODDO_TTS_PROVIDER", "BEXO_TTS_PROVIDER",
                     "PODDO_TTS_VOICE", "BEXO_TTS_VOICE"});
    setenv("PODDO_STT_MODEL", "   ", 1);
    setenv("BEXO_STT_MODEL", " whisper-large ", 1);
    setenv("PODDO_TTS_PROVIDER", "OpenAI", 1);

    AiConfig config = AiConfig::from_env();
    // The first name is blank, so the second supplies the value, trimmed.
    EXPECT_EQ(config.stt_model, "whisper-large");
    EXPECT_EQ(config.tts_provider, "openai");
    // Holds only because the guard cleared both voice names; a voice exported in the shell running
    // the tests would otherwise show up here.
    EXPECT_EQ(config.tts_voice, std::nullopt);

    unsetenv("BEXO_STT_MODEL");
    // The first name is still set to blanks, so with the second one gone the default is used.
    EXPECT_EQ(AiConfig::from_env().stt_model, "whisper-1");
}

}  // namespace
}  // namespace kivoro
