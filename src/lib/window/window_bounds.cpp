/*
 * Works out window sizes and positions that the screens can show, without touching a window
 * itself. Each public function treats the two axes separately with the small helpers at the top,
 * except where a screen has to be chosen, which takes both axes together. Sums are made in 64
 * bits, because stored positions and sizes near the 32-bit limits would overflow, and are narrowed
 * at the end.
 */
#include "lib/window/window_bounds.hpp"

#include <algorithm>
#include <limits>

namespace kivoro {

namespace {

std::uint32_t clamp_side(std::uint32_t side, std::int64_t desktop_side, std::uint32_t least) {
    // Keeps the upper bound from falling below the lower one, which std::clamp requires: a desktop
    // side of 0 with a least of 1 gives 1. A side of 5000 on a 1920 desktop gives 1920.
    const std::int64_t most = std::max<std::int64_t>(desktop_side, least);
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(side, least, most));
}

std::int32_t clamp_axis(std::int32_t at, std::uint32_t side, std::int64_t start,
                        std::int64_t length) {
    // A window narrower than the kept strip has to show its whole side instead. For a side of 200
    // on a desktop from 0 to 1920, 32 pixels stay visible and the position may run from -168 to
    // 1888.
    const std::int64_t visible = std::min<std::int64_t>(kWindowKeptVisible, side);
    const std::int64_t lowest = start - static_cast<std::int64_t>(side) + visible;
    // On a desktop too small for both limits the lower one wins, which keeps the range valid for
    // std::clamp.
    const std::int64_t highest = std::max(lowest, start + length - visible);
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(at, lowest, highest));
}

// How much of [at, at + side) lies in [start, start + length).
std::int64_t overlap(std::int64_t at, std::int64_t side, std::int64_t start, std::int64_t length) {
    // Ranges that do not meet give a negative difference, cut to 0: a window at 2000 on [0, 1920)
    // would give -80.
    return std::max<std::int64_t>(0, std::min(at + side, start + length) - std::max(at, start));
}

std::int32_t inside(std::int32_t at, std::uint32_t side, std::int64_t start, std::int64_t length) {
    // A window longer than the screen leaves just one allowed position, the screen's start. One of
    // 400 at 1800 on [0, 1920) moves to 1520.
    const std::int64_t highest = std::max(start, start + length - static_cast<std::int64_t>(side));
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(at, start, highest));
}

// One axis of keep_on_work_area; `part_at` and `part_side` are already within the window.
std::int64_t keep_axis(std::int64_t at, std::int64_t side, std::int64_t part_at,
                       std::int64_t part_side, std::int64_t start, std::int64_t length) {
    const std::int64_t end = start + length;
    if (side <= length) return std::clamp(at, start, end - side);
    // The part cannot fit, so its start is laid on the area's start and its far end runs off.
    if (part_side >= length) return start - part_at;
    // Here the window is longer than the area but the part is shorter. The limits keep the part
    // inside and leave no area uncovered at either end. A window of 1200 on [0, 1000) with a part
    // of 80 at 1100 may lie from -200 to -180, so a position of 50 becomes -180 and the part shows
    // at 920 to 1000. The range is never empty, because the part lies within the window.
    const std::int64_t lowest = std::max(start - part_at, end - side);
    const std::int64_t highest = std::min(end - part_at - part_side, start);
    return std::clamp(at, lowest, highest);
}

// Saturates instead of wrapping, so an extreme work area cannot flip the sign of the position.
std::int32_t to_position(std::int64_t at) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        at, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

PhysicalSize clamp_window_size(PhysicalSize size, const DesktopBounds& desktop) {
    return {clamp_side(size.width, desktop.width, 1), clamp_side(size.height, desktop.height, 1)};
}

PhysicalSize clamp_window_min_size(PhysicalSize size, const DesktopBounds& desktop) {
    return {clamp_side(size.width, desktop.width, 0), clamp_side(size.height, desktop.height, 0)};
}

PhysicalPosition clamp_window_position(PhysicalPosition position, PhysicalSize size,
                                       const DesktopBounds& desktop) {
    return {clamp_axis(position.x, size.width, desktop.left, desktop.width),
            clamp_axis(position.y, size.height, desktop.top, desktop.height)};
}

PhysicalPosition onto_a_screen(PhysicalPosition position, PhysicalSize size,
                               std::span<const DesktopBounds> screens) {
    if (screens.empty()) return position;
    const std::int64_t wanted_x = std::min<std::int64_t>(kWindowKeptVisible, size.width);
    const std::int64_t wanted_y = std::min<std::int64_t>(kWindowKeptVisible, size.height);
    for (const DesktopBounds& s : screens) {
        // Both axes must pass on the same screen; strips seen on two different screens are not
        // added up.
        if (overlap(position.x, size.width, s.left, s.width) >= wanted_x &&
            overlap(position.y, size.height, s.top, s.height) >= wanted_y) {
            return position;
        }
    }
    const DesktopBounds& primary = screens.front();
    return {inside(position.x, size.width, primary.left, primary.width),
            inside(position.y, size.height, primary.top, primary.height)};
}

PhysicalPosition keep_on_work_area(PhysicalPosition position, PhysicalSize size,
                                   const DesktopBounds& part,
                                   std::span<const DesktopBounds> work_areas) {
    if (work_areas.empty()) return position;
    const std::int64_t width = size.width;
    const std::int64_t height = size.height;
    // Cuts the part down to the window, as keep_axis requires. The start is fixed first and the
    // length then gets what is left: in a window 300 wide, a part at 250 with width 100 keeps 50.
    const std::int64_t part_x = std::clamp<std::int64_t>(part.left, 0, width);
    const std::int64_t part_y = std::clamp<std::int64_t>(part.top, 0, height);
    const std::int64_t part_w = std::clamp<std::int64_t>(part.width, 0, width - part_x);
    const std::int64_t part_h = std::clamp<std::int64_t>(part.height, 0, height - part_y);

    const DesktopBounds* area = &work_areas.front();
    std::int64_t most = 0;
    for (const DesktopBounds& a : work_areas) {
        const std::int64_t shown = overlap(position.x + part_x, part_w, a.left, a.width) *
                                   overlap(position.y + part_y, part_h, a.top, a.height);
        // The strict comparison keeps the earlier area on a tie, and the first one when the part
        // is visible nowhere or has no size.
        if (shown > most) {
            most = shown;
            area = &a;
        }
    }
    return {to_position(keep_axis(position.x, width, part_x, part_w, area->left, area->width)),
            to_position(keep_axis(position.y, height, part_y, part_h, area->top, area->height))};
}

}  // namespace kivoro
