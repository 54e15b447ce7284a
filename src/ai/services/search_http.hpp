#pragma once

// What the three public searches share: the user agent and the status rule.

#include <string>
#include <string_view>

#include "net/http_client.hpp"
#include "records/result.hpp"

namespace kivoro {

// The product's web site, named in the searches' user agent.
inline constexpr std::string_view kProductWebsite = "https://kivoro.app";

// "Kivoro/1.0 (+https://kivoro.app)".
std::string search_user_agent();

// Sends the GET; a status outside 200..299 fails with "{service} status {code and phrase}",
// a request that cannot be sent with the client's text.
Result<HttpResponse, std::string> send_search_request(const HttpRequest& request,
                                                      std::string_view service);

}  // namespace kivoro
