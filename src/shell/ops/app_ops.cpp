// plugin:app|…: the application's identity.

#include <QtGlobal>

#include "shell/ops/shell_operations.hpp"

namespace kivoro::shell {

namespace {

using nlohmann::json;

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
