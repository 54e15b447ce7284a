// plugin:event|…: listening is done by the page's shell script; emit sends to every page.

#include "shell/ops/shell_operations.hpp"

namespace kivoro::shell {

namespace {

using nlohmann::json;

const OperationEntry kEventOperations[] = {
    {"listen",
     [](ShellEnv&, const CommandArgs& args) -> OperationResult {
         KIVORO_ARG(event, args.required<std::string>("event"));
         return json(event);
     }},
    {"unlisten", [](ShellEnv&, const CommandArgs&) -> OperationResult { return json(nullptr); }},
    {"emit",
     [](ShellEnv& env, const CommandArgs& args) -> OperationResult {
         KIVORO_ARG(event, args.required<std::string>("event"));
         KIVORO_ARG(payload, args.raw("payload"));
         env.broadcast(event, payload ? *payload : std::string_view("null"));
         return json(nullptr);
     }},
};

}  // namespace

std::span<const OperationEntry> event_operations() {
    return kEventOperations;
}

}  // namespace kivoro::shell
