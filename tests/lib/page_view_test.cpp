/*
 * Checks the page's view state in both directions: page_view_of turns raw words and coordinates
 * into a PageView or an error, and recovered_view_json turns a kept PageView plus a screen offset
 * back into JSON for a reloaded page.
 */
#include "lib/window/page_view.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace kivoro {
namespace {

TEST(PageView, ThePagesWordsAreCheckedAndKept) {
    auto view = page_view_of(true, "left", 480, 120);
    ASSERT_TRUE(view.ok());
    EXPECT_EQ(*view, (PageView{true, true, 480, 120}));
    EXPECT_EQ(*page_view_of(false, "right", 0, kPageViewMaxCoordinate),
              (PageView{false, false, 0, static_cast<std::int32_t>(kPageViewMaxCoordinate)}));

    EXPECT_EQ(page_view_of(true, "top", 1, 1).error(), "panelSide must be \"left\" or \"right\"");
    // Zero and kPageViewMaxCoordinate are both accepted, so the range is inclusive; one step past
    // either end fails. The 1 << 40 case would not fit the 32-bit field, so the range has to be
    // checked before narrowing.
    for (auto [x, y] : {std::pair<std::int64_t, std::int64_t>{-1, 0},
                        {0, -1},
                        {kPageViewMaxCoordinate + 1, 0},
                        {0, std::int64_t{1} << 40}}) {
        EXPECT_FALSE(page_view_of(false, "right", x, y).ok()) << x << "," << y;
    }
}

TEST(PageView, TheReloadedPageFindsThePetsScreenPoint) {
    EXPECT_EQ(recovered_view_json(std::nullopt, {100, 200}), "null");
    // The kept point is added to the second argument: -1280 + 92 = -1188 and 40 + 300 = 340.
    // Parsing both sides keeps key order and spacing out of the comparison.
    const auto json =
        nlohmann::json::parse(recovered_view_json(PageView{true, false, 92, 300}, {-1280, 40}));
    EXPECT_EQ(json, nlohmann::json::parse(R"({"panelOpen":true,"panelSide":"right",
                                               "petScreenPoint":{"x":-1188,"y":340}})"));
    EXPECT_EQ(nlohmann::json::parse(recovered_view_json(PageView{false, true, 10, 20}, {0, 0})),
              nlohmann::json::parse(R"({"panelOpen":false,"panelSide":"left",
                                         "petScreenPoint":{"x":10,"y":20}})"));
}

}  // namespace
}  // namespace kivoro
