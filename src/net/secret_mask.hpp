#pragma once

// Masking of service keys in texts that come from outside (error bodies a service sends back)
// before they reach a log line or an error text.

#include <span>
#include <string>
#include <string_view>

namespace kivoro {

inline constexpr std::string_view kMaskedSecret = "***";

// The text with every given secret (taken literally; empty ones are skipped), the token after
// "Bearer " (any case) and every "sk-"/"sk_" key-like token replaced by "***"
// ("Bearer ***", "sk-***").
std::string mask_secrets(std::string_view text, std::span<const std::string> secrets = {});

}  // namespace kivoro
