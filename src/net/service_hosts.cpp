#include "net/service_hosts.hpp"

#include <cstdlib>
#include <mutex>

#include "records/text.hpp"

namespace kivoro {

namespace {

std::mutex override_mutex;
std::optional<ServiceHosts> hosts_override;

std::string without_trailing_slashes(std::string text) {
    while (!text.empty() && text.back() == '/') text.pop_back();
    return text;
}

}  // namespace

ServiceHosts default_service_hosts(std::optional<std::string_view> openai_base_url) {
    std::string openai(kDefaultOpenAiBaseUrl);
    if (openai_base_url) {
        std::string configured = without_trailing_slashes(trim_unicode(*openai_base_url));
        if (!configured.empty()) openai = std::move(configured);
    }
    return ServiceHosts{
        std::move(openai),
        "https://texttospeech.googleapis.com",
        "https://api.duckduckgo.com",
        "https://commons.wikimedia.org",
        "https://openlibrary.org",
        "https://archive.org",
    };
}

ServiceHosts service_hosts() {
    {
        std::lock_guard lock(override_mutex);
        if (hosts_override) return *hosts_override;
    }
    const char* openai_base_url = std::getenv(kOpenAiBaseUrlVariable);
    return default_service_hosts(openai_base_url != nullptr
                                     ? std::optional<std::string_view>(openai_base_url)
                                     : std::nullopt);
}

std::string service_url(std::string_view base, std::string_view path) {
    while (!base.empty() && base.back() == '/') base.remove_suffix(1);
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    std::string url(base);
    url += '/';
    url += path;
    return url;
}

std::optional<ServiceHosts> set_service_hosts_for_testing(std::optional<ServiceHosts> hosts) {
    std::lock_guard lock(override_mutex);
    std::swap(hosts_override, hosts);
    return hosts;
}

}  // namespace kivoro
