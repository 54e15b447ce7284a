#pragma once

// Base addresses of the outside services, in one table that tests can replace.
//
// Paths are joined to a base with service_url(): the AI service's base carries its version
// ("https://api.openai.com/v1"), so its paths are "/responses", "/chat/completions",
// "/images/generations", "/audio/speech" and "/audio/transcriptions".

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace kivoro {

struct ServiceHosts {
    std::string openai;             // the AI service; OPENAI_BASE_URL when set
    std::string google_tts;         // Google Cloud Text-to-Speech
    std::string duckduckgo;         // DuckDuckGo instant answers
    std::string wikimedia_commons;  // Wikimedia Commons API
    std::string open_library;       // Open Library search API and catalogue pages
    std::string internet_archive;   // the archive's details pages of Open Library books
};

inline constexpr std::string_view kDefaultOpenAiBaseUrl = "https://api.openai.com/v1";
inline constexpr char kOpenAiBaseUrlVariable[] = "OPENAI_BASE_URL";

// The built-in table, with the AI service's base from `openai_base_url` (OPENAI_BASE_URL)
// when it is set and not blank; trailing "/" are dropped.
ServiceHosts default_service_hosts(std::optional<std::string_view> openai_base_url);

// The table in force: the test override when one is set, else the built-in table with
// OPENAI_BASE_URL read from the process environment.
ServiceHosts service_hosts();

// `base` and `path` joined by exactly one "/".
std::string service_url(std::string_view base, std::string_view path);

// Replaces the table (nullopt restores the built-in one) and returns the replacement that was
// in force before. Meant for tests.
std::optional<ServiceHosts> set_service_hosts_for_testing(std::optional<ServiceHosts> hosts);

// Replaces the table for the lifetime of the guard; guards nest.
class ScopedServiceHosts {
  public:
    explicit ScopedServiceHosts(ServiceHosts hosts)
        : previous_(set_service_hosts_for_testing(std::move(hosts))) {}
    ~ScopedServiceHosts() { set_service_hosts_for_testing(std::move(previous_)); }
    ScopedServiceHosts(const ScopedServiceHosts&) = delete;
    ScopedServiceHosts& operator=(const ScopedServiceHosts&) = delete;

  private:
    std::optional<ServiceHosts> previous_;
};

// Every service at one base (a loopback fake server in tests).
inline ServiceHosts all_service_hosts_at(const std::string& base) {
    return ServiceHosts{base, base, base, base, base, base};
}

}  // namespace kivoro
