#pragma once

// The shell and plugin operations that pages call as "plugin:<group>|<operation>". The
// permission set is checked by the caller before an operation runs.

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "lib/app/app_context.hpp"
#include "records/result.hpp"

namespace kivoro::shell {

class MainWindow;

struct ShellEnv {
    const AppContext& context;
    MainWindow* window;
    std::function<void(std::string_view event, std::string_view payload_json)> broadcast;
};

using OperationResult = Result<nlohmann::json, std::string>;

OperationResult run_shell_operation(ShellEnv& env, const ShellOperationName& op,
                                    const nlohmann::json& args);

}  // namespace kivoro::shell
