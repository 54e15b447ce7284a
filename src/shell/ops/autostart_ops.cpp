// plugin:autostart|…: launch at login.

#include <QCoreApplication>

#include "lib/window/autostart.hpp"
#include "shell/ops/shell_operations.hpp"

namespace kivoro::shell {

namespace {

using nlohmann::json;

// Builds the same entry for all three operations, from the running program's path and the bundle's
// name, identifier and description, so disabling and asking look for what enabling wrote.
Result<AutostartEntry, std::string> entry_of(const ShellEnv& env) {
    // Qt keeps the program's path from its first answer, given at start.
    const std::filesystem::path program(QCoreApplication::applicationFilePath().toStdString());
    return autostart_entry_for(program, env.context.product_name, env.context.identifier,
                               env.context.description);
}

const OperationEntry kAutostartOperations[] = {
    {"enable",
     [](ShellEnv& env, const CommandArgs&) -> OperationResult {
         KIVORO_ARG(entry, entry_of(env));
         // A failure reaches the page with its own error text; success has nothing to tell and
         // answers null.
         if (auto done = enable_autostart(entry); !done) return fail(done.error());
         return json(nullptr);
     }},
    {"disable",
     [](ShellEnv& env, const CommandArgs&) -> OperationResult {
         KIVORO_ARG(entry, entry_of(env));
         if (auto done = disable_autostart(entry); !done) return fail(done.error());
         return json(nullptr);
     }},
    {"is_enabled",
     [](ShellEnv& env, const CommandArgs&) -> OperationResult {
         KIVORO_ARG(entry, entry_of(env));
         // No state is kept here between calls: the entry is built anew and looked up each time,
         // so the answer doesn't rest on an earlier enable or disable.
         return json(autostart_enabled(entry));
     }},
};

}  // namespace

std::span<const OperationEntry> autostart_operations() {
    return kAutostartOperations;
}

}  // namespace kivoro::shell
