#pragma once

// Hits of the live searches, as the chat's reply texts read them.

#include <cstdint>
#include <optional>
#include <string>

namespace kivoro {

struct LiveWebSearchResult {
    std::string title;
    std::string url;
    std::string snippet;  // may be empty

    bool operator==(const LiveWebSearchResult&) const = default;
};

struct LiveImageSearchResult {
    std::string title;
    std::string image_url;                   // the picture file
    std::optional<std::string> source_page;  // its description page

    bool operator==(const LiveImageSearchResult&) const = default;
};

struct EbookReference {
    std::string title;
    std::string author;
    std::string catalogue_url;
    std::optional<std::string> archive_url;
    std::optional<std::int32_t> first_publish_year;

    bool operator==(const EbookReference&) const = default;
};

}  // namespace kivoro
