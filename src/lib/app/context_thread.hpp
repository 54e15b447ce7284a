#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "records/result.hpp"

namespace kivoro {

inline constexpr std::size_t kContextThreadStack = 8 * 1024 * 1024;

// Runs `task` on a new thread with an 8 MiB stack and waits for it. Fails with
// "unable to create thread with 8MiB stack: <system error>" when the thread cannot start.
Status<std::string> run_on_context_thread(const std::function<void()>& task);

}  // namespace kivoro
