/*
 * Measures how far the pointer is from the window's rectangle and turns the distance beyond the
 * margin into a waiting time. It keeps no state between calls, so the caller has to pass fresh
 * positions each time.
 */
#include "lib/window/pointer_watch.hpp"

#include <algorithm>
#include <cmath>

namespace kivoro {

namespace {

// Distance from `p` to the span [lo, hi), 0 inside.
double gap(double p, double lo, double hi) {
    if (p < lo) return lo - p;
    // The span excludes hi, so its last inside pixel is hi - 1 and the distance at hi is already
    // 1: for [100, 300), 299 gives 0 and 300 gives 1.
    if (p >= hi) return p - hi + 1;
    return 0;
}

}  // namespace

PointerLook look_at_pointer(PhysicalPosition pointer, PhysicalPosition window_at,
                            PhysicalSize window_size, double margin, double scale) {
    // The finite tests matter because NaN compares false with everything and would otherwise reach
    // the cast to an integer at the end.
    if (!std::isfinite(scale) || scale < 1) scale = 1;
    if (!std::isfinite(margin) || margin < 0) margin = 0;
    const double dx =
        gap(pointer.x, window_at.x, static_cast<double>(window_at.x) + window_size.width);
    const double dy =
        gap(pointer.y, window_at.y, static_cast<double>(window_at.y) + window_size.height);
    const double away = std::hypot(dx, dy) / scale;  // logical pixels
    if (away <= margin) return {true, kPointerLookNearMs};
    // With scale 2, a gap of 400 physical pixels is 200 logical; a margin of 100 leaves 100, so
    // the next look is in 50 ms. Rounding down keeps the look from coming late, and the clamp
    // holds it within 20 to 90 ms.
    const double ms = (away - margin) / kPointerSpeedPxPerMs;
    return {false, static_cast<std::int32_t>(std::clamp(std::floor(ms),
                                                        static_cast<double>(kPointerLookMinMs),
                                                        static_cast<double>(kPointerLookMaxMs)))};
}

}  // namespace kivoro
