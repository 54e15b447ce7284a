#include "lib/window/pointer_watch.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kivoro {
namespace {

// A 240 x 260 window at (500, 300).
constexpr PhysicalPosition kAt{500, 300};
constexpr PhysicalSize kSize{240, 260};

TEST(PointerWatch, NearWithinTheMarginAndLooksAgainBeforeAHandCouldArrive) {
    struct Case {
        PhysicalPosition pointer;
        double scale;
        bool near;
        std::int32_t next_ms;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {{600, 400}, 1, true, kPointerLookNearMs},   // over the window
        {{452, 400}, 1, true, kPointerLookNearMs},   // 48 px left of it
        {{451, 400}, 1, false, kPointerLookMinMs},   // 49 px: just outside, look soon
        {{787, 500}, 1, true, kPointerLookNearMs},   // 48 px right of its last column
        {{400, 400}, 1, false, 26},                  // 100 px: 52 px to go at 2 px/ms
        {{400, 400}, 2, false, kPointerLookMinMs},   // 50 logical px at scale 2
        {{-400, 400}, 1, false, kPointerLookMaxMs},  // far: never more than the longest wait
        {{-2000000000, 2000000000}, 1, false, kPointerLookMaxMs},
        {{400, 400}, nan, false, 26},  // no scale: taken as 1
        {{400, 400}, 0, false, 26},
    };
    for (const Case& c : cases) {
        const PointerLook look = look_at_pointer(c.pointer, kAt, kSize, 48, c.scale);
        EXPECT_EQ(look.near, c.near) << c.pointer.x << "," << c.pointer.y << " x" << c.scale;
        EXPECT_EQ(look.next_ms, c.next_ms) << c.pointer.x << "," << c.pointer.y << " x" << c.scale;
    }
}

TEST(PointerWatch, DiagonalDistanceCounts) {
    // 40 px left and 40 px above the corner: 56.6 px away, outside a 48 px margin.
    EXPECT_FALSE(look_at_pointer({460, 260}, kAt, kSize, 48, 1).near);
    EXPECT_TRUE(look_at_pointer({470, 270}, kAt, kSize, 48, 1).near);
}

}  // namespace
}  // namespace kivoro
