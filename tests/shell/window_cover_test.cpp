#include "shell/x11/window_cover.hpp"

#include <gtest/gtest.h>

namespace kivoro::shell {
namespace {

TEST(CoveredWhole, OnlyWhenNoPixelOfTheWindowShows) {
    const QRect ours(100, 100, 200, 150);
    struct Case {
        const char* name;
        std::vector<QRect> above;
        bool covered;
    } cases[] = {
        {"nothing above", {}, false},
        {"the same rectangle", {ours}, true},
        {"a fullscreen window", {QRect(0, 0, 1920, 1080)}, true},
        {"two halves", {QRect(100, 100, 100, 150), QRect(200, 100, 100, 150)}, true},
        {"two halves a pixel apart", {QRect(100, 100, 99, 150), QRect(200, 100, 100, 150)}, false},
        {"one pixel short at the bottom", {QRect(100, 100, 200, 149)}, false},
        {"beside it", {QRect(300, 100, 200, 150)}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(covered_whole(ours, c.above), c.covered) << c.name;
    EXPECT_FALSE(covered_whole(QRect(), {QRect(0, 0, 10, 10)})) << "an empty window";
}

}  // namespace
}  // namespace kivoro::shell
