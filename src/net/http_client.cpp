/*
 * Performs one blocking HTTP exchange per call on libcurl and returns either the reply or an error
 * text. http_send wraps send, which checks the request, builds the URL, header list and body, and
 * runs the transfer; http_send then masks the request's secrets in the resulting error text. While
 * the transfer runs, on_header and on_body fill a Transfer on send's stack, which send reads
 * afterwards to tell a cancelled, oversized, broken or complete reply apart. Calls share just the
 * process-wide cancel flag and the one-time libcurl set-up.
 */
#include "net/http_client.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>

#include "net/secret_mask.hpp"
#include "net/url_text.hpp"
#include "records/text.hpp"

namespace kivoro {

namespace {

struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct MimeDeleter {
    void operator()(curl_mime* mime) const { curl_mime_free(mime); }
};
struct MultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;
using HeaderList = std::unique_ptr<curl_slist, SlistDeleter>;
using MimeForm = std::unique_ptr<curl_mime, MimeDeleter>;
using MultiHandle = std::unique_ptr<CURLM, MultiDeleter>;

// How often a cancellable transfer looks at its flag while it waits for the network.
constexpr int kCancelPollMs = 100;

// Set once the application quits.
std::atomic<bool> all_cancelled{false};

// libcurl's global set-up, once per process, before the first handle.
CURLcode global_init() {
    // The initializer of a local static runs once even if several threads arrive together. The
    // stored code is returned from then on, so a failed set-up fails later requests too and is not
    // tried again.
    static const CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT);
    return code;
}

// Takes an unsigned char because std::isalnum is undefined for negative values, which a plain char
// above 0x7F may have.
bool is_token_char(unsigned char c) {
    static constexpr std::string_view kSpecials = "!#$%&'*+-.^_`|~";
    return std::isalnum(c) != 0 || kSpecials.find(static_cast<char>(c)) != std::string_view::npos;
}

bool is_token(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return is_token_char(static_cast<unsigned char>(c));
    });
}

// A header value may hold neither a line break nor a NUL, or it could smuggle in a header.
bool is_safe_header_value(std::string_view value) {
    // The explicit length 3 keeps the NUL in the search set; built from the bare literal, the view
    // would end before it.
    return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

std::string full_url(const HttpRequest& request) {
    std::string url = request.url;
    // Without pairs the address stays as given, with no dangling "?".
    if (!request.query.empty()) {
        url += url.find('?') == std::string::npos ? '?' : '&';
        url += form_urlencode_pairs(request.query);
    }
    return url;
}

// Zero must not reach libcurl as a total time-out, where it means no limit at all.
long milliseconds_or(std::chrono::milliseconds value, std::chrono::milliseconds fallback) {
    return static_cast<long>((value.count() > 0 ? value : fallback).count());
}

// "64 MiB", "1 MiB", "512 KiB" or "300 bytes".
std::string size_text(std::size_t bytes) {
    constexpr std::size_t kKiB = 1024;
    constexpr std::size_t kMiB = kKiB * kKiB;
    // Units are used just for exact multiples, so the number shown is not rounded: 1572864 bytes
    // gives "1536 KiB", 1500 gives "1500 bytes". Zero fails both lower bounds and gives "0 bytes".
    if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
    if (bytes >= kKiB && bytes % kKiB == 0) return std::to_string(bytes / kKiB) + " KiB";
    return std::to_string(bytes) + " bytes";
}

// What libcurl collects while a transfer runs.
struct Transfer {
    std::string body;
    std::vector<HttpHeader> headers;
    bool headers_complete = false;  // the blank line after a final (non-1xx) status line
    bool interim = false;           // the current header block belongs to a 1xx reply
    std::size_t limit = kMaxResponseBodyBytes;
    bool too_large = false;  // the body passed the limit
};

// The size is tested before appending, so the body never grows past the limit, and a body of
// exactly that size is accepted. The too_large flag lets send tell this stop from other write
// errors.
size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    // Returning less than was given ends the transfer with CURLE_WRITE_ERROR.
    if (transfer->body.size() + n > transfer->limit) {
        transfer->too_large = true;
        return 0;
    }
    transfer->body.append(data, n);
    return n;
}

// libcurl calls this once per complete header line, the status line and the closing blank line
// included. With a 103 followed by a 200, the 103 block sets interim, so its blank line completes
// nothing; the 200 line then clears the headers gathered so far and the next blank line sets
// headers_complete.
size_t on_header(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    std::string_view line(data, size * count);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.starts_with("HTTP/")) {
        // A new reply (after a 1xx one): its headers replace what came before.
        transfer->headers.clear();
        transfer->headers_complete = false;
        // The first digit after the space decides: "HTTP/1.1 103 Early Hints" is interim, "HTTP/2
        // 200" is not.
        const std::size_t space = line.find(' ');
        transfer->interim =
            space != std::string_view::npos && space + 1 < line.size() && line[space + 1] == '1';
    } else if (line.empty()) {
        if (!transfer->interim) transfer->headers_complete = true;
    } else if (const std::size_t colon = line.find(':'); colon != std::string_view::npos) {
        // Leading blanks go, trailing ones stay, and "Name:" gives an empty value. A line without
        // a colon is dropped silently.
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) {
            value.remove_prefix(1);
        }
        transfer->headers.push_back({std::string(line.substr(0, colon)), std::string(value)});
    }
    // The full count is returned even for ignored lines, since any other number makes libcurl
    // abort the transfer.
    return size * count;
}

// error_buffer is null when the failure comes before a handle exists, and starts with a NUL when
// libcurl wrote no detail. The finished text is redacted as a whole because that detail is
// libcurl's own wording, not text built here.
std::string transport_description(std::string_view what, const std::string& url, CURLcode code,
                                  const char* error_buffer) {
    std::string text(what);
    text += " for url (";
    text += url_without_query(url);
    text += "): ";
    text += curl_easy_strerror(code);
    if (error_buffer != nullptr && error_buffer[0] != '\0') {
        text += ": ";
        text += error_buffer;
    }
    return redact_url_queries(text);
}

// For failures found before anything is sent, where there is no transfer error to describe.
std::string request_fault(const HttpRequest& request, std::string_view fault) {
    return redact_url_queries("invalid request for url (" + url_without_query(request.url) +
                              "): " + std::string(fault));
}

// Checks what libcurl would otherwise send as given; nullopt when the request is well formed.
std::optional<std::string> request_problem(const HttpRequest& request) {
    // A json_body that is set counts even when its string is empty, whereas an empty form or
    // multipart list counts as no body. A POST with none of the three is allowed; send gives it an
    // empty body.
    const int bodies = (request.json_body ? 1 : 0) + (request.form_body.empty() ? 0 : 1) +
                       (request.multipart_body.empty() ? 0 : 1);
    if (bodies > 1) return "more than one body kind";
    if (bodies == 1 && request.method != HttpMethod::Post) return "a body needs a POST";
    for (const HttpHeader& header : request.headers) {
        if (!is_token(header.name)) return "invalid header name `" + header.name + "`";
        if (!is_safe_header_value(header.value)) {
            // The message names the header but leaves out its value, which may be a key.
            return "invalid value of header `" + header.name + "`";
        }
    }
    if (request.bearer && !is_safe_header_value(*request.bearer)) {
        return "invalid authorization value";
    }
    if (request.user_agent && !is_safe_header_value(*request.user_agent)) {
        return "invalid user agent";
    }
    for (const MultipartPart& part : request.multipart_body) {
        if (part.content_type && !is_valid_mime_type(*part.content_type)) {
            return "invalid MIME type \"" + *part.content_type + "\" of part `" + part.name + "`";
        }
    }
    return std::nullopt;
}

bool has_header(const HttpRequest& request, std::string_view name) {
    return std::any_of(request.headers.begin(), request.headers.end(),
                       [&](const HttpHeader& h) { return equals_ascii_nocase(h.name, name); });
}

bool cancelled(const HttpRequest& request) {
    return all_cancelled.load() || (request.cancel != nullptr && request.cancel->load());
}

// Runs the transfer like curl_easy_perform, but gives it up once the request is cancelled.
CURLcode perform_cancellable(CURL* curl, const HttpRequest& request) {
    // curl_easy_perform would block until the transfer ends, so a private multi handle drives this
    // one easy handle in steps, with a look at the flags between them.
    MultiHandle multi(curl_multi_init());
    if (!multi || curl_multi_add_handle(multi.get(), curl) != CURLM_OK) return CURLE_OUT_OF_MEMORY;
    // This value survives just when the loop is left through cancellation; the other exits
    // overwrite it.
    CURLcode code = CURLE_ABORTED_BY_CALLBACK;
    for (;;) {
        if (cancelled(request)) break;
        int running = 0;
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
            code = CURLE_FAILED_INIT;
            break;
        }
        if (running == 0) {
            int left = 0;
            // curl_multi_perform returns CURLM_OK even if the transfer itself failed; that result
            // comes from the message queue.
            const CURLMsg* message = curl_multi_info_read(multi.get(), &left);
            code = message != nullptr && message->msg == CURLMSG_DONE ? message->data.result
                                                                      : CURLE_FAILED_INIT;
            break;
        }
        // Returns early on network activity and otherwise after kCancelPollMs, which bounds how
        // long a raised flag goes unseen during a wait.
        if (curl_multi_poll(multi.get(), nullptr, 0, kCancelPollMs, nullptr) != CURLM_OK) {
            code = CURLE_FAILED_INIT;
            break;
        }
    }
    // The easy handle must leave the multi handle before MultiHandle cleans that up on return;
    // send still owns it and reads the status from it.
    curl_multi_remove_handle(multi.get(), curl);
    return code;
}

// On failure curl_slist_append returns null and leaves the old list intact, still owned by `list`.
// On success the result heads the same nodes, so ownership is released first; a plain reset would
// free the nodes `next` points to.
bool append_header(HeaderList& list, const std::string& line) {
    curl_slist* next = curl_slist_append(list.get(), line.c_str());
    if (next == nullptr) return false;
    list.release();
    list.reset(next);
    return true;
}

}  // namespace

// One cursor i moves through the text, and take_token fails when it cannot advance. In
// "audio/webm;codecs=opus" it stops at 5 for the slash, 10 for the semicolon, 17 for the equals
// sign and 22 at the end. "a/b;" is refused because a name must follow the semicolon, and blanks
// around "=" are refused as well.
bool is_valid_mime_type(std::string_view text) {
    const auto skip_space = [&](std::size_t& i) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    };
    const auto take_token = [&](std::size_t& i) {
        const std::size_t start = i;
        while (i < text.size() && is_token_char(static_cast<unsigned char>(text[i]))) ++i;
        return i > start;
    };
    std::size_t i = 0;
    if (!take_token(i) || i >= text.size() || text[i] != '/') return false;
    ++i;
    if (!take_token(i)) return false;
    skip_space(i);
    while (i < text.size()) {
        if (text[i] != ';') return false;
        ++i;
        skip_space(i);
        if (!take_token(i) || i >= text.size() || text[i] != '=') return false;
        ++i;
        if (i < text.size() && text[i] == '"') {
            ++i;
            // Tells a loop ended by the closing quote from one that ran out of text.
            bool closed = false;
            while (i < text.size() && !closed) {
                const auto c = static_cast<unsigned char>(text[i]);
                if (c == '\\' && i + 1 < text.size()) {
                    i += 2;
                } else if (c == '"') {
                    closed = true;
                    ++i;
                } else if (c < 0x20 || c == 0x7F) {
                    return false;
                } else {
                    ++i;
                }
            }
            if (!closed) return false;
        } else if (!take_token(i)) {
            return false;
        }
        skip_space(i);
    }
    return true;
}

namespace {

// Works on a copy, since the request is const and the bearer token has to join the list.
std::vector<std::string> request_secrets(const HttpRequest& request) {
    std::vector<std::string> secrets = request.secrets;
    if (request.bearer) secrets.push_back(*request.bearer);
    return secrets;
}

// Error texts leave here with the request's secrets not yet masked, so call this through
// http_send, which does that.
Result<HttpResponse, std::string> send(const HttpRequest& request) {
    if (std::optional<std::string> problem = request_problem(request)) {
        return fail(request_fault(request, *problem));
    }
    const std::string url = full_url(request);
    if (const CURLcode code = global_init(); code != CURLE_OK) {
        return fail(transport_description("error building client", url, code, nullptr));
    }
    EasyHandle handle(curl_easy_init());
    if (!handle) return fail(request_fault(request, "cannot create a transfer handle"));
    CURL* curl = handle.get();

    char error_buffer[CURL_ERROR_SIZE] = {};
    Transfer transfer;
    // A caller can lower the bound but not raise it: 1 MiB stays 1 MiB, 128 MiB becomes 64 MiB,
    // and zero lets only an empty body through.
    transfer.limit = std::min(request.max_body_bytes, kMaxResponseBodyBytes);
    // libcurl keeps pointers to the header list, the form and the POST data instead of copying
    // them, so these three must stay alive until the transfer is over. Being declared after the
    // handle, they are also destroyed before it.
    HeaderList headers;
    MimeForm mime;
    std::string form_text;
    // Once false it stays false, and it is checked a single time before the transfer starts, so no
    // half-configured request goes out.
    bool ok = true;
    // curl_easy_setopt is variadic and `value` is passed on with the type it came with. Callers
    // must therefore give exactly what the option reads: 1L and not 1, or a curl_off_t for the
    // LARGE sizes.
    const auto set = [&](CURLoption option, auto value) {
        if (curl_easy_setopt(curl, option, value) != CURLE_OK) ok = false;
    };

    set(CURLOPT_ERRORBUFFER, error_buffer);
    set(CURLOPT_URL, url.c_str());
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_FOLLOWLOCATION, 0L);
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    set(CURLOPT_CONNECTTIMEOUT_MS,
        milliseconds_or(request.connect_timeout, kDefaultConnectTimeout));
    set(CURLOPT_TIMEOUT_MS, milliseconds_or(request.total_timeout, kDefaultTotalTimeout));
    set(CURLOPT_WRITEFUNCTION, &on_body);
    set(CURLOPT_WRITEDATA, static_cast<void*>(&transfer));
    set(CURLOPT_HEADERFUNCTION, &on_header);
    set(CURLOPT_HEADERDATA, static_cast<void*>(&transfer));
    if (request.user_agent) set(CURLOPT_USERAGENT, request.user_agent->c_str());

    // No "Expect: 100-continue" round trip before larger bodies.
    ok = ok && append_header(headers, "Expect:");
    if (request.bearer)
        ok = ok && append_header(headers, "Authorization: Bearer " + *request.bearer);

    if (request.method == HttpMethod::Get) {
        set(CURLOPT_HTTPGET, 1L);
    } else if (request.json_body) {
        // The caller's own Content-Type is appended further down, so adding the default as well
        // would send two. The explicit size set below keeps libcurl from measuring the body up to
        // its first NUL.
        if (!has_header(request, "Content-Type")) {
            ok = ok && append_header(headers, "Content-Type: application/json");
        }
        set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.json_body->size()));
        set(CURLOPT_POSTFIELDS, request.json_body->data());
    } else if (!request.form_body.empty()) {
        form_text = form_urlencode_pairs(request.form_body);
        if (!has_header(request, "Content-Type")) {
            ok = ok && append_header(headers, "Content-Type: application/x-www-form-urlencoded");
        }
        set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(form_text.size()));
        set(CURLOPT_POSTFIELDS, form_text.c_str());
    } else if (!request.multipart_body.empty()) {
        // No Content-Type is appended on this branch: libcurl writes it itself, with the boundary
        // it chose.
        mime.reset(curl_mime_init(curl));
        ok = ok && mime != nullptr;
        for (const MultipartPart& part : request.multipart_body) {
            // Stops at the first part that failed, and also keeps a null form from being used when
            // curl_mime_init failed.
            if (!ok) break;
            curl_mimepart* field = curl_mime_addpart(mime.get());
            ok =
                field != nullptr && curl_mime_name(field, part.name.c_str()) == CURLE_OK &&
                curl_mime_data(field, part.data.data(), part.data.size()) == CURLE_OK &&
                (!part.filename || curl_mime_filename(field, part.filename->c_str()) == CURLE_OK) &&
                (!part.content_type ||
                 curl_mime_type(field, part.content_type->c_str()) == CURLE_OK);
        }
        if (ok) set(CURLOPT_MIMEPOST, mime.get());
    } else {
        set(CURLOPT_POST, 1L);
        set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(0));
        set(CURLOPT_POSTFIELDS, "");
    }

    for (const HttpHeader& header : request.headers) {
        // "Name;" sends a header with an empty value; "Name:" would remove it.
        ok = ok && append_header(headers, header.value.empty() ? header.name + ";"
                                                               : header.name + ": " + header.value);
    }
    set(CURLOPT_HTTPHEADER, headers.get());
    if (!ok) return fail(request_fault(request, "the transfer could not be set up"));

    const CURLcode code = perform_cancellable(curl, request);
    // Stays 0 when no status line arrived, which the error handling below relies on.
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);

    // Cancellation and the size limit are tested before `code`, because both normally end the
    // transfer with an error code too and would otherwise get the generic transport text. A raised
    // flag wins even over a reply that arrived whole.
    if (cancelled(request)) {
        return fail("request cancelled for url (" + url_without_query(url) + ")");
    }
    if (transfer.too_large) {
        return fail("error reading response body: the reply is larger than " +
                    size_text(transfer.limit) + " (" + url_without_query(url) + ")");
    }
    if (code != CURLE_OK) {
        // A connection lost in the middle of the header block may already have a status, but
        // without complete headers there is no reply to hand on.
        if (status == 0 || !transfer.headers_complete) {
            return fail(transport_description("error sending request", url, code, error_buffer));
        }
        std::string description =
            transport_description("error reading response body", url, code, error_buffer);
        // A 503 cut off in its body still comes back with its headers and the bytes read so far; a
        // 200 cut off the same way is a failure.
        if (status >= 200 && status <= 299) return fail(std::move(description));
        HttpResponse response{status, std::move(transfer.body), std::move(transfer.headers),
                              std::move(description)};
        return response;
    }
    return HttpResponse{status, std::move(transfer.body), std::move(transfer.headers),
                        std::nullopt};
}

}  // namespace

Result<HttpResponse, std::string> http_send(const HttpRequest& request) {
    Result<HttpResponse, std::string> sent = send(request);
    std::vector<std::string> secrets = request_secrets(request);
    if (!sent.ok()) return fail(mask_secrets(sent.error(), secrets));
    // The list moves into the response so that later texts made from the body can be masked; the
    // body itself stays raw. After the move `secrets` is no longer usable, hence sent->secrets on
    // the next line.
    sent->secrets = std::move(secrets);
    if (sent->body_error) sent->body_error = mask_secrets(*sent->body_error, sent->secrets);
    return sent;
}

// Running transfers notice at their next look at the flag. A later request still goes through the
// checks and set-up, but perform_cancellable leaves its loop before the first curl_multi_perform,
// so nothing is sent.
void cancel_all_requests() {
    all_cancelled = true;
}

bool all_requests_cancelled() {
    return all_cancelled.load();
}

}  // namespace kivoro
