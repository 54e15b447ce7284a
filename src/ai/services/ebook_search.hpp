#pragma once

// Book search through the Open Library search API, and the reader of its reply.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ai/services/search_records.hpp"
#include "records/result.hpp"

namespace kivoro {

inline constexpr std::size_t kEbookMaxReferences = 4;

struct OpenLibraryDoc {
    std::optional<std::string> key;
    std::optional<std::string> title;
    std::optional<std::vector<std::string>> author_name;
    std::optional<std::int32_t> first_publish_year;
    std::optional<std::vector<std::string>> ia;
};

struct OpenLibrarySearchResponse {
    std::vector<OpenLibraryDoc> docs;  // required
};

// Strict: "docs" required, repeated keys and wrongly typed values fail, other keys skipped.
Result<OpenLibrarySearchResponse, std::string> read_open_library_search_response(
    std::string_view text);

// The first 4 titled documents of the reply (6 asked for) as references; the query is sent as
// given. Failures: "openlibrary status {status}", the client's text, or the reader's text.
Result<std::vector<EbookReference>, std::string> fetch_ebook_references(std::string_view query);

}  // namespace kivoro
