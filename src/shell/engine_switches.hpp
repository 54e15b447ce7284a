#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kivoro::shell {

// The QApplication's arguments: the program, then the web engine's switches after the marker
// the web engine looks for, ours first and then `user_flags` (the QTWEBENGINE_CHROMIUM_FLAGS the
// user set), so that the user's win where both name one. With `reduce_motion` the page's
// prefers-reduced-motion matches.
std::vector<std::string> application_arguments(std::string_view program,
                                               std::optional<std::string_view> user_flags,
                                               bool reduce_motion = false);

// The same for this start; moves QTWEBENGINE_CHROMIUM_FLAGS into the arguments and clears it,
// so that programs the app starts do not inherit it. Runs before the QApplication exists.
std::vector<std::string> take_application_arguments(std::string_view program,
                                                    bool reduce_motion = false);

// Malloc settings for the web engine's helper processes, read when they start: freed memory goes
// back to the system at once instead of the renderer keeping its peak (tens of MiB after each
// redraw of the glow). `begin` sets GLIBC_TUNABLES unless the user set it, and says whether it
// did; `end` takes it away again once the web engine has started its helpers, so that programs
// the app starts later do not inherit it.
bool begin_engine_allocator();
void end_engine_allocator(bool began);

}  // namespace kivoro::shell
