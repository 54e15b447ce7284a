/*
 * Turns a book query into at most four references with one Open Library search request. The body
 * of the reply goes through a typed reader, whose accepted fields are set by the two JsonForm
 * tables, and the documents that have a title become references in reply order. One ServiceHosts
 * value supplies the search address, the catalogue links and the archive links. A failed request
 * or an unreadable reply ends the call with its text.
 */
#include "ai/services/ebook_search.hpp"

#include <algorithm>

#include "ai/services/search_http.hpp"
#include "net/http_failure.hpp"
#include "net/service_hosts.hpp"
#include "records/json_fields.hpp"
#include "records/text.hpp"

namespace kivoro {

// Both specializations must be declared before json_read_text is instantiated for the response
// below. All five fields are optional, so a document lacking a title or author still reads and is
// dealt with when references are built.
template <>
struct JsonForm<OpenLibraryDoc> {
    static constexpr std::string_view name = "OpenLibraryDoc";
    static constexpr JsonField<OpenLibraryDoc> fields[] = {
        json_optional_field<&OpenLibraryDoc::key>("key"),
        json_optional_field<&OpenLibraryDoc::title>("title"),
        json_optional_field<&OpenLibraryDoc::author_name>("author_name"),
        json_optional_field<&OpenLibraryDoc::first_publish_year>("first_publish_year"),
        json_optional_field<&OpenLibraryDoc::ia>("ia"),
    };
};

template <>
struct JsonForm<OpenLibrarySearchResponse> {
    static constexpr std::string_view name = "OpenLibrarySearchResponse";
    static constexpr JsonField<OpenLibrarySearchResponse> fields[] = {
        json_field<&OpenLibrarySearchResponse::docs>("docs"),
    };
};

namespace {

// The first entry that is not blank.
const std::string* first_non_blank(const std::optional<std::vector<std::string>>& values) {
    if (!values) return nullptr;
    const auto it = std::find_if(values->begin(), values->end(), [](const std::string& value) {
        return !trim_unicode(value).empty();
    });
    // The pointer leads into the caller's vector, so it is usable only while that vector lives
    // unchanged. The entry comes back untrimmed.
    return it == values->end() ? nullptr : &*it;
}

// A key that is not blank is appended to the host as a path. Without one the link leads to a
// search instead: the query "red dune" ends as "/search?q=red+dune".
std::string catalogue_url(const ServiceHosts& hosts, const OpenLibraryDoc& doc,
                          std::string_view query) {
    const std::string key = trim_unicode(doc.key.value_or(""));
    if (!key.empty()) return hosts.open_library + key;
    std::string search(query);
    std::replace(search.begin(), search.end(), ' ', '+');
    return service_url(hosts.open_library, "/search?q=") + search;
}

}  // namespace

Result<OpenLibrarySearchResponse, std::string> read_open_library_search_response(
    std::string_view text) {
    return json_read_text<OpenLibrarySearchResponse>(text);
}

Result<std::vector<EbookReference>, std::string> fetch_ebook_references(std::string_view query) {
    const ServiceHosts hosts = service_hosts();
    HttpRequest request;
    request.url = service_url(hosts.open_library, "/search.json");
    // Six are requested and four kept, which leaves two spare for documents dropped because of a
    // blank title.
    request.query = {{"q", std::string(query)}, {"limit", "6"}, {"has_fulltext", "true"}};
    Result<HttpResponse, std::string> response = send_search_request(request, "openlibrary");
    if (!response.ok()) return fail(std::move(response).error());
    Result<OpenLibrarySearchResponse, std::string> reply =
        read_open_library_search_response(response->body);
    if (!reply.ok()) return fail(http_decode_failure(reply.error()));

    std::vector<EbookReference> references;
    for (const OpenLibraryDoc& doc : reply->docs) {
        if (references.size() >= kEbookMaxReferences) break;
        std::string title = trim_unicode(doc.title.value_or(""));
        // A skipped document does not count toward the limit: if only the second of six is
        // untitled, documents 1, 3, 4 and 5 are kept.
        if (title.empty()) continue;
        const std::string* author = first_non_blank(doc.author_name);
        const std::string* archive_id = first_non_blank(doc.ia);
        std::optional<std::string> archive_url;
        if (archive_id != nullptr) {
            archive_url =
                service_url(hosts.internet_archive, "/details/") + trim_unicode(*archive_id);
        }
        references.push_back({std::move(title), author != nullptr ? *author : "Unknown",
                              catalogue_url(hosts, doc, query), std::move(archive_url),
                              doc.first_publish_year});
    }
    return references;
}

}  // namespace kivoro
