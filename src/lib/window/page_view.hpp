#pragma once

// What the page last told the shell of its window (plugin:window|set_page_view): whether the
// companion panel is open, on which side of the pet, and where the pet's centre is in the window.
// The shell keeps it; when the renderer is lost, the page loaded in its place finds it as
// window.__KIVORO_SHELL__.recovered, with the pet's point on the screen, and comes back as the
// lost page was.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "lib/window/window_handle.hpp"
#include "records/result.hpp"

namespace kivoro {

// The largest coordinate of the pet's point in the window (the X protocol's 16-bit range).
inline constexpr std::int64_t kPageViewMaxCoordinate = 32767;

struct PageView {
    bool panel_open = false;
    // The panel's side of the pet: "left" or "right".
    bool panel_left = false;
    // The pet's centre in the window, physical pixels from its corner.
    std::int32_t pet_x = 0;
    std::int32_t pet_y = 0;
    bool operator==(const PageView&) const = default;
};

// The page's view from its call's arguments: `panel_side` "left" or "right", the pet's point
// inside 0..kPageViewMaxCoordinate; otherwise the refusal's text.
Result<PageView, std::string> page_view_of(bool panel_open, std::string_view panel_side,
                                           std::int64_t pet_x, std::int64_t pet_y);

// window.__KIVORO_SHELL__.recovered as JSON text for the page loaded after a loss, the window at
// `window_at` (physical pixels):
//   {"panelOpen":true,"panelSide":"right","petScreenPoint":{"x":412,"y":318}}
// with the pet's point on the screen in physical pixels; "null" when the page told nothing.
std::string recovered_view_json(const std::optional<PageView>& view, PhysicalPosition window_at);

}  // namespace kivoro
