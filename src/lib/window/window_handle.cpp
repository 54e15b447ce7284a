#include "lib/window/window_handle.hpp"

#include <algorithm>

#include "lib/window/window_bounds.hpp"

namespace kivoro {

Status<std::string> apply_window_settings(const WindowHandle& window,
                                          const WindowSettings& settings) {
    if (auto r = window.set_min_size(kMinimumWindowSize); !r) return r;
    const PhysicalSize size{std::max(settings.width, kMinimumWindowSize.width),
                            std::max(settings.height, kMinimumWindowSize.height)};
    if (auto r = window.set_size(size); !r) return r;
    const std::vector<DesktopBounds> screens =
        window.screens ? window.screens() : std::vector<DesktopBounds>{};
    const PhysicalPosition at =
        onto_a_screen({settings.position_x, settings.position_y}, size, screens);
    if (auto r = window.set_position(at); !r) return r;
    return window.set_always_on_top(settings.always_on_top);
}

}  // namespace kivoro
