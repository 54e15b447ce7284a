#pragma once

// What an offered update must show before it is installed. The download address is "https:"
// (a loopback "http:" address only when the settings allow it, in test builds). The release
// archive is named "kivoro_<version>_<arch>.tar.gz", and minisign signs that name in the
// trusted comment ("timestamp:<n>\tfile:<name>[\thashed]"), so the verified comment tells
// which release the signature covers: it must be the version the feed offers, for this
// machine's architecture, and newer than the running version.

#include <optional>
#include <string>
#include <string_view>

#include "records/result.hpp"

namespace kivoro {

struct ReleaseName {
    std::string version;
    std::string arch;
};

// "kivoro_<version>_<arch>.tar.gz".
std::string release_archive_name(std::string_view version, std::string_view arch);

// The name of "kivoro_<version>_<arch>.tar.gz"; nothing for any other name.
std::optional<ReleaseName> parse_release_name(std::string_view file_name);

// The "file:" field of a minisign trusted comment (fields are separated by tabs).
std::optional<std::string> signed_file_name(std::string_view trusted_comment);

// An "https:" address, or a loopback "http:" one (127.0.0.1, [::1], localhost) when allowed.
Status<std::string> check_download_address(std::string_view url, bool allow_loopback_http);

// The verified trusted comment names this architecture's release archive of `offered`, and
// `offered` is newer than `current`.
Status<std::string> check_signed_release(std::string_view trusted_comment, std::string_view offered,
                                         std::string_view current);

}  // namespace kivoro
