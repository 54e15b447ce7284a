#include "lib/window/window_bounds.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace kivoro {
namespace {

constexpr std::uint32_t kU32Max = std::numeric_limits<std::uint32_t>::max();
constexpr std::int32_t kI32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kI32Min = std::numeric_limits<std::int32_t>::min();

// One 1280 x 800 screen, and a second one of 1920 x 1080 left of it.
constexpr DesktopBounds kOne{0, 0, 1280, 800};
constexpr DesktopBounds kTwo{-1920, 0, 3200, 1080};

TEST(WindowBounds, SizesStayWithinTheDesktop) {
    struct Case {
        PhysicalSize in;
        DesktopBounds desktop;
        PhysicalSize size;
        PhysicalSize min_size;
    };
    const Case cases[] = {
        {{240, 240}, kOne, {240, 240}, {240, 240}},
        {{0, 0}, kOne, {1, 1}, {0, 0}},
        {{100000, 100000}, kOne, {1280, 800}, {1280, 800}},
        {{30000, 30000}, kTwo, {3200, 1080}, {3200, 1080}},
        {{kU32Max, kU32Max}, kOne, {1280, 800}, {1280, 800}},
        {{1280, 801}, kOne, {1280, 800}, {1280, 800}},
    };
    for (const Case& c : cases) {
        const PhysicalSize size = clamp_window_size(c.in, c.desktop);
        EXPECT_EQ(size.width, c.size.width) << c.in.width;
        EXPECT_EQ(size.height, c.size.height) << c.in.height;
        const PhysicalSize min_size = clamp_window_min_size(c.in, c.desktop);
        EXPECT_EQ(min_size.width, c.min_size.width) << c.in.width;
        EXPECT_EQ(min_size.height, c.min_size.height) << c.in.height;
    }
}

TEST(WindowBounds, PositionsKeepPartOfTheWindowOnTheDesktop) {
    struct Case {
        PhysicalPosition in;
        DesktopBounds desktop;
        PhysicalPosition out;
    };
    const PhysicalSize window{240, 240};
    const Case cases[] = {
        {{80, 80}, kOne, {80, 80}},
        {{-100, -50}, kOne, {-100, -50}},  // partly off the top-left edge
        {{kI32Max, kI32Max}, kOne, {1280 - 32, 800 - 32}},
        {{kI32Min, kI32Min}, kOne, {-240 + 32, -240 + 32}},
        {{-1500, 300}, kTwo, {-1500, 300}},  // on the screen left of the primary one
        {{kI32Min, 0}, kTwo, {-1920 - 240 + 32, 0}},
        {{kI32Max, kI32Max}, kTwo, {1280 - 32, 1080 - 32}},
    };
    for (const Case& c : cases) {
        const PhysicalPosition p = clamp_window_position(c.in, window, c.desktop);
        EXPECT_EQ(p.x, c.out.x) << c.in.x;
        EXPECT_EQ(p.y, c.out.y) << c.in.y;
    }
    // A window narrower than the visible margin is kept whole on the desktop.
    const PhysicalPosition tiny = clamp_window_position({kI32Min, kI32Max}, {10, 10}, kOne);
    EXPECT_EQ(tiny.x, 0);
    EXPECT_EQ(tiny.y, 790);
}

// Stored or restored geometry off every screen comes back onto the primary one.
TEST(WindowBounds, PositionsOffEveryScreenMoveOntoThePrimaryOne) {
    // The primary screen, and a taller one right of it: a gap lies below the primary.
    const DesktopBounds screens[] = {{0, 0, 1280, 800}, {1280, 0, 1920, 1200}};
    struct Case {
        PhysicalPosition in;
        PhysicalPosition out;
    };
    const PhysicalSize window{240, 240};
    const Case cases[] = {
        {{80, 80}, {80, 80}},
        {{-100, -50}, {-100, -50}},  // enough of it on the primary screen
        {{2000, 900}, {2000, 900}},  // on the second screen
        {{-50000, -50000}, {0, 0}},  // far off: whole on the primary
        {{kI32Max, kI32Max}, {1040, 560}},
        {{100, 1000}, {100, 560}},  // in the gap below the primary
        {{-230, 100}, {0, 100}},    // 10 px left on screen is not enough
    };
    for (const Case& c : cases) {
        const PhysicalPosition p = onto_a_screen(c.in, window, screens);
        EXPECT_EQ(p.x, c.out.x) << c.in.x << "," << c.in.y;
        EXPECT_EQ(p.y, c.out.y) << c.in.x << "," << c.in.y;
    }
    EXPECT_EQ(onto_a_screen({-50000, 7}, window, {}).x, -50000);
}

}  // namespace
}  // namespace kivoro
