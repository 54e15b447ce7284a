#pragma once

// The update feed: a JSON record {version, notes, pub_date, platforms: {"<os>-<arch>":
// {url, signature}}} at the feed address, where "{{current_version}}", "{{target}}" and
// "{{arch}}" are filled in. A reply of 204 means no update.

#include <optional>
#include <string>
#include <string_view>

#include "records/result.hpp"

namespace kivoro {

struct UpdateInfo {
    std::string version;
    std::string current_version;
    std::string notes;
    std::optional<std::string> pub_date;
    std::string url;
    std::string signature;  // the minisign signature file, or its Base64
};

// The platform key of this build, e.g. "linux-x86_64".
std::string update_target();
// The machine architecture of this build, e.g. "x86_64".
std::string update_arch();

std::string fill_feed_address(std::string_view address, std::string_view current_version);

// True when `candidate` ("1.2.3", an optional leading "v") is above `current`; a text that is
// not a version is never newer.
bool is_newer_version(std::string_view candidate, std::string_view current);

// The update the feed offers this platform, nothing when it offers no newer version.
Result<std::optional<UpdateInfo>, std::string> read_update_feed(std::string_view body,
                                                                std::string_view current_version);

}  // namespace kivoro
