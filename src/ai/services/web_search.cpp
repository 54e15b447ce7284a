/*
 * Asks DuckDuckGo and flattens its JSON answer into a list of hits. live_web_search places the
 * abstract first, then hands the same `seen` set and `results` vector to the recursive collector,
 * so the limit and the duplicate check span the abstract and all nesting levels. An answer with
 * neither abstract nor topics gives an empty list, not an error.
 */
#include "ai/services/web_search.hpp"

#include "ai/services/search_http.hpp"
#include "net/http_failure.hpp"
#include "net/service_hosts.hpp"
#include "records/json_values.hpp"
#include "records/text.hpp"

namespace kivoro {

namespace {

constexpr std::string_view kTitleSeparator = " - ";

}  // namespace

void collect_duckduckgo_related_topics(const nlohmann::json& items, std::set<std::string>& seen,
                                       std::vector<LiveWebSearchResult>& results,
                                       std::size_t limit) {
    if (!items.is_array()) return;
    for (const nlohmann::json& item : items) {
        // Tested before each entry because a nested call may just have filled the list.
        if (results.size() >= limit) return;
        // An entry with a "Topics" array counts as a group: its children are read and its own
        // address and text are not.
        if (const nlohmann::json* topics = json_member(item, "Topics");
            topics != nullptr && topics->is_array()) {
            collect_duckduckgo_related_topics(*topics, seen, results, limit);
            continue;
        }
        const std::optional<std::string> url = json_trimmed_string(item, "FirstURL");
        const std::optional<std::string> text = json_trimmed_string(item, "Text");
        if (!url || url->empty() || !text || text->empty()) continue;
        // The address is recorded only once both fields have passed, so an entry without text does
        // not block a later one with the same address.
        if (!seen.insert(*url).second) continue;
        // Only the first separator counts: "Rust - A language - fast" gives the title "Rust" and
        // the snippet "A language - fast".
        const std::size_t split = text->find(kTitleSeparator);
        if (split == std::string::npos) {
            results.push_back({*text, *url, ""});
        } else {
            results.push_back(
                {trim_unicode(std::string_view(*text).substr(0, split)), *url,
                 trim_unicode(std::string_view(*text).substr(split + kTitleSeparator.size()))});
        }
    }
}

Result<std::vector<LiveWebSearchResult>, std::string> live_web_search(std::string_view query) {
    const std::string trimmed = trim_unicode(query);
    if (trimmed.empty()) return std::vector<LiveWebSearchResult>{};

    HttpRequest request;
    request.url = service_url(service_hosts().duckduckgo, "/");
    request.query = {{"q", trimmed},
                     {"format", "json"},
                     {"no_html", "1"},
                     {"no_redirect", "1"},
                     {"skip_disambig", "1"}};
    request.user_agent = search_user_agent();
    Result<HttpResponse, std::string> response = send_search_request(request, "duckduckgo");
    if (!response.ok()) return fail(std::move(response).error());
    Result<nlohmann::json, std::string> body = http_json_body(response.value());
    if (!body.ok()) return fail(std::move(body).error());

    std::set<std::string> seen;
    std::vector<LiveWebSearchResult> results;
    // The abstract takes one of the six places, so at most five topics follow it.
    if (std::optional<std::string> url = json_trimmed_string(*body, "AbstractURL");
        url && !url->empty()) {
        std::string title = json_trimmed_string(*body, "Heading").value_or(trimmed);
        std::string snippet = json_trimmed_string(*body, "AbstractText").value_or("");
        // Must come before the next line, which moves the address away. It also keeps the topics
        // from repeating the abstract's page.
        seen.insert(*url);
        results.push_back({std::move(title), std::move(*url), std::move(snippet)});
    }
    if (const nlohmann::json* topics = json_member(*body, "RelatedTopics");
        topics != nullptr && topics->is_array()) {
        collect_duckduckgo_related_topics(*topics, seen, results, kWebSearchMaxHits);
    }
    return results;
}

}  // namespace kivoro
