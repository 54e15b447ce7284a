#include "lib/app/renderer_losses.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace kivoro {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::string read_all(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Seconds after the first loss at which the renderer is lost, and what each loss leads to.
TEST(RendererLosses, TheThirdLossWithinAMinuteGivesUp) {
    constexpr auto R = AfterRendererLoss::Reload;
    constexpr auto G = AfterRendererLoss::GiveUp;
    struct Case {
        const char* what;
        std::vector<int> seconds;
        std::vector<AfterRendererLoss> after;
    };
    const Case cases[] = {
        {"one loss", {0}, {R}},
        {"three in a row", {0, 1, 2}, {R, R, G}},
        {"the third exactly a minute after the first", {0, 30, 60}, {R, R, G}},
        {"the third just past the minute", {0, 30, 61}, {R, R, R}},
        {"one a minute, all day", {0, 61, 122, 183}, {R, R, R, R}},
        {"the first falls out, the next two and a new one are three",
         {0, 50, 100, 101},
         {R, R, R, G}},
        {"two close pairs far apart", {0, 1, 100, 101}, {R, R, R, R}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RendererLosses losses;
        const Clock::time_point start = Clock::now();
        std::vector<AfterRendererLoss> after;
        for (int s : c.seconds) after.push_back(note_renderer_loss(losses, start + s * 1s));
        EXPECT_EQ(after, c.after);
    }
}

TEST(RendererLosses, TheLogKeepsEachLossAndStartsOverOnceItIsLarge) {
    test::TempDir dir;
    const std::filesystem::path log = dir / "renderer.log";
    const std::string first =
        renderer_loss_line("2026-03-02T09:00:00+00:00", "its renderer was killed", 9);
    EXPECT_EQ(first,
              "2026-03-02T09:00:00+00:00 the page was lost: its renderer was killed (exit "
              "code 9)");
    ASSERT_TRUE(append_renderer_loss(log, first).ok());
    ASSERT_TRUE(append_renderer_loss(log, "second").ok());
    EXPECT_EQ(read_all(log), first + "\nsecond\n");

    std::filesystem::resize_file(log, kRendererLossLogBytes);
    ASSERT_TRUE(append_renderer_loss(log, "after a long life").ok());
    EXPECT_EQ(read_all(log), "after a long life\n");

    // Never through a link someone put in its place.
    const std::filesystem::path elsewhere = dir / "elsewhere";
    std::ofstream(elsewhere) << "kept";
    std::filesystem::remove(log);
    std::filesystem::create_symlink(elsewhere, log);
    EXPECT_FALSE(append_renderer_loss(log, "third").ok());
    EXPECT_EQ(read_all(elsewhere), "kept");
}

}  // namespace
}  // namespace kivoro
