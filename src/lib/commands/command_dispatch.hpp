#pragma once

// Entry of the web UI's named commands: a name and the JSON text of its arguments in, the
// JSON text of the result (or an error text) out through `reply`.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "lib/app/host.hpp"
#include "records/result.hpp"

namespace kivoro {

struct AppState;

using CommandReply = std::function<void(Result<std::string, std::string>)>;

// `reply` is called exactly once, on the calling thread for synchronous commands and on a
// worker thread for the task commands. A name that is not a command is answered with
// "Command {name} not found".
void dispatch_command(const std::shared_ptr<AppState>& state, const Host& host,
                      std::string_view name, std::string_view args_json, const CommandReply& reply);

}  // namespace kivoro
