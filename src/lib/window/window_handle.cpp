#include "lib/window/window_handle.hpp"

#include <algorithm>

namespace kivoro {

Status<std::string> apply_window_settings(const WindowHandle& window,
                                          const WindowSettings& settings) {
    if (auto r = window.set_min_size(kMinimumWindowSize); !r) return r;
    const PhysicalSize size{std::max(settings.width, kMinimumWindowSize.width),
                            std::max(settings.height, kMinimumWindowSize.height)};
    if (auto r = window.set_size(size); !r) return r;
    if (auto r = window.set_position({settings.position_x, settings.position_y}); !r) return r;
    return window.set_always_on_top(settings.always_on_top);
}

}  // namespace kivoro
