// plugin:app|…: the application's identity.

#include <QtGlobal>

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>

#include "shell/main_window.hpp"
#include "shell/ops/shell_operations.hpp"
#include "shell/web_page.hpp"

namespace kivoro::shell {

namespace {

using nlohmann::json;

// The application listeners (the back button) belong to phones.
constexpr char kMobileOnly[] = "application listeners exist only on Android";

// The languages the page shows.
constexpr std::string_view kLanguages[] = {"en", "id"};

const OperationEntry kAppOperations[] = {
    {"version",
     [](ShellEnv& env, const CommandArgs&) -> OperationResult {
         return json(env.context.version);
     }},
    {"name",
     [](ShellEnv& env, const CommandArgs&) -> OperationResult {
         return json(env.context.product_name);
     }},
    {"identifier",
     [](ShellEnv& env, const CommandArgs&) -> OperationResult {
         return json(env.context.identifier);
     }},
    // "deb" from the Debian package; null for a build folder or an unpacked release.
    {"bundle_type",
     [](ShellEnv&, const CommandArgs&) -> OperationResult {
         const auto& type = installed_bundle_type();
         return type ? json(*type) : json(nullptr);
     }},
    {"register_listener",
     [](ShellEnv&, const CommandArgs&) -> OperationResult { return fail(kMobileOnly); }},
    {"remove_listener",
     [](ShellEnv&, const CommandArgs&) -> OperationResult { return fail(kMobileOnly); }},
    // The page's language, which the app's own dialogs speak from then on.
    {"set_language",
     [](ShellEnv& env, const CommandArgs& args) -> OperationResult {
         KIVORO_ARG(window, main_window_of(env));
         KIVORO_ARG(language, args.required<std::string>("language"));
         const auto known = std::find(std::begin(kLanguages), std::end(kLanguages), language);
         if (known == std::end(kLanguages)) {
             return fail("invalid args `language`: expected \"en\" or \"id\"");
         }
         window->kivoro_page()->set_language(*known);
         return json(nullptr);
     }},
    {"shell_version",
     [](ShellEnv&, const CommandArgs&) -> OperationResult {
         return json(std::string(qVersion()));
     }},
};

}  // namespace

std::span<const OperationEntry> app_operations() {
    return kAppOperations;
}

}  // namespace kivoro::shell
