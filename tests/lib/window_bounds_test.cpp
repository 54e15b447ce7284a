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

// The open panel's window: 694 x 560 with the header (and its close button) at 220,10 460 x 90,
// on a 1600 x 900 screen whose work area ends above a 28 px bar.
constexpr PhysicalSize kPanelWindow{694, 560};
constexpr DesktopBounds kHeader{220, 10, 460, 90};
constexpr DesktopBounds kWorkArea{0, 0, 1600, 872};

struct Kept {
    PhysicalPosition at;
    PhysicalPosition kept;
};

void expect_kept(const Kept& c, PhysicalSize size, const DesktopBounds& part,
                 std::span<const DesktopBounds> areas) {
    const PhysicalPosition p = keep_on_work_area(c.at, size, part, areas);
    EXPECT_EQ(p.x, c.kept.x) << c.at.x << "," << c.at.y;
    EXPECT_EQ(p.y, c.kept.y) << c.at.x << "," << c.at.y;
}

TEST(PanelOnWorkArea, ADragPastAnyEdgeOrCornerEndsWithTheWindowOnIt) {
    const DesktopBounds areas[] = {kWorkArea};
    const Kept cases[] = {
        {{500, 200}, {500, 200}},   // inside: stays
        {{906, 312}, {906, 312}},   // at the bottom-right corner exactly
        {{1299, 313}, {906, 312}},  // right edge, and just below the lowest place
        {{-500, 300}, {0, 300}},    // left edge
        {{400, -300}, {400, 0}},    // top edge
        {{400, 800}, {400, 312}},   // bottom edge, into the bar's strip
        {{1500, 850}, {906, 312}},  // bottom-right corner
        {{-600, -400}, {0, 0}},     // top-left corner
        {{1590, -90}, {906, 0}},    // top-right corner
        {{-690, 870}, {0, 312}},    // bottom-left corner
        {{kI32Max, kI32Min}, {906, 0}},
    };
    for (const Kept& c : cases) expect_kept(c, kPanelWindow, kHeader, areas);
}

// Larger than the work area (a resize, a smaller screen): the header stays on it, with as much
// of the window as fits; a header wider than the area keeps its start.
TEST(PanelOnWorkArea, AWindowLargerThanTheAreaKeepsItsHeaderOnIt) {
    const DesktopBounds small[] = {{0, 0, 1024, 768}};
    const PhysicalSize large{1120, 920};
    const Kept cases[] = {
        {{500, 400}, {0, 0}},        // past the right and the bottom
        {{-400, -400}, {-96, -10}},  // past the left and the top: the header's top on the area
        {{-50, -5}, {-50, -5}},      // already showing the header and all it can
    };
    for (const Kept& c : cases) expect_kept(c, large, kHeader, small);
    expect_kept({{300, 300}, {-20, 0}}, large, {20, 10, 1100, 90}, small);
}

// A change of screens: a window on a screen that is gone comes onto the primary one; with both
// screens there, the one showing most of the header holds it.
TEST(PanelOnWorkArea, AScreenChangeBringsTheHeaderBack) {
    const DesktopBounds primary{0, 0, 1600, 872};
    const DesktopBounds left{-1920, 0, 1920, 1040};
    const DesktopBounds both[] = {primary, left};
    const DesktopBounds only_primary[] = {primary};
    expect_kept({{-1000, 100}, {-1000, 100}}, kPanelWindow, kHeader, both);
    expect_kept({{-1000, 100}, {0, 100}}, kPanelWindow, kHeader, only_primary);
    expect_kept({{-2400, 700}, {-1920, 480}}, kPanelWindow, kHeader, both);
    // the header mostly on the left screen: kept whole there
    expect_kept({{-500, 50}, {-694, 50}}, kPanelWindow, kHeader, both);
    expect_kept({{300, 50}, {300, 50}}, kPanelWindow, kHeader, std::span<const DesktopBounds>{});
}

}  // namespace
}  // namespace kivoro
