#pragma once

// Keys, model names and speech settings of the cloud services, read from the environment once.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kivoro {

// Reads one environment variable; nullopt when it is not set.
using EnvLookup = std::function<std::optional<std::string>(const char* name)>;

struct AiConfig {
    std::optional<std::string> api_key;
    std::string llm_model;
    std::string image_model;
    std::string tts_provider;
    std::string tts_model;
    std::optional<std::string> tts_voice;
    std::optional<std::string> google_tts_api_key;
    std::optional<std::string> google_tts_voice;
    std::string stt_model;

    bool operator==(const AiConfig&) const = default;

    // The process environment and the keys compiled into the build.
    static AiConfig from_env();
    // Same rules over any lookup and any build keys.
    static AiConfig from_env(const EnvLookup& lookup, std::string_view default_api_key,
                             std::string_view default_google_tts_api_key);
};

// Every environment variable from_env reads, each field's first choice first.
std::vector<std::string_view> ai_config_variables();

// The configured service keys, for masking in texts a service sends back.
std::vector<std::string> configured_keys(const AiConfig& config);

// The value trimmed of Unicode white space; nullopt when absent or nothing is left.
std::optional<std::string> non_empty(std::optional<std::string> value);

}  // namespace kivoro
