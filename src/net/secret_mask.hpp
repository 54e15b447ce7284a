#pragma once

// Masking of service keys in texts that come from outside (error bodies a service sends back)
// before they reach a log line or an error text.

#include <span>
#include <string>
#include <string_view>

namespace kivoro {

inline constexpr std::string_view kMaskedSecret = "***";

// The text with every given secret (empty ones are skipped) replaced by "***": as written, with
// any of its characters JSON-escaped ("\u002d", "\/") or percent-encoded ("%2D", "%2d"), and,
// for a secret of at least 8 characters, in standard or URL-safe Base64 wherever it sits in the
// encoded text ("Basic dXNlcj***"). Then the token after "Bearer " (any case) when it is at least
// 16 token characters or a key-like token, and every "sk-"/"sk_" key-like token ("Bearer ***",
// "sk-***"); a word after "Bearer" stays ("the bearer of bad news").
std::string mask_secrets(std::string_view text, std::span<const std::string> secrets = {});

}  // namespace kivoro
