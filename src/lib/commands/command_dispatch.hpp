#pragma once

// Entry of the web UI's named commands: a name and the JSON text of its arguments in, the
// JSON text of the result (or an error text) out through `reply`.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "lib/app/host.hpp"
#include "lib/backup/backup_format.hpp"
#include "lib/commands/command_args.hpp"
#include "records/result.hpp"

namespace kivoro {

struct AppState;

using CommandReply = std::function<void(Result<std::string, std::string>)>;

// `reply` is called exactly once, on the calling thread for synchronous commands and on a
// worker thread for the task commands (chat, speech, transcription, and the backup export,
// import and reset, which may touch the main window from there). A name that is not a command
// is answered with "Command {name} not found".
void dispatch_command(const std::shared_ptr<AppState>& state, const Host& host,
                      std::string_view name, std::string_view args_json, const CommandReply& reply);

// The same with the argument text already read (CommandArgs::read, on any thread). A failed
// read answers with its error once the name is known to be a command.
void dispatch_command(const std::shared_ptr<AppState>& state, const Host& host,
                      std::string_view name, Result<CommandArgs> args, const CommandReply& reply);

// The largest argument text of any call, in UTF-8 bytes: above the largest backup an import
// takes, with room for its object around it.
inline constexpr std::size_t kMaxCommandArgsBytes = kMaxBackupTextBytes + 1'048'576;

// "invalid args `args` for command `{name}`: the argument text is larger than {N} bytes"
std::string args_too_large_error(std::string_view name);

}  // namespace kivoro
