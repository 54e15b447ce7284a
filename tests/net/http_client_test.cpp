#include "net/http_client.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>

#include "net/fake_http_server.hpp"
#include "net/http_failure.hpp"
#include "net/http_status.hpp"

namespace kivoro {
namespace {

using test::FakeHttpServer;
using namespace std::chrono_literals;

// A server that records every request and answers with a fixed reply.
class EchoServer : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto answer = [this](const httplib::Request& request, httplib::Response& response) {
            server.record(request);
            response.set_header("X-Reply", "yes");
            response.set_content("{\"ok\":true}", "application/json");
        };
        server.http().Get("/.*", answer);
        server.http().Post("/.*", answer);
        server.start();
    }

    HttpRequest post(std::string path) {
        HttpRequest request;
        request.method = HttpMethod::Post;
        request.url = server.base_url() + path;
        return request;
    }

    test::SeenRequest only_request() {
        const auto seen = server.seen();
        EXPECT_EQ(seen.size(), 1u);
        return seen.empty() ? test::SeenRequest{} : seen.front();
    }

    FakeHttpServer server;
};

TEST_F(EchoServer, JsonBodyArrivesWithBearerUserAgentAndHeaders) {
    HttpRequest request = post("/v1/responses");
    request.json_body = R"({"input":"h\u00e9llo","model":"m"})";
    request.bearer = "sk-test";
    request.user_agent = "Kivoro/1.0 (+https://kivoro.app)";
    request.headers.push_back({"X-Extra", "1"});

    auto response = http_send(request);
    ASSERT_TRUE(response.ok()) << response.error();
    EXPECT_EQ(response->status, 200);
    EXPECT_EQ(response->body, "{\"ok\":true}");
    EXPECT_FALSE(response->body_error);
    bool reply_header = false;
    for (const HttpHeader& h : response->headers) reply_header |= h.name == "X-Reply";
    EXPECT_TRUE(reply_header);

    const auto seen = only_request();
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.path, "/v1/responses");
    EXPECT_EQ(seen.body, *request.json_body);
    EXPECT_EQ(seen.header("Content-Type"), "application/json");
    EXPECT_EQ(seen.header("Authorization"), "Bearer sk-test");
    EXPECT_EQ(seen.header("User-Agent"), "Kivoro/1.0 (+https://kivoro.app)");
    EXPECT_EQ(seen.header("X-Extra"), "1");
    EXPECT_FALSE(seen.headers.count("Expect"));
}

TEST_F(EchoServer, NoUserAgentUnlessGiven) {
    HttpRequest request = post("/search.json");
    request.method = HttpMethod::Get;
    ASSERT_TRUE(http_send(request).ok());
    EXPECT_FALSE(only_request().headers.count("User-Agent"));
}

TEST_F(EchoServer, FormBodyUsesPlusForSpaces) {
    HttpRequest request = post("/form");
    request.form_body = {{"q", "red panda & co"}, {"x y", "a+b=c/ü"}};
    ASSERT_TRUE(http_send(request).ok());

    const auto seen = only_request();
    EXPECT_EQ(seen.body, "q=red+panda+%26+co&x+y=a%2Bb%3Dc%2F%C3%BC");
    EXPECT_EQ(seen.header("Content-Type"), "application/x-www-form-urlencoded");
}

TEST_F(EchoServer, QueryPairsAreFormEncodedInOrder) {
    HttpRequest request = post("/w/api.php");
    request.method = HttpMethod::Get;
    request.query = {{"gsrsearch", "red panda"}, {"iiprop", "url|mime"}, {"origin", "*"}};
    ASSERT_TRUE(http_send(request).ok());

    const auto seen = only_request();
    EXPECT_EQ(seen.method, "GET");
    EXPECT_EQ(seen.params.find("gsrsearch")->second, "red panda");
    EXPECT_EQ(seen.params.find("iiprop")->second, "url|mime");
    EXPECT_EQ(seen.params.find("origin")->second, "*");
    EXPECT_TRUE(seen.body.empty());
}

TEST_F(EchoServer, QueryJoinsAnAddressThatAlreadyHasOne) {
    HttpRequest request = post("/v1/text:synthesize?alt=json");
    request.query = {{"key", "AIza secret"}};
    ASSERT_TRUE(http_send(request).ok());
    const auto seen = only_request();
    EXPECT_EQ(seen.path, "/v1/text:synthesize");
    EXPECT_EQ(seen.params.find("alt")->second, "json");
    EXPECT_EQ(seen.params.find("key")->second, "AIza secret");
}

TEST(HttpClient, MultipartPartsKeepOrderNamesFileNamesAndTypes) {
    FakeHttpServer server;
    std::string content_type;
    std::vector<httplib::MultipartFormData> parts;
    server.http().Post("/v1/audio/transcriptions",
                       [&](const httplib::Request& request, httplib::Response& response,
                           const httplib::ContentReader& reader) {
                           content_type = request.get_header_value("Content-Type");
                           reader(
                               [&](const httplib::MultipartFormData& part) {
                                   parts.push_back(part);
                                   return true;
                               },
                               [&](const char* data, std::size_t size) {
                                   parts.back().content.append(data, size);
                                   return true;
                               });
                           response.set_content("{}", "application/json");
                       });
    server.start();

    HttpRequest request;
    request.method = HttpMethod::Post;
    request.url = server.base_url() + "/v1/audio/transcriptions";
    const std::string audio("\x1a\x45\xdf\xa3\x00\x01", 6);
    request.multipart_body = {
        {"model", "whisper-1", std::nullopt, std::nullopt},
        {"file", audio, "voice.webm", "audio/webm;codecs=opus"},
        {"language", "id", std::nullopt, std::nullopt},
    };
    auto response = http_send(request);
    ASSERT_TRUE(response.ok()) << response.error();

    EXPECT_TRUE(content_type.starts_with("multipart/form-data; boundary=")) << content_type;
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].name, "model");
    EXPECT_EQ(parts[0].content, "whisper-1");
    EXPECT_TRUE(parts[0].filename.empty());
    EXPECT_EQ(parts[1].name, "file");
    EXPECT_EQ(parts[1].filename, "voice.webm");
    EXPECT_EQ(parts[1].content_type, "audio/webm;codecs=opus");
    EXPECT_EQ(parts[1].content, audio);
    EXPECT_EQ(parts[2].name, "language");
    EXPECT_EQ(parts[2].content, "id");
}

TEST_F(EchoServer, PostWithoutBodySendsAnEmptyOne) {
    ASSERT_TRUE(http_send(post("/empty")).ok());
    const auto seen = only_request();
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.header("Content-Length"), "0");
}

TEST_F(EchoServer, MalformedRequestsAreNeverSent) {
    struct Case {
        const char* what;
        HttpRequest request;
    };
    HttpRequest header_break = post("/x");
    header_break.headers.push_back({"X-Note", "a\r\nX-Injected: 1"});
    HttpRequest bearer_break = post("/x");
    bearer_break.bearer = "sk\nX-Injected: 1";
    HttpRequest bad_mime = post("/x");
    bad_mime.multipart_body = {{"file", "abc", "voice.webm", "not a type"}};
    HttpRequest empty_mime = post("/x");
    empty_mime.multipart_body = {{"file", "abc", "voice.webm", ""}};
    HttpRequest get_with_body = post("/x");
    get_with_body.method = HttpMethod::Get;
    get_with_body.json_body = "{}";
    HttpRequest two_bodies = post("/x");
    two_bodies.json_body = "{}";
    two_bodies.form_body = {{"a", "b"}};
    const Case cases[] = {
        {"line break in a header", header_break}, {"line break in the key", bearer_break},
        {"invalid MIME type", bad_mime},          {"empty MIME type", empty_mime},
        {"GET with a body", get_with_body},       {"two bodies", two_bodies},
    };
    for (const Case& c : cases) {
        auto response = http_send(c.request);
        ASSERT_FALSE(response.ok()) << c.what;
        EXPECT_TRUE(
            response.error().starts_with("invalid request for url (" + server.base_url() + "/x): "))
            << response.error();
    }
    EXPECT_TRUE(server.seen().empty());
}

TEST(HttpClient, StatusesAndBodiesComeBackAsTheyAre) {
    FakeHttpServer server;
    server.http().Get(
        R"(/status/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
            response.status = std::stoi(request.matches[1]);
            response.set_content("body of " + std::string(request.matches[1]), "text/plain");
        });
    server.start();

    struct Case {
        long status;
        const char* failure;
    };
    const Case cases[] = {
        {201, "status=201 Created body=body of 201"},
        {401, "status=401 Unauthorized body=body of 401"},
        {404, "status=404 Not Found body=body of 404"},
        {503, "status=503 Service Unavailable body=body of 503"},
        {599, "status=599 <unknown status code> body=body of 599"},
    };
    for (const Case& c : cases) {
        HttpRequest request;
        request.url = server.base_url() + "/status/" + std::to_string(c.status);
        auto response = http_send(request);
        ASSERT_TRUE(response.ok()) << response.error();
        EXPECT_EQ(response->status, c.status);
        EXPECT_EQ(response->body, "body of " + std::to_string(c.status));
        EXPECT_EQ(http_status_failure(*response), c.failure);
    }
}

TEST(HttpClient, RedirectsAreNotFollowed) {
    FakeHttpServer server;
    server.http().Get("/old", [](const httplib::Request&, httplib::Response& response) {
        response.set_redirect("/new");
    });
    server.http().Get("/new", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("moved", "text/plain");
    });
    server.start();
    HttpRequest request;
    request.url = server.base_url() + "/old";
    auto response = http_send(request);
    ASSERT_TRUE(response.ok()) << response.error();
    EXPECT_EQ(response->status, 302);
}

TEST(HttpClient, ARepliesBodyIsReadUpToItsCap) {
    FakeHttpServer server;
    server.http().Get("/huge", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(std::string(kMaxResponseBodyBytes + 1, 'x'), "text/plain");
    });
    server.http().Get("/full", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(std::string(kMaxResponseBodyBytes, 'x'), "text/plain");
    });
    server.start();
    HttpRequest request;
    request.url = server.base_url() + "/huge?key=secret";
    auto huge = http_send(request);
    ASSERT_FALSE(huge.ok());
    EXPECT_NE(huge.error().find("larger than 64 MiB"), std::string::npos) << huge.error();
    EXPECT_EQ(huge.error().find("secret"), std::string::npos);
    request.url = server.base_url() + "/full";
    auto full = http_send(request);
    ASSERT_TRUE(full.ok()) << full.error();
    EXPECT_EQ(full->body.size(), kMaxResponseBodyBytes);
}

TEST(HttpClient, ARequestsOwnBoundStopsTheReadEarlier) {
    FakeHttpServer server;
    server.http().Get("/big", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(std::string(5'000'000, 'x'), "text/plain");
    });
    server.http().Get("/small", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(std::string(1024 * 1024, 'x'), "text/plain");
    });
    server.start();
    HttpRequest request;
    request.max_body_bytes = 1024 * 1024;
    request.url = server.base_url() + "/big";
    auto big = http_send(request);
    ASSERT_FALSE(big.ok());
    EXPECT_NE(big.error().find("larger than 1 MiB"), std::string::npos) << big.error();
    request.url = server.base_url() + "/small";
    auto small = http_send(request);
    ASSERT_TRUE(small.ok()) << small.error();
    EXPECT_EQ(small->body.size(), 1024u * 1024);
}

TEST(HttpClient, RefusedConnectionNamesTheAddressWithoutItsQuery) {
    const int port = test::refused_port();
    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    HttpRequest request;
    request.method = HttpMethod::Post;
    request.url = base + "/v1/text:synthesize";
    request.query = {{"key", "AIzaSECRET"}};
    request.json_body = "{}";

    auto response = http_send(request);
    ASSERT_FALSE(response.ok());
    EXPECT_TRUE(response.error().starts_with("error sending request for url (" + base +
                                             "/v1/text:synthesize): "))
        << response.error();
    EXPECT_NE(response.error().find("Couldn't connect to server"), std::string::npos);
    EXPECT_EQ(response.error().find("AIzaSECRET"), std::string::npos);
    EXPECT_EQ(response.error().find('?'), std::string::npos);
}

TEST(HttpClient, ServerThatNeverAnswersEndsAtTheTotalTimeout) {
    test::SilentListener silent;
    HttpRequest request;
    request.url = silent.base_url() + "/slow?key=AIzaSECRET";
    request.total_timeout = 300ms;

    const auto started = std::chrono::steady_clock::now();
    auto response = http_send(request);
    const auto took = std::chrono::steady_clock::now() - started;
    ASSERT_FALSE(response.ok());
    EXPECT_GE(took, 250ms);
    EXPECT_NE(response.error().find("Timeout was reached"), std::string::npos) << response.error();
    EXPECT_EQ(response.error().find("AIzaSECRET"), std::string::npos);
}

// A request with a cancel flag runs as any other until the flag is set, then ends soon after.
TEST(HttpClient, ACancelFlagEndsAWaitingRequest) {
    FakeHttpServer server;
    server.http().Get("/ok", [](const httplib::Request&, httplib::Response& response) {
        response.status = 201;
        response.set_content("done", "text/plain");
    });
    server.start();
    std::atomic<bool> cancel{false};
    HttpRequest request;
    request.cancel = &cancel;
    request.url = server.base_url() + "/ok";
    auto done = http_send(request);
    ASSERT_TRUE(done.ok()) << done.error();
    EXPECT_EQ(done->status, 201);
    EXPECT_EQ(done->body, "done");

    test::SilentListener silent;
    request.url = silent.base_url() + "/slow?key=AIzaSECRET";
    request.total_timeout = 300ms;
    auto timed_out = http_send(request);
    ASSERT_FALSE(timed_out.ok());
    EXPECT_NE(timed_out.error().find("Timeout was reached"), std::string::npos);

    request.total_timeout = 60s;
    auto waiting = std::async(std::launch::async, [&] { return http_send(request); });
    EXPECT_EQ(waiting.wait_for(200ms), std::future_status::timeout);
    cancel = true;
    ASSERT_EQ(waiting.wait_for(20s), std::future_status::ready);
    auto cancelled = waiting.get();
    ASSERT_FALSE(cancelled.ok());
    EXPECT_EQ(cancelled.error(), "request cancelled for url (" + silent.base_url() + "/slow)");
}

void expect_in_child(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "failed: %s\n", what);
    std::exit(1);
}

[[noreturn]] void cancel_all_while_one_waits() {
    test::SilentListener silent;
    HttpRequest request;
    request.url = silent.base_url() + "/slow";
    request.total_timeout = 60s;
    auto waiting = std::async(std::launch::async, [&] { return http_send(request); });
    expect_in_child(waiting.wait_for(200ms) == std::future_status::timeout, "the request waits");
    expect_in_child(!all_requests_cancelled(), "nothing is cancelled yet");
    cancel_all_requests();
    expect_in_child(waiting.wait_for(20s) == std::future_status::ready, "the wait ends");
    const std::string cancelled = "request cancelled for url (" + silent.base_url() + "/slow)";
    auto ended = waiting.get();
    expect_in_child(!ended.ok() && ended.error() == cancelled, "the waiting request fails");
    auto later = http_send(request);
    expect_in_child(!later.ok() && later.error() == cancelled, "a later request fails");
    std::exit(0);
}

// Quitting gives up every request: the one waiting and each one asked for later. The flag is
// the process's and never clears, so the test runs in a process of its own.
TEST(HttpClientDeathTest, CancellingAllRequestsEndsTheWaitingOneAndEveryLaterOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(cancel_all_while_one_waits(), ::testing::ExitedWithCode(0), "");
}

TEST(HttpClient, BodyCutShortIsUnreadable) {
    const std::string cut_reply =
        "HTTP/1.1 {status}\r\nContent-Length: 100\r\nContent-Type: text/plain\r\n\r\nshort";
    {
        std::string reply = cut_reply;
        reply.replace(reply.find("{status}"), 8, "500 Internal Server Error");
        test::RawReplyServer server(reply);
        HttpRequest request;
        request.url = server.base_url() + "/x";
        auto response = http_send(request);
        ASSERT_TRUE(response.ok()) << response.error();
        EXPECT_EQ(response->status, 500);
        ASSERT_TRUE(response->body_error);
        EXPECT_EQ(http_body_text(*response), "<failed to read body>");
        EXPECT_EQ(http_body_text(*response, "<failed to read retry body>"),
                  "<failed to read retry body>");
        EXPECT_EQ(http_status_failure(*response),
                  "status=500 Internal Server Error body=<failed to read body>");
    }
    {
        std::string reply = cut_reply;
        reply.replace(reply.find("{status}"), 8, "200 OK");
        test::RawReplyServer server(reply);
        HttpRequest request;
        request.url = server.base_url() + "/x";
        auto response = http_send(request);
        ASSERT_FALSE(response.ok());
        EXPECT_TRUE(response.error().starts_with("error reading response body for url (" +
                                                 server.base_url() + "/x): "))
            << response.error();
    }
}

TEST(HttpFailure, AnEchoedKeyIsMaskedInTheFailureText) {
    FakeHttpServer server;
    server.http().Post("/.*", [](const httplib::Request& request, httplib::Response& response) {
        response.status = 401;
        response.set_content(
            "Incorrect API key provided: " + request.get_header_value("Authorization") +
                "; extra=" + request.get_param_value("key") +
                "; other=" + request.get_header_value("X-Other"),
            "text/plain");
    });
    server.start();

    HttpRequest request;
    request.method = HttpMethod::Post;
    request.url = server.base_url() + "/v1/x";
    request.bearer = "tok-1234567890";
    request.query = {{"key", "query-secret-99"}};
    request.secrets = {"query-secret-99", "unrelated-key"};
    request.headers.push_back({"X-Other", "unrelated-key"});
    auto response = http_send(request);
    ASSERT_TRUE(response.ok()) << response.error();
    EXPECT_EQ(http_status_failure(*response),
              "status=401 Unauthorized body=Incorrect API key provided: Bearer ***; extra=***; "
              "other=***");
    EXPECT_EQ(http_body_text(*response).find("tok-1234567890"), std::string::npos);
}

TEST(HttpFailure, BodyTextReplacesInvalidUtf8) {
    HttpResponse response{500, "caf\xC3\xA9 \xFF!", {}, std::nullopt};
    EXPECT_EQ(http_body_text(response), "caf\xC3\xA9 \xEF\xBF\xBD!");
}

TEST(HttpFailure, JsonBodyOrDecodingFailure) {
    HttpResponse good{200, " {\"a\": [1, 2]} \n", {}, std::nullopt};
    auto value = http_json_body(good);
    ASSERT_TRUE(value.ok()) << value.error();
    EXPECT_EQ((*value)["a"][1], 2);

    struct Case {
        const char* body;
        const char* error;
    };
    const Case cases[] = {
        {"", "error decoding response body: EOF while parsing a value at line 1 column 0"},
        {"<html>", "error decoding response body: expected value at line 1 column 1"},
        {"{\"a\":1} x", "error decoding response body: trailing characters at line 1 column 9"},
    };
    for (const Case& c : cases) {
        auto decoded = http_json_body(HttpResponse{200, c.body, {}, std::nullopt});
        ASSERT_FALSE(decoded.ok()) << c.body;
        EXPECT_EQ(decoded.error(), c.error);
    }
}

TEST(HttpStatus, TextNamesCodeAndReasonPhrase) {
    EXPECT_EQ(http_status_text(401), "401 Unauthorized");
    EXPECT_EQ(http_status_text(418), "418 I'm a teapot");
    EXPECT_EQ(http_status_text(299), "299 <unknown status code>");
    EXPECT_TRUE(http_status_ok(200));
    EXPECT_TRUE(http_status_ok(299));
    EXPECT_FALSE(http_status_ok(300));
    EXPECT_FALSE(http_status_ok(199));
}

TEST(MimeType, ValidForms) {
    struct Case {
        const char* text;
        bool valid;
    };
    const Case cases[] = {
        {"audio/webm;codecs=opus", true},
        {"audio/webm; codecs=\"opus\"", true},
        {"audio/x-wav", true},
        {"AUDIO/WAV", true},
        {"application/vnd.api+json", true},
        {"", false},
        {"audio", false},
        {"audio/", false},
        {"/webm", false},
        {"audio webm", false},
        {"audio/webm;", false},
        {"audio/webm;codecs", false},
        {"audio/webm;codecs=\"opus", false},
        {"audio/webm\r\nX: 1", false},
    };
    for (const Case& c : cases) EXPECT_EQ(is_valid_mime_type(c.text), c.valid) << c.text;
}

}  // namespace
}  // namespace kivoro
