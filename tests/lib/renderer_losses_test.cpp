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

// A renderer that ends is one loss, counted once; the recovery's own loads never are, however
// the page comes back, until it has come back without its bridge kPageLoadsWithoutBridge times
// in a row.
TEST(RendererLosses, ALossIsCountedOnce) {
    const Clock::time_point start = Clock::now();
    const auto at = [start](double s) {
        return start + std::chrono::duration_cast<Clock::duration>(s * 1s);
    };
    const AfterPageLoad reload{PageStep::Reload};
    const AfterPageLoad back{PageStep::Back};

    // The e2e layer's case: two losses 31 s apart, each reload's first page without its bridge
    // (the engine handed the bridge to the renderer that was gone), seven times over.
    PageComeback page;
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(note_renderer_ended(page, at(31.0 * i)), PageStep::Reload);
        unsigned load = note_page_reload(page);
        EXPECT_EQ(note_page_loaded(page, load, true, false, at(31.0 * i + 0.1)), reload);
        load = note_page_reload(page);
        EXPECT_EQ(note_page_loaded(page, load, true, true, at(31.0 * i + 0.3)), back);
        EXPECT_FALSE(page.away);
    }

    // Three real losses within a few seconds still end it, whatever came between.
    PageComeback quick;
    EXPECT_EQ(note_renderer_ended(quick, at(0)), PageStep::Reload);
    EXPECT_EQ(note_page_loaded(quick, note_page_reload(quick), true, true, at(0.2)), back);
    EXPECT_EQ(note_renderer_ended(quick, at(2)), PageStep::Reload);
    EXPECT_EQ(note_page_loaded(quick, note_page_reload(quick), false, false, at(2.2)), reload);
    // Lost again while being brought back: a loss of its own.
    note_page_reload(quick);
    EXPECT_EQ(note_renderer_ended(quick, at(4)), PageStep::GiveUp);

    // News of a load replaced by a later one, and news when no page is being brought back, are
    // nobody's business.
    PageComeback late;
    EXPECT_EQ(note_page_loaded(late, 0, true, false, at(0)), AfterPageLoad{});
    note_renderer_ended(late, at(1));
    const unsigned first = note_page_reload(late);
    const unsigned second = note_page_reload(late);
    EXPECT_EQ(note_page_loaded(late, first, true, false, at(1.1)), AfterPageLoad{});
    EXPECT_EQ(note_page_loaded(late, second, true, true, at(1.2)), back);
    EXPECT_EQ(note_page_loaded(late, second, true, false, at(1.3)), AfterPageLoad{});
}

TEST(RendererLosses, APageThatKeepsComingBackWithoutItsBridgeIsLost) {
    const Clock::time_point start = Clock::now();
    PageComeback page;
    EXPECT_EQ(note_renderer_ended(page, start), PageStep::Reload);
    std::vector<AfterPageLoad> after;
    for (int i = 1; i <= 2 * static_cast<int>(kPageLoadsWithoutBridge); ++i) {
        after.push_back(
            note_page_loaded(page, note_page_reload(page), i % 2 == 0, false, start + i * 100ms));
    }
    const AfterPageLoad again{PageStep::Reload};
    const AfterPageLoad lost{PageStep::Reload, true};
    const AfterPageLoad end{PageStep::GiveUp, true};
    // With the loss itself, the second page lost this way is the third loss.
    EXPECT_EQ(after, (std::vector<AfterPageLoad>{again, again, lost, again, again, end}));
    EXPECT_TRUE(page.away);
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
