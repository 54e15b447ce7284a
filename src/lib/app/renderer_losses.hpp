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

// "<RFC 3339 time> the page was lost: <how> (exit code <code>)"
std::string renderer_loss_line(std::string_view at_iso, std::string_view how, int exit_code);

// Appends one line to the log, starting the file over when it has grown past the bound.
Status<std::string> append_renderer_loss(const std::filesystem::path& log, std::string_view line);

// What a person is shown before the application closes after too many losses.
std::string renderer_losses_notice(std::string_view product_name, const std::filesystem::path& log);

}  // namespace kivoro
