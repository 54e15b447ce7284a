/*
 * Bridges stored settings and the live window through the functions in WindowHandle. One function
 * freezes the geometry reads for a command that runs later, the other applies saved settings in a
 * fixed order.
 */
#include "lib/window/window_handle.hpp"

#include <algorithm>

#include "lib/window/window_bounds.hpp"

namespace kivoro {

MainWindowLookup window_as_called(const MainWindowLookup& lookup) {
    std::optional<WindowHandle> now = lookup();
    // A window that appears after this call is still not found, so the command sees the situation
    // at the moment it was called.
    if (!now) return [] { return std::optional<WindowHandle>(); };
    Result<PhysicalPosition> position = now->outer_position();
    Result<PhysicalSize> size = now->outer_size();
    // Captures copies, since the caller's lookup may be gone when the command runs. The results
    // are kept whole, so a read that failed now reports the same error later.
    return [lookup, position, size]() -> std::optional<WindowHandle> {
        // Looks the window up again for its setters; if it has closed in the meantime, the command
        // finds none.
        std::optional<WindowHandle> later = lookup();
        if (!later) return later;
        later->outer_position = [position] { return position; };
        later->outer_size = [size] { return size; };
        return later;
    };
}

Status<std::string> apply_window_settings(const WindowHandle& window,
                                          const WindowSettings& settings) {
    if (auto r = window.set_min_size(kMinimumWindowSize); !r) return r;
    const PhysicalSize size{std::max(settings.width, kMinimumWindowSize.width),
                            std::max(settings.height, kMinimumWindowSize.height)};
    if (auto r = window.set_size(size); !r) return r;
    // Calling an empty std::function would throw, so an unset screens function counts as no
    // screens, and onto_a_screen then leaves the stored position unchanged. The raised size is
    // passed on, as that is what the window now has.
    const std::vector<DesktopBounds> screens =
        window.screens ? window.screens() : std::vector<DesktopBounds>{};
    const PhysicalPosition at =
        onto_a_screen({settings.position_x, settings.position_y}, size, screens);
    if (auto r = window.set_position(at); !r) return r;
    return window.set_always_on_top(settings.always_on_top);
}

}  // namespace kivoro
