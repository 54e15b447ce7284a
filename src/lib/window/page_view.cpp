/*
 * Checks what the page reports about its window and turns the last report into JSON for a page
 * loaded later. page_view_of is the gate that bounds the pet's point; recovered_view_json relies
 * on a 64-bit sum to move that point from window to screen coordinates.
 */
#include "lib/window/page_view.hpp"

#include <nlohmann/json.hpp>

namespace kivoro {

Result<PageView, std::string> page_view_of(bool panel_open, std::string_view panel_side,
                                           std::int64_t pet_x, std::int64_t pet_y) {
    if (panel_side != "left" && panel_side != "right") {
        return fail(std::string("panelSide must be \"left\" or \"right\""));
    }
    // Tested while the values are still 64-bit, so the narrowing casts below cannot change them:
    // 32767 passes, 32768 and -1 are refused.
    const auto inside = [](std::int64_t v) { return v >= 0 && v <= kPageViewMaxCoordinate; };
    if (!inside(pet_x) || !inside(pet_y)) {
        return fail("petX and petY must be the pet's point in the window, 0 to " +
                    std::to_string(kPageViewMaxCoordinate));
    }
    return PageView{panel_open, panel_side == "left", static_cast<std::int32_t>(pet_x),
                    static_cast<std::int32_t>(pet_y)};
}

// A window at (-100, 50) with the pet at (40, 60) gives the screen point (-60, 110); negative
// results are normal on a screen left of or above the primary one.
std::string recovered_view_json(const std::optional<PageView>& view, PhysicalPosition window_at) {
    if (!view) return "null";
    const nlohmann::json recovered = {
        {"panelOpen", view->panel_open},
        {"panelSide", view->panel_left ? "left" : "right"},
        {"petScreenPoint",
         {{"x", static_cast<std::int64_t>(window_at.x) + view->pet_x},
          {"y", static_cast<std::int64_t>(window_at.y) + view->pet_y}}},
    };
    return recovered.dump();
}

}  // namespace kivoro
