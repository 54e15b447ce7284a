#include "lib/window/window_bounds.hpp"

#include <algorithm>

namespace kivoro {

namespace {

std::uint32_t clamp_side(std::uint32_t side, std::int64_t desktop_side, std::uint32_t least) {
    const std::int64_t most = std::max<std::int64_t>(desktop_side, least);
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(side, least, most));
}

std::int32_t clamp_axis(std::int32_t at, std::uint32_t side, std::int64_t start,
                        std::int64_t length) {
    const std::int64_t visible = std::min<std::int64_t>(kWindowKeptVisible, side);
    const std::int64_t lowest = start - static_cast<std::int64_t>(side) + visible;
    const std::int64_t highest = std::max(lowest, start + length - visible);
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(at, lowest, highest));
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

}  // namespace kivoro
