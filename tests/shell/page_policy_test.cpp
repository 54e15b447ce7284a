// The Content-Security-Policy of the app's pages and its place in them.

#include <gtest/gtest.h>

#include "shell/page_policy.hpp"

namespace kivoro::shell {
namespace {

// Cuts out the text between the name and the next ';' or the end of the policy. In "default-src
// 'none'; ..." the name starts at 0 and the ';' is at 18, so 18 - 0 - 11 - 1 = 6 characters are
// taken: 'none' with its quotes. A missing name gives "(none)", which matches none of the expected
// values.
std::string directive(const std::string& policy, const std::string& name) {
    const std::size_t at = policy.find(name + " ");
    if (at == std::string::npos) return "(none)";
    const std::size_t end = policy.find(';', at);
    return policy.substr(at + name.size() + 1,
                         end == std::string::npos ? std::string::npos : end - at - name.size() - 1);
}

TEST(PagePolicy, OwnOriginForCodeAndConnectionsOnlyToWhatThePageUses) {
    struct Case {
        PagePolicyInputs inputs;
        std::string connect;
    };
    // An http(s) address is cut down to scheme, host and port, so the path /api does not show up
    // in the policy. With the flag set, both loopback names are added with a wildcard port.
    const Case cases[] = {
        {{"", false}, "'self' https:"},
        {{"https://cloud.example.test/api", false}, "'self' https: https://cloud.example.test"},
        {{"http://cloud.example.test:8080/api", false},
         "'self' https: http://cloud.example.test:8080"},
        // Not an http(s) address: nothing is added.
        {{"javascript:alert(1)", false}, "'self' https:"},
        {{"file:///etc/passwd", false}, "'self' https:"},
        {{"", true}, "'self' https: http://127.0.0.1:* http://localhost:*"},
    };
    for (const Case& c : cases) {
        const std::string policy = content_security_policy(c.inputs);
        SCOPED_TRACE(policy);
        EXPECT_EQ(directive(policy, "connect-src"), c.connect);
        EXPECT_EQ(directive(policy, "default-src"), "'none'");
        EXPECT_EQ(directive(policy, "script-src"), "'self'");
        EXPECT_EQ(directive(policy, "style-src"), "'self'");
        EXPECT_EQ(directive(policy, "img-src"), "'self' data: blob: https:");
        EXPECT_EQ(directive(policy, "object-src"), "'none'");
        // The policy is placed inside content="...", where a double quote would end the attribute
        // early and cut the policy off.
        EXPECT_EQ(policy.find('"'), std::string::npos);
    }
}

TEST(PagePolicy, EveryPageCarriesItBeforeItsFirstScript) {
    const std::string meta = "<meta http-equiv=\"Content-Security-Policy\" content=\"x\">";
    EXPECT_EQ(with_policy("<html><head><script src=a></script></head></html>", "x"),
              "<html><head>" + meta + "<script src=a></script></head></html>");
    // Without a head element the tag goes in front of the whole text, so it still comes before the
    // content.
    EXPECT_EQ(with_policy("<p>no head</p>", "x"), meta + "<p>no head</p>");
}

}  // namespace
}  // namespace kivoro::shell
