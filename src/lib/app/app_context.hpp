#pragma once

// The fixed description of the bundle that the window shell runs with: identity, the one
// window, the updater settings, the permission set and the embedded assets.

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lib/app/embedded_assets.hpp"
#include "records/result.hpp"

namespace kivoro {

struct WindowConfig {
    std::string label;
    std::string url;
    std::string title;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t min_width = 0;
    std::uint32_t min_height = 0;
    bool transparent = false;
    bool decorations = true;
    bool shadow = true;
    bool always_on_top = false;
};

struct UpdaterConfig {
    std::vector<std::string> endpoints;
    std::string pubkey;  // minisign public key, Base64; empty means no update is installed
};

// Operations of the shell that a window's pages may call, keyed "group:operation".
struct PermissionSet {
    std::vector<std::string> windows;
    std::set<std::string, std::less<>> granted;
};

struct AppContext {
    std::string product_name;
    std::string version;
    std::string identifier;
    std::string description;
    std::vector<WindowConfig> windows;
    UpdaterConfig updater;
    PermissionSet permissions;
    AssetTable assets;
    std::span<const unsigned char> window_icon_rgba;
};

Result<AppContext> build_app_context(const AssetTable& assets, std::string_view bundle_json,
                                     std::string_view permissions_json,
                                     std::span<const unsigned char> window_icon_rgba);

const WindowConfig* find_window_config(const AppContext& context, std::string_view label);

// Splits "plugin:<group>|<operation>"; nothing for any other name.
struct ShellOperationName {
    std::string group;
    std::string operation;
};
std::optional<ShellOperationName> parse_shell_operation(std::string_view name);

// Whether pages of `window` may call the operation.
bool is_granted(const PermissionSet& permissions, std::string_view window,
                const ShellOperationName& op);

}  // namespace kivoro
