#pragma once

// What the core may do with the main window, in physical pixels of the outer frame. The window
// shell fills in the functions; each reports a failure as "runtime error: <message>". A command
// on a worker gets a handle whose changes are queued to the window's thread, ahead of its reply,
// and whose reads fail unless they were made when it was called (window_as_called).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/settings.hpp"
#include "records/records.hpp"
#include "records/result.hpp"

namespace kivoro {

struct PhysicalPosition {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

struct PhysicalSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// A rectangle of the desktop in physical pixels: one screen, or the bounds of them all.
struct DesktopBounds {
    std::int64_t left = 0;
    std::int64_t top = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
};

struct WindowHandle {
    std::function<Status<std::string>(PhysicalSize)> set_min_size;
    std::function<Status<std::string>(PhysicalSize)> set_size;
    std::function<Status<std::string>(PhysicalPosition)> set_position;
    std::function<Status<std::string>(bool)> set_always_on_top;
    std::function<Result<PhysicalPosition>()> outer_position;
    std::function<Result<PhysicalSize>()> outer_size;
    // Each screen, the primary one first; may be left empty.
    std::function<std::vector<DesktopBounds>()> screens;
};

// Finds the window "main"; nothing when there is none.
using MainWindowLookup = std::function<std::optional<WindowHandle>()>;

inline constexpr PhysicalSize kMinimumWindowSize{kMinWindowWidth, kMinWindowHeight};

inline std::string window_runtime_error(std::string_view message) {
    return "runtime error: " + std::string(message);
}

// The window as a command finds it when it is called: its outer position and size are read at
// once, on the calling thread; the rest goes through `lookup` wherever the command runs later.
// When there is no window now, the command finds none.
MainWindowLookup window_as_called(const MainWindowLookup& lookup);

// Puts stored geometry onto the window: minimum size, size (at least 200 x 206), position (moved
// onto the primary screen when it lies off every screen), always-on-top. Stops at the first
// failing step; earlier steps stay applied.
Status<std::string> apply_window_settings(const WindowHandle& window,
                                          const WindowSettings& settings);

}  // namespace kivoro
