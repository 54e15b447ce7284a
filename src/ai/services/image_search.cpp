/*
 * Finds pictures for a query with one Wikimedia Commons request and returns a short list of hits.
 * The reply is walked as loose JSON: each page is either turned into a hit or dropped without
 * failing the search. A set of addresses shared by all pages of one call keeps a file from being
 * listed twice.
 */
#include "ai/services/image_search.hpp"

#include <algorithm>
#include <set>

#include "ai/services/search_http.hpp"
#include "net/http_failure.hpp"
#include "net/service_hosts.hpp"
#include "records/json_values.hpp"
#include "records/text.hpp"

namespace kivoro {

namespace {

constexpr std::string_view kFilePrefix = "File:";

// Strips the prefix as often as it repeats, so "File:File:Red_fox.jpg" becomes "Red fox.jpg". A
// page without a title string is called "Image".
std::string page_title(const nlohmann::json& page) {
    std::string title = json_trimmed_string(page, "title").value_or("Image");
    std::string_view rest = title;
    while (rest.starts_with(kFilePrefix)) rest.remove_prefix(kFilePrefix.size());
    std::string out(rest);
    std::replace(out.begin(), out.end(), '_', ' ');
    return out;
}

// The page's picture, when its first image info is an image file not seen before.
std::optional<LiveImageSearchResult> page_hit(const nlohmann::json& page,
                                              std::set<std::string>& seen) {
    const nlohmann::json* infos = json_member(page, "imageinfo");
    if (infos == nullptr || !infos->is_array() || infos->empty()) return std::nullopt;
    const nlohmann::json& info = infos->front();
    const nlohmann::json* mime = json_member(info, "mime");
    // The string test must precede get_ref, which requires the value to be a string already.
    if (mime == nullptr || !mime->is_string() ||
        !mime->get_ref<const std::string&>().starts_with("image/")) {
        return std::nullopt;
    }
    std::optional<std::string> url = json_trimmed_string(info, "url");
    // The address is recorded only after the type check, so a page rejected for its type does not
    // block a later page with the same address.
    if (!url || url->empty() || !seen.insert(*url).second) return std::nullopt;
    std::optional<std::string> source = json_trimmed_string(info, "descriptionurl");
    // An empty source page is stored as absent, so readers of the hit have one case to test.
    if (source && source->empty()) source.reset();
    return LiveImageSearchResult{page_title(page), std::move(*url), std::move(source)};
}

}  // namespace

Result<std::vector<LiveImageSearchResult>, std::string> live_image_search(std::string_view query) {
    const std::string trimmed = trim_unicode(query);
    // A blank query succeeds with an empty list before any request is made.
    if (trimmed.empty()) return std::vector<LiveImageSearchResult>{};

    HttpRequest request;
    request.url = service_url(service_hosts().wikimedia_commons, "/w/api.php");
    // The search and the image details come back in one reply; "iiprop" asks for the address and
    // type that page_hit needs.
    request.query = {{"action", "query"},     {"format", "json"},    {"origin", "*"},
                     {"generator", "search"}, {"gsrnamespace", "6"}, {"gsrlimit", "10"},
                     {"gsrsearch", trimmed},  {"prop", "imageinfo"}, {"iiprop", "url|mime"}};
    request.user_agent = search_user_agent();
    Result<HttpResponse, std::string> response = send_search_request(request, "wikimedia");
    if (!response.ok()) return fail(std::move(response).error());
    Result<nlohmann::json, std::string> body = http_json_body(response.value());
    if (!body.ok()) return fail(std::move(body).error());

    std::vector<LiveImageSearchResult> results;
    const nlohmann::json* query_object = json_member(*body, "query");
    const nlohmann::json* pages =
        query_object != nullptr ? json_member(*query_object, "pages") : nullptr;
    if (pages == nullptr || !pages->is_object()) return results;  // nothing found
    // Page keys compare as text, so "10" comes before "9". This order decides which hits are kept
    // when more than the limit qualify.
    std::set<std::string> seen;
    // Object members iterate in ascending key order.
    for (const nlohmann::json& page : *pages) {
        // The limit counts accepted hits, so rejected pages use up no place.
        if (results.size() >= kImageSearchMaxHits) break;
        if (std::optional<LiveImageSearchResult> hit = page_hit(page, seen)) {
            results.push_back(std::move(*hit));
        }
    }
    return results;
}

}  // namespace kivoro
