#pragma once

// The application's compiled-in files: the built web UI (Brotli-compressed), the bundle
// configuration and the permission set. The table itself is generated at build time.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kivoro {

struct EmbeddedAsset {
    std::string_view path;  // request path, e.g. "/index.html"
    std::string_view content_type;
    const unsigned char* data;  // Brotli stream
    std::size_t size;
};

struct AssetTable {
    std::span<const EmbeddedAsset> files;
    std::span<const std::string_view> script_hashes;  // "'sha256-...'" of each script
};

struct ServedAsset {
    std::string content_type;
    std::string body;
};

// The file for a request path, decompressed; nothing for a path not in the table (or a
// stream that does not decode).
std::optional<ServedAsset> find_asset(const AssetTable& table, std::string_view path);

// Provided by the generated source linked into the application.
AssetTable embedded_web_assets();
std::string_view embedded_bundle_json();
std::string_view embedded_permissions_json();
std::span<const unsigned char> embedded_window_icon_rgba();  // 32 x 32 RGBA

}  // namespace kivoro
