#pragma once

// The one road to outside services: blocking HTTP requests on libcurl, a new handle per
// request, TLS checked against the system trust store, bounded connect and total time-outs,
// no redirects followed. No key ever appears in an error text: addresses in error texts are
// shown without their query, and the request's keys are masked.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records/result.hpp"

namespace kivoro {

struct HttpHeader {
    std::string name;
    std::string value;
};

// One part of a multipart/form-data body. A part with a `filename` is a file part.
struct MultipartPart {
    std::string name;
    std::string data;
    std::optional<std::string> filename;
    // Must be a valid MIME type (is_valid_mime_type); an invalid one fails the request unsent.
    std::optional<std::string> content_type;
};

enum class HttpMethod { Get, Post };

// Connect at most 10 s; the whole request at most 45 s.
inline constexpr std::chrono::milliseconds kDefaultConnectTimeout{10'000};
inline constexpr std::chrono::milliseconds kDefaultTotalTimeout{45'000};

// Replies are read up to this size unless the request sets a smaller bound; a larger one
// fails the request.
inline constexpr std::size_t kMaxResponseBodyBytes = 64u * 1024 * 1024;

struct HttpRequest {
    HttpMethod method = HttpMethod::Get;
    // Full address; `query` is appended form-encoded ("+" for a space), after "?" or "&".
    std::string url;
    std::vector<std::pair<std::string, std::string>> query;
    std::vector<HttpHeader> headers;
    // Sent as "Authorization: Bearer <token>"; never shown anywhere.
    std::optional<std::string> bearer;
    // Keys a reply might echo (the bearer token is one without being listed): masked in every
    // failure text made from this request or its reply.
    std::vector<std::string> secrets = {};
    // Sent as "User-Agent"; none is sent when absent.
    std::optional<std::string> user_agent;

    // At most one body kind is set, and only on a POST.
    std::optional<std::string> json_body;                        // application/json
    std::vector<std::pair<std::string, std::string>> form_body;  // x-www-form-urlencoded
    std::vector<MultipartPart> multipart_body;                   // multipart/form-data

    // Values of zero or below mean the defaults.
    std::chrono::milliseconds connect_timeout = kDefaultConnectTimeout;
    std::chrono::milliseconds total_timeout = kDefaultTotalTimeout;

    // The reply body is read up to this many bytes (at most kMaxResponseBodyBytes); the read
    // stops there and the request fails.
    std::size_t max_body_bytes = kMaxResponseBodyBytes;

    // When set, the request is given up within about 100 ms of the flag turning true (from any
    // thread), failing with "request cancelled for url (...)".
    const std::atomic<bool>* cancel = nullptr;
};

struct HttpResponse {
    long status = 0;
    std::string body;  // raw bytes
    std::vector<HttpHeader> headers;
    // Set when the status arrived but the body could not be read whole (only for a status
    // outside 200..299: for a success status an unreadable body fails the request instead).
    std::optional<std::string> body_error;
    // The request's bearer token and secrets, for masking texts made from this reply.
    std::vector<std::string> secrets = {};
};

// Sends the request and waits for the whole reply. Any status is a response; a request that
// cannot be sent or whose successful reply cannot be read gives the transport's description
// (addresses in it without their query).
Result<HttpResponse, std::string> http_send(const HttpRequest& request);

// Gives up every request in flight and every later one, as a set `cancel` flag does: the
// application is quitting, so no answer is waited for any more. There is no way back.
void cancel_all_requests();
bool all_requests_cancelled();

// True for "type/subtype" with optional "; name=value" parameters (RFC 9110 tokens, quoted
// parameter values allowed), e.g. "audio/webm;codecs=opus"; false for an empty text.
bool is_valid_mime_type(std::string_view text);

}  // namespace kivoro
