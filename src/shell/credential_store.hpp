#pragma once

// The platform's credential store (Secret Service on Linux, Keychain on macOS): one text per
// name under the application's service name. Each call waits for the store, at most
// `kCredentialTimeout`, while the event loop keeps running.

#include <chrono>
#include <optional>
#include <string>

#include "records/result.hpp"

namespace kivoro::shell {

inline constexpr std::chrono::milliseconds kCredentialTimeout{15'000};

// The stored text, nothing when the name holds none; a failure when the store cannot be used.
Result<std::optional<std::string>, std::string> read_credential(const std::string& service,
                                                                const std::string& name);
Status<std::string> write_credential(const std::string& service, const std::string& name,
                                     const std::string& text);
// Removing a name that holds nothing succeeds.
Status<std::string> delete_credential(const std::string& service, const std::string& name);

}  // namespace kivoro::shell
