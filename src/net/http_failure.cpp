/*
 * Turns a reply into the text or JSON value its caller needs, with uniform wording for failures.
 * Body text and a stored body_error are masked with the secrets that http_send left in the
 * response.
 */
#include "net/http_failure.hpp"

#include "net/http_status.hpp"
#include "net/secret_mask.hpp"
#include "records/json_reader.hpp"
#include "records/text.hpp"

namespace kivoro {

std::string http_body_text(const HttpResponse& response, std::string_view unreadable) {
    if (response.body_error) return std::string(unreadable);
    return mask_secrets(lossy_utf8(response.body), response.secrets);
}

std::string http_status_failure(const HttpResponse& response) {
    return "status=" + http_status_text(response.status) + " body=" + http_body_text(response);
}

std::string http_decode_failure(std::string_view detail) {
    return "error decoding response body: " + std::string(detail);
}

Result<nlohmann::json, std::string> http_json_body(const HttpResponse& response) {
    if (response.body_error) {
        return fail(http_decode_failure(mask_secrets(*response.body_error, response.secrets)));
    }
    // The strict reader gives the message; the tree comes from the same text.
    JsonReader reader{response.body};
    JsonStatus status = json_skip_value(reader);
    // Runs just after a good value, so the first error is kept; "{} x" fails here.
    if (status.ok()) status = json_expect_end(reader);
    if (!status.ok()) return fail(http_decode_failure(json_with_position(reader, status.error())));
    // The false argument turns exceptions off: a text this parser refuses comes back as a
    // discarded value, tested next.
    nlohmann::json value = nlohmann::json::parse(response.body, nullptr, false);
    if (value.is_discarded()) return fail(http_decode_failure("invalid JSON text"));
    return value;
}

}  // namespace kivoro
