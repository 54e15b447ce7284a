// plugin:app|…: the application's identity.

#include <QtGlobal>

#include "shell/ops/shell_operations.hpp"

namespace kivoro::shell {

namespace {

using nlohmann::json;

// The application listeners (the back button) belong to phones.
constexpr char kMobileOnly[] = "application listeners exist only on Android";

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
