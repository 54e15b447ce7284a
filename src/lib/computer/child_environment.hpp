#pragma once

// What a program the app starts inherits: the app's environment without the secrets it read.
// Descriptors are the runner's job (only standard input, output and error reach the child).

#include <string>
#include <string_view>
#include <vector>

namespace kivoro {

// True for the names of the keys and tokens the app reads or may hold: OPENAI_API_KEY,
// GOOGLE_TTS_API_KEY and any name ending in _API_KEY, _TOKEN or _SECRET.
bool is_secret_variable(std::string_view name);

// The "NAME=value" entries of `env` (a NULL-ended list, as `environ`) without the secret ones.
std::vector<std::string> child_environment(char* const* env);

// The entries of `environ` as they are now, NULL-ended. Taken before anything sets a variable,
// they are the strings the process started with: on Linux /proc/self/environ shows those bytes,
// and neither setenv nor unsetenv changes them.
std::vector<char*> environment_entries();

// Overwrites with NULs, in place, the value of each secret "NAME=value" entry of `env` (a
// NULL-ended list, as `environ`); the names stay.
void blank_secret_values(char* const* env);

// Removes the secret variables from this process's environment, once their values have been
// read: the web engine's processes, started later, then never hold them. Their values are
// blanked first, in the environment and in `started_with` (environment_entries() taken at
// start, where a replaced key may still lie), so that the kernel's copy of the start
// environment no longer shows them. Answers the removed "NAME=value" entries (a restart of the
// app hands them to the new copy). Not thread-safe: call it before other threads read the
// environment.
std::vector<std::string> drop_secret_variables(char* const* started_with);

}  // namespace kivoro
