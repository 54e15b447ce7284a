// One language-model request through the HTTP layer to a loopback fake that answers at once,
// next to a bare round trip of the same fake.
//
//   kivoro_http_bench
//
// The fake is a cpp-httplib server on 127.0.0.1 in a child process. Time rows, each a new
// connection per request as the layer makes them:
//   raw socket      connect, write a minimal POST, read the reply to its end (the baseline)
//   http_send       the same POST through the layer
//   call_openai     a whole chat turn: prompt over 72 stored turns, request body, the POST,
//                   the reply parsed into the pet's answer
// Memory rows: a 1 MiB reply through http_send and through call_openai. Every operator
// new/delete and every libcurl allocation (curl_global_init_mem) is counted by usable block
// size; "heap_peak_MiB" is the peak above the level before the call, "max_rss_delta_MiB" how
// much the process's resident high-water mark rose over the benchmark.

#include <arpa/inet.h>
#include <curl/curl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ai/services/model_client.hpp"
#include "call_times.hpp"
#include "counted_heap.hpp"
#include "net/http_client.hpp"
#include "net/service_hosts.hpp"

namespace kivoro {
namespace {

using nlohmann::json;

constexpr double kMiB = 1024.0 * 1024.0;
constexpr std::size_t kBigReplyBytes = 1024 * 1024;
constexpr benchmark::IterationCount kRequests = 400;
constexpr benchmark::IterationCount kBigRequests = 20;
constexpr int kRepetitions = 5;

const std::string kModelAnswer = json{
    {"output_text", json{{"reply", "Siap, aku di sini. Ceritain aja pelan-pelan ya."},
                         {"emotion", "happy"},
                         {"remember", false}}
                        .dump()}}.dump();

const std::string kSmallBody = R"({"input":"halo","model":"fake"})";

// The fake model service, in a child process of its own so that neither its time nor its
// memory is counted here: /v1/... answers at once, /big/v1/... with a 1 MiB reply.
class FakeModel {
  public:
    FakeModel() {
        int fds[2];
        if (::pipe(fds) != 0) std::abort();
        pid_ = ::fork();
        if (pid_ < 0) std::abort();
        if (pid_ == 0) {
            ::close(fds[0]);
            serve(fds[1]);
            std::_Exit(0);
        }
        ::close(fds[1]);
        if (::read(fds[0], &port_, sizeof port_) != sizeof port_ || port_ <= 0) std::abort();
        ::close(fds[0]);
    }
    ~FakeModel() {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    FakeModel(const FakeModel&) = delete;
    FakeModel& operator=(const FakeModel&) = delete;

    int port() const { return port_; }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

  private:
    static void serve(int report_fd) {
        const std::string big_answer = json{
            {"output_text", json{{"reply", std::string(kBigReplyBytes, 'a')},
                                 {"emotion", "happy"},
                                 {"remember", false}}
                                .dump()}}.dump();
        httplib::Server server;
        server.Post("/v1/responses", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(kModelAnswer, "application/json");
        });
        server.Post("/big/v1/responses", [&](const httplib::Request&, httplib::Response& res) {
            res.set_content(big_answer, "application/json");
        });
        const int port = server.bind_to_any_port("127.0.0.1");
        if (::write(report_fd, &port, sizeof port) != sizeof port) std::_Exit(1);
        ::close(report_fd);
        server.listen_after_bind();
    }

    pid_t pid_ = -1;
    int port_ = -1;
};

// Started first thing in main(), before any thread of this process.
FakeModel* fake_model = nullptr;

FakeModel& fake() {
    return *fake_model;
}

// A bare HTTP/1.1 round trip: new connection, the request, the reply read to the server's close.
std::size_t raw_round_trip(int port, const std::string& path, const std::string& body) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::size_t received = 0;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        const std::string request = "POST " + path +
                                    " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
                                    "application/json\r\nConnection: close\r\nContent-Length: " +
                                    std::to_string(body.size()) + "\r\n\r\n" + body;
        std::size_t sent = 0;
        while (sent < request.size()) {
            const ssize_t n = ::write(fd, request.data() + sent, request.size() - sent);
            if (n <= 0) break;
            sent += static_cast<std::size_t>(n);
        }
        char buffer[16384];
        ssize_t n = 0;
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0) received += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return received;
}

HttpRequest model_post(const std::string& url, const std::string& body) {
    HttpRequest request;
    request.method = HttpMethod::Post;
    request.url = url;
    request.bearer = "sk-bench";
    request.json_body = body;
    return request;
}

// A turn as the chat pipeline hands it to the model client.
struct ModelTurn {
    AppConfig config;
    BexoProfile profile;
    std::string message = "aku lagi capek banget hari ini, kerjaan numpuk terus";
    std::vector<ChatMessage> history;
    std::vector<std::string> memories;

    ModelTurn() {
        config.user_name = "Rina";
        config.user_about = "Backend developer in Jakarta";
        config.onboarding_completed = true;
        profile.days_alive = 112;
        profile.bond_level = 64;
        profile.conversation_count = 2'480;
        for (int i = 0; i < 71; ++i) {
            const bool user = i % 2 == 0;
            history.push_back(ChatMessage{
                i + 1, user ? "user" : "assistant",
                user ? "cerita nomor " + std::to_string(i) + " tentang hari ini di kantor"
                     : "Wah, aku dengerin kok, terus gimana lanjutannya?",
                user ? "thinking" : "happy", "2024-05-01T12:00:00.000+00:00"});
        }
        history.push_back(ChatMessage{72, "user", message, "thinking", ""});
        for (int i = 0; i < 12; ++i) memories.push_back("User fact " + std::to_string(i));
    }

    Result<AiOutput, std::string> call() const {
        return call_openai("sk-bench", "fake-model", config, profile, message, {}, history,
                           memories);
    }
};

const char* const kRaw = "raw socket POST (baseline)";
const char* const kHttpSend = "http_send POST";
const char* const kCallOpenai = "call_openai chat turn";

// The three take turns, so all see the same load.
void BM_ModelRequest(benchmark::State& state) {
    const int port = fake().port();
    const HttpRequest request = model_post(fake().base() + "/v1/responses", kSmallBody);
    const ScopedServiceHosts hosts(all_service_hosts_at(fake().base() + "/v1"));
    const ModelTurn turn;
    bench::time_side_by_side(state,
                             {{kRaw, "_raw",
                               [&] {
                                   if (raw_round_trip(port, "/v1/responses", kSmallBody) == 0) {
                                       state.SkipWithError("no reply");
                                   }
                               }},
                              {kHttpSend, "_http_send",
                               [&] {
                                   auto response = http_send(request);
                                   if (!response.ok() || response->status != 200) {
                                       state.SkipWithError("request failed");
                                   }
                                   benchmark::DoNotOptimize(response);
                               }},
                              {kCallOpenai, "_call_openai", [&] {
                                   auto reply = turn.call();
                                   if (!reply.ok()) state.SkipWithError(reply.error().c_str());
                                   benchmark::DoNotOptimize(reply);
                               }}});
}

double max_rss_mib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) * 1024.0 / kMiB;  // ru_maxrss is in KiB
}

// Times and heap peak of `call`, a request with a 1 MiB reply.
template <class Fn>
void measure_big_reply(benchmark::State& state, Fn&& call) {
    const double rss_before = max_rss_mib();
    long long peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const long long base = bench::heap_current.load();
        bench::heap_peak.store(base);
        state.ResumeTiming();
        call();
        state.PauseTiming();
        peak = std::max(peak, bench::heap_peak.load() - base);
        state.ResumeTiming();
    }
    state.counters["reply_MiB"] = static_cast<double>(kBigReplyBytes) / kMiB;
    state.counters["heap_peak_MiB"] = static_cast<double>(peak) / kMiB;
    state.counters["peak_per_reply_byte"] =
        static_cast<double>(peak) / static_cast<double>(kBigReplyBytes);
    state.counters["max_rss_delta_MiB"] = max_rss_mib() - rss_before;
}

void BM_HttpSendBigReply(benchmark::State& state) {
    const HttpRequest request = model_post(fake().base() + "/big/v1/responses", kSmallBody);
    measure_big_reply(state, [&] {
        auto response = http_send(request);
        if (!response.ok() || response->body.size() < kBigReplyBytes) {
            state.SkipWithError("short reply");
        }
        benchmark::DoNotOptimize(response);
    });
}

void BM_CallOpenaiBigReply(benchmark::State& state) {
    const ScopedServiceHosts hosts(all_service_hosts_at(fake().base() + "/big/v1"));
    const ModelTurn turn;
    measure_big_reply(state, [&] {
        auto reply = turn.call();
        if (!reply.ok() || reply->reply.size() < kBigReplyBytes) state.SkipWithError("short reply");
        benchmark::DoNotOptimize(reply);
    });
}

BENCHMARK(BM_ModelRequest)
    ->Iterations(kRequests)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HttpSendBigReply)->Iterations(kBigRequests)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CallOpenaiBigReply)->Iterations(kBigRequests)->Unit(benchmark::kMillisecond);

const bench::Ratio kRatios[] = {
    {"http_send / raw socket", kHttpSend, kRaw, ""},
    {"call_openai / raw socket", kCallOpenai, kRaw, "overhead < 2,000 us"},
};

}  // namespace
}  // namespace kivoro

int main(int argc, char** argv) {
    kivoro::FakeModel server;
    kivoro::fake_model = &server;
    // Before the layer's own curl_global_init, so every libcurl allocation is counted.
    using namespace kivoro::bench;
    curl_global_init_mem(CURL_GLOBAL_DEFAULT, counted_malloc, counted_free, counted_realloc,
                         counted_strdup, counted_calloc);
    const int code = kivoro::bench::run_with_summary(argc, argv, kivoro::kRatios);
    curl_global_cleanup();
    return code;
}
