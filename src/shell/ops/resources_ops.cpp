// plugin:resources|close: drops a handle the page holds (an image, a menu or item, a tray
// icon). A tray icon stays until plugin:tray|remove_by_id; a menu stays while a menu or tray
// icon still uses it.

#include "shell/ops/resource_table.hpp"
#include "shell/ops/shell_operations.hpp"

namespace kivoro::shell {

namespace {

const OperationEntry kResourcesOperations[] = {
    {"close",
     [](ShellEnv&, const CommandArgs& args) -> OperationResult {
         KIVORO_ARG(rid, args.required<std::uint32_t>("rid"));
         KIVORO_ARG(closed, close_resource(rid));
         return nlohmann::json(nullptr);
     }},
};

}  // namespace

std::span<const OperationEntry> resources_operations() {
    return kResourcesOperations;
}

}  // namespace kivoro::shell
