/*
 * Turns the reply of an update feed into an update for this build, or into "nothing" when the
 * version it offers is not above the running one. The operating system and architecture are fixed
 * when the code is compiled, and the same two names fill in the feed address and pick the entry
 * under "platforms". Versions pass through one parser, both when a feed is checked and when two
 * versions are compared. No state is kept between calls.
 */
#include "lib/updater/update_feed.hpp"

#include <array>
#include <charconv>
#include <nlohmann/json.hpp>

#include "records/json_values.hpp"
#include "records/text.hpp"

namespace kivoro {

namespace {

using nlohmann::json;

std::optional<std::array<unsigned long, 3>> version_parts(std::string_view text) {
    if (text.starts_with('v')) text.remove_prefix(1);
    // Build metadata and pre-release tags are not compared.
    if (const auto cut = text.find_first_of("-+"); cut != std::string_view::npos) {
        text = text.substr(0, cut);
    }
    std::array<unsigned long, 3> parts{};
    for (std::size_t i = 0; i < 3; ++i) {
        const char* begin = text.data();
        const char* end = text.data() + text.size();
        auto [ptr, ec] = std::from_chars(begin, end, parts[i]);
        if (ec != std::errc() || ptr == begin) return std::nullopt;
        text.remove_prefix(static_cast<std::size_t>(ptr - begin));
        if (i < 2) {
            if (!text.starts_with('.')) return std::nullopt;
            text.remove_prefix(1);
        }
    }
    if (!text.empty()) return std::nullopt;
    return parts;
}

// A missing member and one that is not a string both read as empty, so callers have one case to
// test.
std::string text_field(const json& record, const char* key) {
    const json* value = json_member(record, key);
    return value != nullptr && value->is_string() ? value->get<std::string>() : std::string();
}

const char* arch_name() {
#if defined(__x86_64__)
    return "x86_64";
#elif defined(__aarch64__)
    return "aarch64";
#else
    return "unknown";
#endif
}

const char* os_name() {
#if defined(__APPLE__)
    return "darwin";
#else
    return "linux";
#endif
}

}  // namespace

std::string update_target() {
    return std::string(os_name()) + "-" + arch_name();
}

std::string update_arch() {
    return arch_name();
}

std::string fill_feed_address(std::string_view address, std::string_view current_version) {
    std::string out(address);
    out = replace_all(out, "{{current_version}}", current_version);
    // Only the system name goes in here, unlike update_target(), which joins both:
    // "{{target}}-{{arch}}" becomes "linux-x86_64".
    out = replace_all(out, "{{target}}", os_name());
    out = replace_all(out, "{{arch}}", arch_name());
    return out;
}

bool is_newer_version(std::string_view candidate, std::string_view current) {
    const auto a = version_parts(candidate);
    const auto b = version_parts(current);
    // Arrays compare from the left as numbers, so 1.10.0 is above 1.9.9. "1.4.0-rc1" and "1.4.0"
    // count as equal, so neither is newer than the other.
    return a && b && *a > *b;
}

Result<std::optional<UpdateInfo>, std::string> read_update_feed(std::string_view body,
                                                                std::string_view current_version) {
    // With exceptions turned off, malformed JSON gives a discarded value, which fails the
    // is_object() test below.
    const json feed = json::parse(body, nullptr, false);
    if (!feed.is_object()) return fail("the update feed is not a JSON record");
    UpdateInfo info;
    info.version = text_field(feed, "version");
    // The version is later compared as text with the one in the signed archive name, so "v1.4.0"
    // is kept as "1.4.0".
    if (info.version.starts_with('v')) info.version.erase(0, 1);
    if (!version_parts(info.version)) return fail("the update feed has no valid version");
    // Decided before the platforms are read: a feed with no newer version is "no update" even if
    // it lacks an entry for this platform.
    if (!is_newer_version(info.version, current_version)) return std::optional<UpdateInfo>();
    info.current_version = std::string(current_version);
    info.notes = text_field(feed, "notes");
    if (auto date = text_field(feed, "pub_date"); !date.empty()) info.pub_date = date;
    const json* platforms = json_member(feed, "platforms");
    if (platforms == nullptr || !platforms->is_object()) {
        return fail("the update feed lists no platforms");
    }
    const json* platform = json_member(*platforms, update_target());
    if (platform == nullptr || !platform->is_object()) {
        return fail("the update feed has no update for " + update_target());
    }
    info.url = text_field(*platform, "url");
    info.signature = text_field(*platform, "signature");
    if (!(info.url.starts_with("https://") || info.url.starts_with("http://"))) {
        return fail("the update feed gives no valid download address");
    }
    if (info.signature.empty()) return fail("the update is not signed");
    return std::optional<UpdateInfo>(std::move(info));
}

}  // namespace kivoro
