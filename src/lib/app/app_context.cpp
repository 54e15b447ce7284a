/*
 * Turns two JSON texts into an AppContext and answers questions about it. build_app_context hands
 * back either a complete context or one error text, since exceptions from parsing and reading end
 * in its catch. Calls to the shell take a second path: parse_shell_operation splits the name, and
 * is_granted looks the two parts up in the permission set.
 */
#include "lib/app/app_context.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace kivoro {

namespace {

using nlohmann::json;

// Only the label is required, but a present value of the wrong type throws as well. The fallbacks
// here replace those of WindowConfig: a window without a width gets 800, not 0.
WindowConfig read_window(const json& w) {
    WindowConfig config;
    config.label = w.at("label").get<std::string>();
    config.url = w.value("url", "index.html");
    config.title = w.value("title", "");
    config.width = w.value("width", 800u);
    config.height = w.value("height", 600u);
    config.min_width = w.value("minWidth", 0u);
    config.min_height = w.value("minHeight", 0u);
    config.transparent = w.value("transparent", false);
    config.decorations = w.value("decorations", true);
    config.shadow = w.value("shadow", true);
    config.always_on_top = w.value("alwaysOnTop", false);
    return config;
}

}  // namespace

Result<AppContext> build_app_context(const AssetTable& assets, std::string_view bundle_json,
                                     std::string_view permissions_json,
                                     std::span<const unsigned char> window_icon_rgba) {
    try {
        const json bundle = json::parse(bundle_json);
        const json permissions = json::parse(permissions_json);
        AppContext context;
        context.product_name = bundle.at("productName").get<std::string>();
        context.version = bundle.at("version").get<std::string>();
        context.identifier = bundle.at("identifier").get<std::string>();
        context.description = bundle.value("description", "");
        for (const json& w : bundle.at("app").at("windows"))
            context.windows.push_back(read_window(w));
        // The contains checks come first because operator[] on a const json must not be given a
        // missing key.
        if (bundle.contains("plugins") && bundle["plugins"].contains("updater")) {
            const json& updater = bundle["plugins"]["updater"];
            context.updater.endpoints = updater.value("endpoints", std::vector<std::string>{});
            context.updater.pubkey = updater.value("pubkey", "");
        }
        context.permissions.windows = permissions.at("windows").get<std::vector<std::string>>();
        for (const json& p : permissions.at("permissions")) {
            context.permissions.granted.insert(p.get<std::string>());
        }
        context.assets = assets;
        // This is a span, so the caller's icon bytes have to outlive the context.
        context.window_icon_rgba = window_icon_rgba;
        if (find_window_config(context, "main") == nullptr) {
            return fail("the bundle configuration has no window \"main\"");
        }
        return context;
    } catch (const std::exception& e) {
        return fail(std::string("invalid bundle configuration: ") + e.what());
    }
}

// The first match wins when labels repeat. The pointer leads into context.windows and dangles once
// that vector reallocates or is destroyed.
const WindowConfig* find_window_config(const AppContext& context, std::string_view label) {
    for (const WindowConfig& w : context.windows) {
        if (w.label == label) return &w;
    }
    return nullptr;
}

std::optional<ShellOperationName> parse_shell_operation(std::string_view name) {
    constexpr std::string_view prefix = "plugin:";
    if (name.substr(0, prefix.size()) != prefix) return std::nullopt;
    name.remove_prefix(prefix.size());
    const auto bar = name.find('|');
    // "plugin:a|b" gives a and b, while "plugin:|b", "plugin:a|" and "plugin:a" give nothing. Only
    // the first bar splits, so "plugin:a|b|c" has the operation "b|c".
    if (bar == std::string_view::npos || bar == 0 || bar + 1 == name.size()) return std::nullopt;
    return ShellOperationName{std::string(name.substr(0, bar)), std::string(name.substr(bar + 1))};
}

bool is_granted(const PermissionSet& permissions, std::string_view window,
                const ShellOperationName& op) {
    const bool window_listed = std::find(permissions.windows.begin(), permissions.windows.end(),
                                         window) != permissions.windows.end();
    // The permission texts join the parts with a colon, not the bar of the call: "plugin:a|b"
    // needs the entry "a:b", matched exactly.
    return window_listed && permissions.granted.contains(op.group + ":" + op.operation);
}

}  // namespace kivoro
