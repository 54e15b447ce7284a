#pragma once

// Keeping the main window's size and position within what the screens can show. Values come
// from the page or the store and may be anything an integer can hold; the window system (and
// the renderer behind it) cannot take a framebuffer far beyond the desktop.

#include <cstdint>
#include <span>

#include "lib/window/window_handle.hpp"

namespace kivoro {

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

// A window that shares less than kWindowKeptVisible pixels each way with every screen (a gap
// between screens, a screen that is gone) moves onto the first screen, the primary one, whole
// where it fits; otherwise it stays. No screens: it stays.
PhysicalPosition onto_a_screen(PhysicalPosition position, PhysicalSize size,
                               std::span<const DesktopBounds> screens);

// Keeps a window on a work area after it moved, grew or lost its screen: whole where it fits; on
// an axis where it does not, as much of it as the work area holds with `part` (window pixels,
// such as a header with its close button) on it, or the part's start when the part alone is
// larger. The work area is the one holding most of `part` on screen, the first (the primary
// screen's) when none holds any of it. No work areas: the window stays.
PhysicalPosition keep_on_work_area(PhysicalPosition position, PhysicalSize size,
                                   const DesktopBounds& part,
                                   std::span<const DesktopBounds> work_areas);

}  // namespace kivoro
