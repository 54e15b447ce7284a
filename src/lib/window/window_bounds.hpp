#pragma once

// Keeping the main window's size and position within what the screens can show. Values come
// from the page or the store and may be anything an integer can hold; the window system (and
// the renderer behind it) cannot take a framebuffer far beyond the desktop.

#include <cstdint>

#include "lib/window/window_handle.hpp"

namespace kivoro {

// The bounding rectangle of every screen, in physical pixels.
struct DesktopBounds {
    std::int64_t left = 0;
    std::int64_t top = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
};

// Part of the window that always stays on the desktop, so it can still be reached and dragged.
inline constexpr std::int64_t kWindowKeptVisible = 32;

// Each side at least 1 and at most the desktop's.
PhysicalSize clamp_window_size(PhysicalSize size, const DesktopBounds& desktop);

// A minimum size: as `clamp_window_size`, but 0 stays 0 (no minimum).
PhysicalSize clamp_window_min_size(PhysicalSize size, const DesktopBounds& desktop);

// Moves the top-left corner so that at least kWindowKeptVisible pixels of a window of `size`
// (already clamped) lie on the desktop in each direction. Positions left of or above the
// primary screen stay as they are when a screen is there.
PhysicalPosition clamp_window_position(PhysicalPosition position, PhysicalSize size,
                                       const DesktopBounds& desktop);

}  // namespace kivoro
