#include "lib/app/app_context.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace kivoro {
namespace {

std::string read_source(const std::string& relative) {
    std::ifstream in(std::string(KIVORO_SOURCE_DIR) + "/" + relative);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string brotli(const std::string& data) {
    std::string out(BrotliEncoderMaxCompressedSize(data.size()) + 16, '\0');
    size_t size = out.size();
    BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, data.size(),
                          reinterpret_cast<const uint8_t*>(data.data()), &size,
                          reinterpret_cast<uint8_t*>(out.data()));
    out.resize(size);
    return out;
}

AppContext bundle_context() {
    auto context = build_app_context({}, read_source("bundle/bundle.json"),
                                     read_source("bundle/permissions.json"), {});
    EXPECT_TRUE(context.ok()) << (context.ok() ? "" : context.error());
    return std::move(context).value();
}

TEST(AppContext, CarriesTheIdentityAndTheOneWindow) {
    const AppContext context = bundle_context();
    EXPECT_EQ(context.product_name, "Kivoro");
    EXPECT_EQ(context.version, "0.1.10");
    EXPECT_EQ(context.identifier, "com.kivoro.desktop");
    ASSERT_EQ(context.windows.size(), 1u);
    const WindowConfig* main = find_window_config(context, "main");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->title, "Kivoro");
    EXPECT_EQ(main->width, 240u);
    EXPECT_EQ(main->height, 240u);
    EXPECT_EQ(main->min_width, 200u);
    EXPECT_EQ(main->min_height, 206u);
    EXPECT_TRUE(main->transparent);
    EXPECT_FALSE(main->decorations);
    EXPECT_FALSE(main->shadow);
    EXPECT_TRUE(main->always_on_top);
    // No update key is built in: nothing would be installed until one is configured.
    EXPECT_TRUE(context.updater.pubkey.empty());
}

TEST(AppContext, GrantsExactlyTheListedOperationsToTheMainWindow) {
    const AppContext context = bundle_context();
    // The 122 shell and plugin operations and the three of the credential store.
    EXPECT_EQ(context.permissions.granted.size(), 125u);
    struct Case {
        const char* name;
        const char* window;
        bool granted;
    };
    const Case cases[] = {
        {"plugin:window|outer_position", "main", true},
        {"plugin:window|set_ignore_cursor_events", "main", true},
        {"plugin:window|start_dragging", "main", true},
        {"plugin:autostart|is_enabled", "main", true},
        {"plugin:fs|write_text_file", "main", true},
        // A dropped file's size, and whether the window takes a drag of files.
        {"plugin:fs|stat", "main", true},
        {"plugin:window|set_file_drops", "main", true},
        // The pass-through poll's one reading.
        {"plugin:window|cursor_reading", "main", true},
        {"plugin:window|set_resizable", "main", false},
        {"plugin:window|set_always_on_top", "main", false},
        {"plugin:window|close", "main", false},
        {"plugin:fs|write_file", "main", false},
        {"plugin:fs|remove", "main", false},
        {"plugin:global-shortcut|register", "main", false},
        {"plugin:window|outer_position", "other", false},
    };
    for (const Case& c : cases) {
        auto op = parse_shell_operation(c.name);
        ASSERT_TRUE(op.has_value()) << c.name;
        EXPECT_EQ(is_granted(context.permissions, c.window, *op), c.granted) << c.name;
    }
}

TEST(AppContext, ShellOperationNamesNeedAGroupAndAnOperation) {
    EXPECT_FALSE(parse_shell_operation("bootstrap_bexo").has_value());
    EXPECT_FALSE(parse_shell_operation("plugin:window").has_value());
    EXPECT_FALSE(parse_shell_operation("plugin:|x").has_value());
    EXPECT_FALSE(parse_shell_operation("plugin:window|").has_value());
    auto op = parse_shell_operation("plugin:app|version");
    ASSERT_TRUE(op.has_value());
    EXPECT_EQ(op->group, "app");
    EXPECT_EQ(op->operation, "version");
}

TEST(AppContext, AnUnreadableBundleFails) {
    EXPECT_FALSE(build_app_context({}, "{", read_source("bundle/permissions.json"), {}).ok());
    EXPECT_FALSE(build_app_context(
                     {},
                     R"({"productName":"K","version":"1","identifier":"x","app":{"windows":[]}})",
                     read_source("bundle/permissions.json"), {})
                     .ok());
}

TEST(AssetTable, ServesDecompressedFilesAndNothingElse) {
    const std::string page = "<!doctype html><title>Kivoro</title>";
    const std::string page_br = brotli(page);
    const std::string broken = "not a brotli stream";
    const EmbeddedAsset files[] = {
        {"/index.html", "text/html; charset=utf-8",
         reinterpret_cast<const unsigned char*>(page_br.data()), page_br.size()},
        {"/broken.js", "text/javascript", reinterpret_cast<const unsigned char*>(broken.data()),
         broken.size()},
    };
    const AssetTable table{files, {}};
    auto served = find_asset(table, "/index.html");
    ASSERT_TRUE(served.has_value());
    EXPECT_EQ(served->body, page);
    EXPECT_EQ(served->content_type, "text/html; charset=utf-8");
    EXPECT_FALSE(find_asset(table, "/missing.html").has_value());
    EXPECT_FALSE(find_asset(table, "/INDEX.HTML").has_value());
    EXPECT_FALSE(find_asset(table, "/broken.js").has_value());
}

}  // namespace
}  // namespace kivoro
