/*
 * Fills an AiConfig from environment variables, driven by a table with one row per field. from_env
 * walks the rows: first_set tries the row's variables in order, the row's fallback steps in when
 * none gives a value, and the result is written through the row's member pointer.
 * ai_config_variables reads the same table, so its list of names cannot drift from what is looked
 * up.
 */
#include "ai/config/ai_config.hpp"

#include <array>
#include <cstdlib>
#include <variant>

#include "records/text.hpp"

#ifndef KIVORO_DEFAULT_API_KEY
// A build can define this macro itself. It must expand to a string, since from_env passes it on as
// a string_view.
#define KIVORO_DEFAULT_API_KEY ""
#endif
#ifndef KIVORO_DEFAULT_GOOGLE_TTS_API_KEY
#define KIVORO_DEFAULT_GOOGLE_TTS_API_KEY ""
#endif

namespace kivoro {

namespace {

// What a field takes when none of its variables gives a value.
enum class Fallback { text, build_api_key, build_google_key, absent };

using TextField = std::string AiConfig::*;
using OptionalField = std::optional<std::string> AiConfig::*;

struct FieldRule {
    // The pointer's type also decides what a missing value becomes: a TextField gets an empty
    // string, an OptionalField stays without a value.
    std::variant<TextField, OptionalField> field;
    std::array<const char*, 3> variables;  // first choice first; unused slots are null
    Fallback fallback;
    // Must not be null when the fallback is Fallback::text, because a std::string is built from
    // it; not read otherwise.
    const char* default_text;
    bool lowercase;
};

// The array size must match the number of rows. A size too large would add a zeroed row, with a
// null member pointer and Fallback::text with a null default_text.
const std::array<FieldRule, 9> kFieldRules{{
    {&AiConfig::api_key,
     {"OPENAI_API_KEY", "PODDO_OPENAI_API_KEY", "BEXO_OPENAI_API_KEY"},
     Fallback::build_api_key,
     nullptr,
     false},
    {&AiConfig::llm_model,
     {"PODDO_LLM_MODEL", "BEXO_LLM_MODEL", nullptr},
     Fallback::text,
     "gpt-4.1-mini",
     false},
    {&AiConfig::image_model,
     {"PODDO_IMAGE_MODEL", "BEXO_IMAGE_MODEL", nullptr},
     Fallback::text,
     "gpt-image-1",
     false},
    {&AiConfig::tts_provider,
     {"PODDO_TTS_PROVIDER", "BEXO_TTS_PROVIDER", nullptr},
     Fallback::text,
     "google",
     true},
    {&AiConfig::tts_model,
     {"PODDO_TTS_MODEL", "BEXO_TTS_MODEL", nullptr},
     Fallback::text,
     "gpt-4o-mini-tts",
     false},
    {&AiConfig::tts_voice,
     {"PODDO_TTS_VOICE", "BEXO_TTS_VOICE", nullptr},
     Fallback::absent,
     nullptr,
     false},
    {&AiConfig::google_tts_api_key,
     {"GOOGLE_TTS_API_KEY", "PODDO_GOOGLE_TTS_API_KEY", "BEXO_GOOGLE_TTS_API_KEY"},
     Fallback::build_google_key,
     nullptr,
     false},
    {&AiConfig::google_tts_voice,
     {"GOOGLE_TTS_VOICE", "PODDO_GOOGLE_TTS_VOICE", "BEXO_GOOGLE_TTS_VOICE"},
     Fallback::absent,
     nullptr,
     false},
    {&AiConfig::stt_model,
     {"PODDO_STT_MODEL", "BEXO_STT_MODEL", nullptr},
     Fallback::text,
     "whisper-1",
     false},
}};

// The first variable of the list that holds a usable value; later ones are not read.
std::optional<std::string> first_set(const EnvLookup& lookup,
                                     const std::array<const char*, 3>& variables) {
    for (const char* name : variables) {
        if (name == nullptr) break;
        std::optional<std::string> raw = lookup(name);
        // Invalid UTF-8 is skipped like an unset variable, before any trimming. With "  " in the
        // first variable and " k1 " in the second, the result is "k1".
        if (!raw || !is_valid_utf8(*raw)) continue;
        if (std::optional<std::string> value = non_empty(std::move(raw))) return value;
    }
    return std::nullopt;
}

std::optional<std::string> process_env(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

}  // namespace

// Returns the trimmed text, not the original; text of nothing but whitespace becomes no value.
std::optional<std::string> non_empty(std::optional<std::string> value) {
    if (!value) return std::nullopt;
    std::string trimmed = trim_unicode(*value);
    if (trimmed.empty()) return std::nullopt;
    return trimmed;
}

AiConfig AiConfig::from_env() {
    return from_env(process_env, KIVORO_DEFAULT_API_KEY, KIVORO_DEFAULT_GOOGLE_TTS_API_KEY);
}

AiConfig AiConfig::from_env(const EnvLookup& lookup, std::string_view default_api_key,
                            std::string_view default_google_tts_api_key) {
    AiConfig config;
    for (const FieldRule& rule : kFieldRules) {
        std::optional<std::string> value = first_set(lookup, rule.variables);
        if (!value) {
            switch (rule.fallback) {
                case Fallback::text:
                    value = std::string(rule.default_text);
                    break;
                case Fallback::build_api_key:
                    // A built-in key goes through the same trimming as a variable, so a blank one
                    // leaves the field without a value.
                    value = non_empty(std::string(default_api_key));
                    break;
                case Fallback::build_google_key:
                    value = non_empty(std::string(default_google_tts_api_key));
                    break;
                case Fallback::absent:
                    break;
            }
        }
        // Runs after the fallback, so defaults are lowercased as well: " Google " from a variable
        // ends up as "google".
        if (value && rule.lowercase) value = lowercase_full(*value);

        if (const TextField* text = std::get_if<TextField>(&rule.field)) {
            config.*(*text) = value.value_or(std::string());
        } else {
            config.*std::get<OptionalField>(rule.field) = std::move(value);
        }
    }
    return config;
}

// The views point at string literals, so they stay valid for the whole run. Names come in table
// order, each field's first choice first.
std::vector<std::string_view> ai_config_variables() {
    std::vector<std::string_view> names;
    for (const FieldRule& rule : kFieldRules) {
        for (const char* name : rule.variables) {
            if (name != nullptr) names.emplace_back(name);
        }
    }
    return names;
}

// Copies only the keys that are present, so the list may be empty.
std::vector<std::string> configured_keys(const AiConfig& config) {
    std::vector<std::string> keys;
    if (config.api_key) keys.push_back(*config.api_key);
    if (config.google_tts_api_key) keys.push_back(*config.google_tts_api_key);
    return keys;
}

}  // namespace kivoro
