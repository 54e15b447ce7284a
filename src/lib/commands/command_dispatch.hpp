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
// Reads a command's argument text; called on the thread the command runs on.
using ArgsReader = std::function<Result<CommandArgs>()>;

// `reply` is called exactly once. A name that is not a command is answered at once with
// "Command {name} not found". Every command runs off the calling thread, started in the order
// the calls came, on the runtime's in-order thread (`run_in_order`): the store commands one at a
// time there, the backup export, import and reset among them, which first wait for the chats
// started before them to be answered. The task commands (chat, speech, transcription) each start
// on a thread of their own (`spawn`) once the calls before them ran; the store commands after a
// chat do not wait for it. `reply` is called on the thread the command ran on. The window
// commands read the window's position and size on the calling thread.
void dispatch_command(const std::shared_ptr<AppState>& state, const Host& host,
                      std::string_view name, std::string_view args_json, const CommandReply& reply);

// The same with the argument text read by `read` where the command runs. A failed read
// answers with its error.
void dispatch_command(const std::shared_ptr<AppState>& state, const Host& host,
                      std::string_view name, ArgsReader read, const CommandReply& reply);

// The largest argument text of any call, in UTF-8 bytes: above the largest backup an import
// takes, with room for its object around it.
inline constexpr std::size_t kMaxCommandArgsBytes = kMaxBackupTextBytes + 1'048'576;

// "invalid args `args` for command `{name}`: the argument text is larger than {N} bytes"
std::string args_too_large_error(std::string_view name);

}  // namespace kivoro
