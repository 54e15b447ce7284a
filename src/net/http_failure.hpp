#pragma once

// The failure texts every service client shares, so that all of them read the same way:
//   a status outside 200..299   "status=401 Unauthorized body={body as text}"
//   a body that cannot be read  "<failed to read body>" in place of the body
//   a reply that is not JSON    "error decoding response body: {reader's message}"
// A body in them never shows a key: see mask_secrets.
// Callers put their own words around them ("google_tts " + http_status_failure(r), or
// "duckduckgo status " + http_status_text(r.status)).

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "net/http_client.hpp"
#include "records/result.hpp"

namespace kivoro {

inline constexpr std::string_view kUnreadableBody = "<failed to read body>";

// The body as text (invalid UTF-8 replaced by U+FFFD) with any key in it masked
// (mask_secrets with the request's keys), or `unreadable` when it could not be read.
std::string http_body_text(const HttpResponse& response,
                           std::string_view unreadable = kUnreadableBody);

// "status={code and reason phrase} body={http_body_text}".
std::string http_status_failure(const HttpResponse& response);

// "error decoding response body: {detail}".
std::string http_decode_failure(std::string_view detail);

// The body as one JSON value with only white space around it, or http_decode_failure.
Result<nlohmann::json, std::string> http_json_body(const HttpResponse& response);

}  // namespace kivoro
