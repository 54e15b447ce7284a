#pragma once

// Child processes of the computer actions: started with posix_spawn from an argument list (never
// a shell), each in its own process group. Waited-for runs have a time-out after which the whole
// group is killed and the child reaped; detached starts are reaped in the background.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/result.hpp"

namespace kivoro {

inline constexpr std::chrono::milliseconds kCommandTimeout{18'000};
inline constexpr std::chrono::milliseconds kCommandPoll{120};

struct CommandOutput {
    std::optional<int> exit_code;  // none when a signal ended the child
    std::string stdout_bytes;
    std::string stderr_bytes;

    bool success() const { return exit_code == 0; }
};

// Runs argv (argv[0] looked up on PATH) with standard output and standard error captured and
// standard input inherited. Errors: the system error text, or "command timed out after {0}
// seconds" when the child ran for `timeout` or longer.
Result<CommandOutput> run_command_output_with_timeout(
    const std::vector<std::string>& argv, std::chrono::milliseconds timeout = kCommandTimeout,
    std::chrono::milliseconds poll = kCommandPoll);

// The same with `input` written to the child's standard input, which is then closed.
Result<CommandOutput> run_command_with_input(const std::vector<std::string>& argv,
                                             std::string_view input,
                                             std::chrono::milliseconds timeout = kCommandTimeout,
                                             std::chrono::milliseconds poll = kCommandPoll);

// Starts argv and does not wait for it; only a failure to start is seen.
Status<std::string> spawn_detached(const std::vector<std::string>& argv);

// The system's text for an errno value, e.g. "No such file or directory (os error 2)".
std::string system_error_text(int error);

}  // namespace kivoro
