/*
 * Asks the AI service for one picture and returns an address for it. The key and the trimmed
 * prompt are checked before a request is built; transport, status and JSON failures then each end
 * the call, so the reply is searched only after a good status. An address given by the service is
 * preferred to inline image data.
 */
#include "ai/services/image_generation.hpp"

#include <nlohmann/json.hpp>

#include "net/http_client.hpp"
#include "net/http_failure.hpp"
#include "net/http_status.hpp"
#include "net/service_hosts.hpp"
#include "records/json_values.hpp"
#include "records/text.hpp"

namespace kivoro {

namespace {

constexpr std::string_view kNoImage = "image generation succeeded but no image URL returned";

}  // namespace

Result<std::string, std::string> generate_image_url(const AiConfig& config,
                                                    std::string_view prompt) {
    if (!config.api_key) return fail("OPENAI_API_KEY is not set");
    const std::string trimmed = trim_unicode(prompt);
    if (trimmed.empty()) return fail("image prompt cannot be empty");

    const nlohmann::ordered_json body = {
        {"model", config.image_model}, {"prompt", trimmed}, {"size", "1024x1024"}};
    HttpRequest request;
    request.method = HttpMethod::Post;
    request.url = service_url(service_hosts().openai, "/images/generations");
    request.bearer = *config.api_key;
    // A failure text can quote the body of the reply, so the request carries the configured keys
    // for masking, not just the one it sends.
    request.secrets = configured_keys(config);
    // Prompt bytes that are not valid UTF-8 become replacement characters; the default handler
    // would throw here.
    request.json_body = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    Result<HttpResponse, std::string> response = http_send(request);
    if (!response.ok()) return fail(std::move(response).error());
    if (!http_status_ok(response->status)) return fail(http_status_failure(response.value()));
    Result<nlohmann::json, std::string> reply = http_json_body(response.value());
    if (!reply.ok()) return fail(std::move(reply).error());

    const nlohmann::json* data = json_member(*reply, "data");
    // The empty check has to come before front(), which is undefined on an empty array.
    if (data == nullptr || !data->is_array() || data->empty()) return fail(std::string(kNoImage));
    const nlohmann::json& first = data->front();
    // A blank "url" counts as missing, so the inline data below still gets its turn.
    if (std::optional<std::string> url = json_trimmed_string(first, "url"); url && !url->empty()) {
        return std::move(*url);
    }
    if (std::optional<std::string> b64 = json_trimmed_string(first, "b64_json");
        b64 && !b64->empty()) {
        return "data:image/png;base64," + *b64;
    }
    return fail(std::string(kNoImage));
}

}  // namespace kivoro
