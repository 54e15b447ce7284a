#pragma once

#include <string>

#include "shell/ops/shell_operations.hpp"

namespace kivoro::shell {

// Runs an operation on argument text, read the way the bridge reads it.
inline OperationResult run_on_text(ShellEnv& env, const ShellOperationName& op,
                                   const std::string& args) {
    return run_shell_operation(env, op,
                               CommandArgs::read("plugin:" + op.group + "|" + op.operation, args));
}

}  // namespace kivoro::shell
