#pragma once

// Whether the pointer is near the main window, and when to look again. The page follows the
// pointer closely only while it is near; a look far away is timed so that a pointer moving at
// a brisk hand's speed cannot come near before the next one, and a pointer that jumps near (a
// flick) is seen within one tick of the page's low-power clock (125 ms) with time to spare.

#include <cstdint>

#include "lib/window/window_handle.hpp"

namespace kivoro {

// How fast a hand moves the pointer, in logical pixels per millisecond.
inline constexpr double kPointerSpeedPxPerMs = 2.0;
inline constexpr std::int32_t kPointerLookMinMs = 20;
inline constexpr std::int32_t kPointerLookMaxMs = 90;
// While near: only the pointer's leaving is looked for.
inline constexpr std::int32_t kPointerLookNearMs = 100;

struct PointerLook {
    bool near = false;
    std::int32_t next_ms = kPointerLookMaxMs;
};

// `pointer`, `window_at` and `window_size` in physical pixels; `margin` in logical pixels and
// `scale` the window's device pixel ratio (at least 1 is assumed where it is not a number).
PointerLook look_at_pointer(PhysicalPosition pointer, PhysicalPosition window_at,
                            PhysicalSize window_size, double margin, double scale);

}  // namespace kivoro
