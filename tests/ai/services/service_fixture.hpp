/*
 * Provides the base class for tests that call outside services, together with a capture of log
 * messages. The constructor starts the server and points the service hosts at it, so a test only
 * has to script replies, run the client code and read back the requests. The handlers run on the
 * server's threads while the test scripts and reads on its own, so scripts and recordings are
 * shared under one mutex. Replies have to be queued before the call that needs them, because a
 * request does not wait for one.
 */
#pragma once

// A loopback fake of every outside service: each request is recorded (with its raw target and
// its multipart parts in order) and answered by the next scripted reply of its path.

#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "net/fake_http_server.hpp"
#include "net/service_hosts.hpp"

namespace kivoro::test {

struct FakePart {
    std::string name;
    std::string filename;
    std::string content_type;
    std::string data;
};

struct FakeRequest {
    std::string method;
    std::string path;
    std::string target;  // path and query as sent
    httplib::Headers headers;
    httplib::Params params;
    std::string body;
    std::vector<FakePart> parts;  // multipart/form-data, in order

    // Gives an empty string when the header is absent, which looks the same as an empty value;
    // has_header tells the two apart. Names match in any case, as httplib's header map compares
    // them that way.
    std::string header(const std::string& name) const {
        auto it = headers.find(name);
        return it == headers.end() ? std::string() : it->second;
    }
    bool has_header(const std::string& name) const { return headers.count(name) > 0; }
};

struct FakeReply {
    int status = 200;
    std::string body;
    std::string content_type = "application/json";
};

// The messages logged through the default logger while it lives.
class LoggedLines {
  public:
    // The ring holds the last 64 messages, so older ones are lost when more are logged. The
    // previous logger is saved before the swap, and the destructor puts it back.
    LoggedLines()
        : previous_(spdlog::default_logger()),
          sink_(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(64)) {
        sink_->set_pattern("%l %v");
        spdlog::set_default_logger(std::make_shared<spdlog::logger>("captured", sink_));
    }
    ~LoggedLines() { spdlog::set_default_logger(previous_); }
    // A copy would restore the previous logger when it ended, while the original was still
    // capturing.
    LoggedLines(const LoggedLines&) = delete;
    LoggedLines& operator=(const LoggedLines&) = delete;

    // The sink returns each line with its line ending, which is cut off here so that tests can
    // compare whole messages.
    std::vector<std::string> lines() const {
        std::vector<std::string> lines = sink_->last_formatted();
        for (std::string& line : lines) {
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        }
        return lines;
    }

  private:
    std::shared_ptr<spdlog::logger> previous_;
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink_;
};

class ServiceTest : public ::testing::Test {
  protected:
    ServiceTest() {
        server_.http().Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            answer(record(req, "", {}), res);
        });
        // Takes the body through a reader so that multipart parts are kept in the order they were
        // sent, whatever their names.
        server_.http().Post(".*", [this](const httplib::Request& req, httplib::Response& res,
                                         const httplib::ContentReader& reader) {
            std::vector<FakePart> parts;
            std::string body;
            if (req.is_multipart_form_data()) {
                // The first callback opens a part and the second adds data to the newest one. The
                // data can come in several pieces, so it is appended, never assigned.
                reader(
                    [&](const httplib::MultipartFormData& part) {
                        parts.push_back({part.name, part.filename, part.content_type, ""});
                        return true;
                    },
                    [&](const char* data, std::size_t size) {
                        parts.back().data.append(data, size);
                        return true;
                    });
            } else {
                reader([&](const char* data, std::size_t size) {
                    body.append(data, size);
                    return true;
                });
            }
            answer(record(req, std::move(body), std::move(parts)), res);
        });
        server_.start();
        // Services share the bare server address except for openai, whose base includes /v1;
        // scripts for it have to use paths with that prefix.
        ServiceHosts hosts = all_service_hosts_at(server_.base_url());
        hosts.openai = server_.base_url() + "/v1";
        hosts_.emplace(std::move(hosts));
    }

    // Queues replies for a path, answered in order; an unscripted request gets 599.
    void script(const std::string& path, std::vector<FakeReply> replies) {
        // Adds to the path's queue, so a second call extends what is still waiting and does not
        // replace it.
        std::lock_guard lock(mutex_);
        for (FakeReply& reply : replies) scripts_[path].push_back(std::move(reply));
    }
    void script(const std::string& path, FakeReply reply) { script(path, std::vector{reply}); }

    // Returns a copy made under the lock, so the list a test holds does not change if more
    // requests arrive.
    std::vector<FakeRequest> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    // A wrong count marks the test as failed but lets it go on. With no request at all an empty
    // one is returned, since front() on an empty vector is undefined.
    FakeRequest only_request() const {
        std::vector<FakeRequest> seen = requests();
        EXPECT_EQ(seen.size(), 1u);
        return seen.empty() ? FakeRequest{} : seen.front();
    }

    // Points every service at a port where nothing listens.
    void unreachable() {
        // The first override ends before the next is made, so the two do not nest.
        hosts_.reset();
        hosts_.emplace(all_service_hosts_at("http://127.0.0.1:" + std::to_string(refused_port())));
    }

  private:
    FakeRequest record(const httplib::Request& req, std::string body, std::vector<FakePart> parts) {
        std::lock_guard lock(mutex_);
        requests_.push_back({req.method, req.path, req.target, req.headers, req.params,
                             std::move(body), std::move(parts)});
        // Returned by value and copied while the lock is held: a reference into the vector could
        // dangle once another request makes it grow.
        return requests_.back();
    }

    void answer(const FakeRequest& seen, httplib::Response& res) {
        FakeReply reply{599, "unscripted", "text/plain"};
        {
            std::lock_guard lock(mutex_);
            // Looks up the path without the query, so one script serves a path whatever its
            // parameters. An unknown path gets an empty queue here and keeps the 599 set above.
            std::deque<FakeReply>& queue = scripts_[seen.path];
            if (!queue.empty()) {
                reply = std::move(queue.front());
                queue.pop_front();
            }
        }
        res.status = reply.status;
        res.set_content(reply.body, reply.content_type.c_str());
    }

    FakeHttpServer server_;
    // Declared after the server so that it is destroyed first, and optional so that unreachable()
    // can replace it during a test.
    std::optional<ScopedServiceHosts> hosts_;
    mutable std::mutex mutex_;
    std::vector<FakeRequest> requests_;
    std::map<std::string, std::deque<FakeReply>> scripts_;
};

}  // namespace kivoro::test
