/*
 * Gives the searches one user agent and one send step that turns a non-success status into an
 * error, so a caller that gets a value can go straight to the body.
 */
#include "ai/services/search_http.hpp"

#include "net/http_status.hpp"

namespace kivoro {

std::string search_user_agent() {
    return "Kivoro/1.0 (+" + std::string(kProductWebsite) + ")";
}

Result<HttpResponse, std::string> send_search_request(const HttpRequest& request,
                                                      std::string_view service) {
    Result<HttpResponse, std::string> response = http_send(request);
    if (!response.ok()) return response;
    if (!http_status_ok(response->status)) {
        return fail(std::string(service) + " status " + http_status_text(response->status));
    }
    return response;
}

}  // namespace kivoro
