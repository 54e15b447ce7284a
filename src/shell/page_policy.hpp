#pragma once

// The Content-Security-Policy of the app's own pages, and its place in an HTML page.

#include <string>
#include <string_view>

namespace kivoro::shell {

// What the page may reach besides its own origin: the cloud service of the build (its origin;
// empty for none), and, in test builds, loopback http services.
struct PagePolicyInputs {
    std::string_view cloud_base_url;
    bool loopback_services = false;
};

// Scripts, styles and fonts from the page's own origin; pictures from itself, data:, blob: and
// https:; connections to itself, https: and the cloud. Nothing else.
std::string content_security_policy(const PagePolicyInputs& inputs);

// `html` with the policy as a <meta http-equiv> right after its <head>; an HTML text without a
// head gets one in front, so no page of the scheme goes out without the policy.
std::string with_policy(std::string_view html, std::string_view policy);

}  // namespace kivoro::shell
