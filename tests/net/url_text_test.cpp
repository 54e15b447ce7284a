/*
 * Checks the URL text helpers and the table of service base addresses, without sending any
 * request. The first tests compare encoded or shortened text with fixed strings. The host tests
 * share one table behind service_hosts(), which ScopedServiceHosts replaces for the length of a
 * block, so its objects have to end in reverse order of creation.
 */
#include "net/url_text.hpp"

#include <gtest/gtest.h>

#include "net/service_hosts.hpp"

namespace kivoro {
namespace {

TEST(UrlText, FormEncoding) {
    // A space becomes "+", so a literal "+" has to become %2B or the two could not be told apart
    // when decoded.
    EXPECT_EQ(form_urlencode("Red panda & Co."), "Red+panda+%26+Co.");
    EXPECT_EQ(form_urlencode("a*b-c_d.e~f"), "a*b-c_d.e%7Ef");
    EXPECT_EQ(form_urlencode("url|mime=1+1/2?"), "url%7Cmime%3D1%2B1%2F2%3F");
    // Encoding works on UTF-8 bytes: the four-byte emoji gives four escapes.
    EXPECT_EQ(form_urlencode("kucing \xF0\x9F\x90\xB1"), "kucing+%F0%9F%90%B1");
    EXPECT_EQ(form_urlencode_pairs({{"q", "a b"}, {"format", "json"}}), "q=a+b&format=json");
    EXPECT_EQ(form_urlencode_pairs({}), "");
}

TEST(UrlText, QueriesNeverReachTexts) {
    EXPECT_EQ(url_without_query("https://h.example/v1/text:synthesize?key=SECRET#f"),
              "https://h.example/v1/text:synthesize");
    EXPECT_EQ(url_without_query("http://h/p"), "http://h/p");
    // In running text a query ends at a space or a closing bracket, so the "):" after the first
    // address survives.
    EXPECT_EQ(redact_url_queries("failed (https://h/p?key=SECRET): see http://x/y?k=SECRET2 now"),
              "failed (https://h/p): see http://x/y now");
    EXPECT_EQ(redact_url_queries("no address here?key=1"), "no address here?key=1");
    EXPECT_EQ(redact_url_queries("end https://h/p?key=SECRET"), "end https://h/p");
}

TEST(ServiceHosts, AiBaseFromTheEnvironmentValue) {
    EXPECT_EQ(default_service_hosts(std::nullopt).openai, "https://api.openai.com/v1");
    // A blank value counts as unset.
    EXPECT_EQ(default_service_hosts("  ").openai, "https://api.openai.com/v1");
    EXPECT_EQ(default_service_hosts("http://127.0.0.1:8080/v1/").openai,
              "http://127.0.0.1:8080/v1");
    const ServiceHosts hosts = default_service_hosts(std::nullopt);
    for (const std::string& base : {hosts.google_tts, hosts.duckduckgo, hosts.wikimedia_commons,
                                    hosts.open_library, hosts.internet_archive}) {
        EXPECT_TRUE(base.starts_with("https://")) << base;
        EXPECT_FALSE(base.ends_with("/")) << base;
    }
}

TEST(ServiceHosts, TestsReplaceTheTable) {
    // This is a copy, because the table changes below.
    const std::string before = service_hosts().duckduckgo;
    {
        ScopedServiceHosts fake(all_service_hosts_at("http://127.0.0.1:1"));
        EXPECT_EQ(service_hosts().openai, "http://127.0.0.1:1");
        EXPECT_EQ(service_hosts().internet_archive, "http://127.0.0.1:1");
        {
            ScopedServiceHosts inner(all_service_hosts_at("http://127.0.0.1:2"));
            EXPECT_EQ(service_hosts().open_library, "http://127.0.0.1:2");
        }
        // Ending the inner scope brings back the outer fake, not the defaults.
        EXPECT_EQ(service_hosts().open_library, "http://127.0.0.1:1");
    }
    EXPECT_EQ(service_hosts().duckduckgo, before);
}

TEST(ServiceHosts, UrlJoinsWithOneSlash) {
    EXPECT_EQ(service_url("https://api.openai.com/v1", "/responses"),
              "https://api.openai.com/v1/responses");
    EXPECT_EQ(service_url("http://127.0.0.1:9/", "chat/completions"),
              "http://127.0.0.1:9/chat/completions");
    EXPECT_EQ(service_url("https://openlibrary.org", "/search.json"),
              "https://openlibrary.org/search.json");
}

}  // namespace
}  // namespace kivoro
