/*
 * Decides whether a lost page is loaded again or the application gives up, and writes the log line
 * and the closing notice. The decisions use only the state and the times passed in; the caller
 * does the loading, takes a number from note_page_reload for each load and hands it back to
 * note_page_loaded.
 */
#include "lib/app/renderer_losses.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kivoro {

AfterRendererLoss note_renderer_loss(RendererLosses& losses,
                                     std::chrono::steady_clock::time_point now) {
    // A loss exactly 60 s old still counts: losses at 0, 30 and 60 s give up, while with the third
    // at 61 s the first is dropped and the page reloads.
    std::erase_if(losses.recent, [now](auto at) { return now - at > kRendererLossWindow; });
    losses.recent.push_back(now);
    return losses.recent.size() >= kRendererLossesToGiveUp ? AfterRendererLoss::GiveUp
                                                           : AfterRendererLoss::Reload;
}

PageStep note_renderer_ended(PageComeback& page, std::chrono::steady_clock::time_point now) {
    page.away = true;
    page.bare_loads = 0;
    return note_renderer_loss(page.losses, now) == AfterRendererLoss::GiveUp ? PageStep::GiveUp
                                                                             : PageStep::Reload;
}

unsigned note_page_reload(PageComeback& page) {
    return ++page.load;
}

AfterPageLoad note_page_loaded(PageComeback& page, unsigned load, bool loaded, bool bridge,
                               std::chrono::steady_clock::time_point now) {
    // News is ignored unless it carries the number of the latest load.
    if (!page.away || load != page.load) return {};
    if (loaded && bridge) {
        page.away = false;
        page.bare_loads = 0;
        return {PageStep::Back};
    }
    // Failed loads and loads without the bridge both count. The first two just reload; the third
    // resets the counter and is recorded as a loss, which may itself reach the limit.
    if (++page.bare_loads < kPageLoadsWithoutBridge) return {PageStep::Reload};
    page.bare_loads = 0;
    const bool give_up = note_renderer_loss(page.losses, now) == AfterRendererLoss::GiveUp;
    return {give_up ? PageStep::GiveUp : PageStep::Reload, true};
}

std::string renderer_loss_line(std::string_view at_iso, std::string_view how, int exit_code) {
    return std::string(at_iso) + " the page was lost: " + std::string(how) + " (exit code " +
           std::to_string(exit_code) + ")";
}

Status<std::string> append_renderer_loss(const std::filesystem::path& log, std::string_view line) {
    // Never through a link, and never waiting on a FIFO someone put in its place.
    int flags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    struct stat info {};
    // lstat does not follow a link, so only a regular file at that path leads to truncation.
    if (::lstat(log.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        static_cast<std::uintmax_t>(info.st_size) >= kRendererLossLogBytes) {
        flags |= O_TRUNC;
    }
    const int fd = ::open(log.c_str(), flags, 0600);
    if (fd < 0) return fail(log.string() + ": " + std::strerror(errno));
    std::string text = std::string(line) + "\n";
    Status<std::string> result;
    // The open may still have reached something other than a regular file, such as a FIFO with a
    // reader, so the descriptor is checked before writing.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        result = fail(log.string() + ": not a regular file");
    } else if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        result = fail(log.string() + ": " + std::strerror(errno));
    }
    ::close(fd);
    return result;
}

std::string renderer_losses_notice(std::string_view product_name,
                                   const std::filesystem::path& log) {
    return std::string(product_name) + " stopped and will close: its page ended " +
           std::to_string(kRendererLossesToGiveUp) + " times within " +
           std::to_string(kRendererLossWindow.count()) +
           " seconds, so loading it again would not help.\n\nLog: " + log.string();
}

}  // namespace kivoro
