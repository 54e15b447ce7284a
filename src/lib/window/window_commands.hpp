#pragma once

// Storing the main window's geometry on request of the web UI.

#include <cstdint>
#include <optional>
#include <string>

#include "lib/app/app_state.hpp"
#include "lib/window/window_handle.hpp"

namespace kivoro {

struct WindowState {
    bool always_on_top = true;
    double scale = 1.0;
    double opacity = 1.0;
    // The pet's centre in the window (physical pixels from its corner), when the page knows it.
    std::optional<std::uint32_t> pet_x = std::nullopt;
    std::optional<std::uint32_t> pet_y = std::nullopt;
};

// Sets always-on-top on the window, reads its outer position and size and stores them (at
// least 200 x 206) with the given state; the pet's point is kept only inside that size.
Status<std::string> persist_window_state(AppState& state, const MainWindowLookup& main_window,
                                         const WindowState& window_state);

// Sets the flag and stores it with the window's geometry and the stored scale and opacity.
Status<std::string> update_always_on_top(AppState& state, const MainWindowLookup& main_window,
                                         bool always_on_top);

// Stores the window's position and size with the stored always-on-top flag, scale and opacity:
// the shell's save on the way out, when the page has nothing more to say.
Status<std::string> persist_window_place(AppState& state, const MainWindowLookup& main_window);

}  // namespace kivoro
