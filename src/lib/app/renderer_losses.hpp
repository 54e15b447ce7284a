#pragma once

// The web engine's renderer may end without being asked (a crash, the out-of-memory killer, a
// signal). The shell loads the page again each time, unless the renderer has been lost so often
// that reloading would only go round in circles: then the application ends and tells why.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "records/result.hpp"

namespace kivoro {

// The third loss within 60 s of the first of the three ends the application.
inline constexpr std::size_t kRendererLossesToGiveUp = 3;
inline constexpr std::chrono::seconds kRendererLossWindow{60};

// The log of losses stays below this size: a larger file is started over.
inline constexpr std::uintmax_t kRendererLossLogBytes = 64 * 1024;

enum class AfterRendererLoss { Reload, GiveUp };

// The losses of this process still inside the window, oldest first.
struct RendererLosses {
    std::vector<std::chrono::steady_clock::time_point> recent;
};

// Counts a loss at `now` (never earlier than the last one counted).
AfterRendererLoss note_renderer_loss(RendererLosses& losses,
                                     std::chrono::steady_clock::time_point now);

// The page's way back after a loss, one event at a time. Only a renderer that ends without being
// asked is a loss, and each is counted once, whatever the page was doing then (also while it was
// being brought back). The recovery's own loads are not: a load that fails, or a page that comes
// back without the shell's bridge (the engine may give a new renderer the page before it has the
// page's document scripts), is loaded again, the bridge installed anew. Only a page that comes
// back without its bridge kPageLoadsWithoutBridge times in a row counts as lost once more.
inline constexpr unsigned kPageLoadsWithoutBridge = 3;

enum class PageStep {
    Nothing,  // not the recovery's business: no page being brought back, or an earlier load's news
    Reload,   // load the page again, its bridge installed anew
    Back,     // the page is back with its bridge
    GiveUp,   // lost too often: the application ends
};

struct PageComeback {
    RendererLosses losses;
    // Gone, or loaded again but not yet back with its bridge.
    bool away = false;
    // Counts the recovery's loads, so that news of an earlier one is not taken for the last.
    unsigned load = 0;
    // The last loads in a row that came back without the bridge.
    unsigned bare_loads = 0;
};

// The renderer ended without being asked at `now`: a loss, counted.
PageStep note_renderer_ended(PageComeback& page, std::chrono::steady_clock::time_point now);
// The recovery loads the page again: the number of that load.
unsigned note_page_reload(PageComeback& page);
// What follows news of a load; `lost` when the page, back without its bridge once too often,
// was counted as lost.
struct AfterPageLoad {
    PageStep step = PageStep::Nothing;
    bool lost = false;
    bool operator==(const AfterPageLoad&) const = default;
};
// Load number `load` finished: `loaded` whether the engine loaded it, `bridge` whether the
// shell's bridge is in it.
AfterPageLoad note_page_loaded(PageComeback& page, unsigned load, bool loaded, bool bridge,
                               std::chrono::steady_clock::time_point now);

// "<RFC 3339 time> the page was lost: <how> (exit code <code>)"
std::string renderer_loss_line(std::string_view at_iso, std::string_view how, int exit_code);

// Appends one line to the log, starting the file over when it has grown past the bound.
Status<std::string> append_renderer_loss(const std::filesystem::path& log, std::string_view line);

// What a person is shown before the application closes after too many losses.
std::string renderer_losses_notice(std::string_view product_name, const std::filesystem::path& log);

}  // namespace kivoro
