/*
 * Decides whether an offered update may be fetched and whether a signed archive is the release
 * that was offered. The address check looks only at the text of the address, before any request.
 * The release check works from the trusted comment: it takes out the file name, splits it into
 * version and architecture, and compares these with the offer, this build and the running version.
 * It does not verify the signature itself, so the comment must come from a successful
 * verification.
 */
#include "lib/updater/update_trust.hpp"

#include <algorithm>

#include "lib/updater/update_feed.hpp"
#include "records/text.hpp"

namespace kivoro {

namespace {

constexpr std::string_view kReleasePrefix = "kivoro_";
constexpr std::string_view kReleaseSuffix = ".tar.gz";
constexpr std::string_view kLoopbackHosts[] = {"127.0.0.1", "::1", "localhost"};

// The host of an address's authority ("user@" is not taken: nothing is hidden in front of the
// host), without the brackets of an IPv6 host; nothing when it cannot be read.
std::optional<std::string> host_of(std::string_view authority) {
    if (authority.find('@') != std::string_view::npos) return std::nullopt;
    std::string_view host;
    if (authority.starts_with('[')) {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        // For "[::1]:8080" the bracket closes at 4, so the host is the three characters "::1" and
        // ":8080" remains. Anything but a port after the bracket is refused.
        host = authority.substr(1, close - 1);
        authority.remove_prefix(close + 1);
        if (!authority.empty() && !authority.starts_with(':')) return std::nullopt;
    } else {
        host = authority.substr(0, authority.find(':'));
    }
    return lowercase_ascii(host);
}

bool is_loopback_http(std::string_view url) {
    constexpr std::string_view kHttp = "http://";
    if (!starts_with_ascii_nocase(url, kHttp)) return false;
    url.remove_prefix(kHttp.size());
    // The authority ends at the first "/", "?" or "#": "LOCALHOST:8080/a" gives the host
    // "localhost". The host must equal a listed name, so a longer name that merely begins with
    // "localhost" does not pass.
    const auto host = host_of(url.substr(0, url.find_first_of("/?#")));
    return host && std::find(std::begin(kLoopbackHosts), std::end(kLoopbackHosts), *host) !=
                       std::end(kLoopbackHosts);
}

}  // namespace

std::string release_archive_name(std::string_view version, std::string_view arch) {
    std::string name(kReleasePrefix);
    name.append(version).append("_").append(arch).append(kReleaseSuffix);
    return name;
}

std::optional<ReleaseName> parse_release_name(std::string_view file_name) {
    if (!file_name.starts_with(kReleasePrefix) || !file_name.ends_with(kReleaseSuffix)) {
        return std::nullopt;
    }
    file_name.remove_prefix(kReleasePrefix.size());
    file_name.remove_suffix(kReleaseSuffix.size());
    // A version holds no "_"; the architecture may ("x86_64").
    const std::size_t cut = file_name.find('_');
    // "kivoro_1.4.0_x86_64.tar.gz" leaves "1.4.0_x86_64", cut at 5 into "1.4.0" and "x86_64". An
    // empty version or architecture is refused.
    if (cut == 0 || cut == std::string_view::npos || cut + 1 == file_name.size()) {
        return std::nullopt;
    }
    return ReleaseName{std::string(file_name.substr(0, cut)),
                       std::string(file_name.substr(cut + 1))};
}

std::optional<std::string> signed_file_name(std::string_view trusted_comment) {
    constexpr std::string_view kField = "file:";
    // Takes one tab-separated field per round; the first "file:" field wins, and the last field is
    // the one with no tab after it.
    while (true) {
        const std::size_t tab = trusted_comment.find('\t');
        const std::string_view field = trusted_comment.substr(0, tab);
        if (field.starts_with(kField)) return std::string(field.substr(kField.size()));
        if (tab == std::string_view::npos) return std::nullopt;
        trusted_comment.remove_prefix(tab + 1);
    }
}

Status<std::string> check_download_address(std::string_view url, bool allow_loopback_http) {
    constexpr std::string_view kHttps = "https://";
    if (starts_with_ascii_nocase(url, kHttps) && url.size() > kHttps.size()) return {};
    if (allow_loopback_http && is_loopback_http(url)) return {};
    return fail("update refused: the download address is not an https: address");
}

Status<std::string> check_signed_release(std::string_view trusted_comment, std::string_view offered,
                                         std::string_view current) {
    const auto file = signed_file_name(trusted_comment);
    if (!file) return fail("update refused: its signature names no release archive");
    const auto release = parse_release_name(*file);
    if (!release)
        return fail("update refused: the signed file " + *file + " is not a release archive");
    if (release->arch != update_arch()) {
        return fail("update refused: the signed archive is for " + release->arch + ", not " +
                    update_arch());
    }
    // Compared as text, so "1.4.0-rc1" does not match "1.4.0", though is_newer_version ranks them
    // equal. This ties the feed's claim to the signed name: an older signed archive cannot be
    // offered under a higher number.
    if (release->version != offered) {
        return fail("update refused: the signed archive is version " + release->version +
                    ", but the feed offers " + std::string(offered));
    }
    // Tested on the signed version, so the rule also holds for an update that did not come through
    // read_update_feed.
    if (!is_newer_version(release->version, current)) {
        return fail("update refused: version " + release->version +
                    " is not newer than the running version " + std::string(current));
    }
    return {};
}

}  // namespace kivoro
