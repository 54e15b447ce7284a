#pragma once

// Brings the pet back when the web engine's renderer ends without being asked (a crash, the
// out-of-memory killer, a signal). While no page is drawn the window takes no click; the page is
// loaded again at once, the profile's document scripts giving the new renderer the shell's
// bridge, and it counts as back once the bridge is there in it. Too many losses in a short time
// end the application instead (lib/app/renderer_losses.hpp); each loss is written to a log.

#include <QObject>
#include <QWebEnginePage>
#include <filesystem>

#include "lib/app/renderer_losses.hpp"

namespace kivoro::shell {

class MainWindow;

class PageRecovery : public QObject {
    Q_OBJECT
  public:
    PageRecovery(MainWindow* window, std::filesystem::path log, QObject* parent);

    const std::filesystem::path& log() const { return log_; }
    // A second start asks for the pet: a page that is gone is loaded again now.
    void bring_back();
    // The application is on its way out: a lost renderer is left alone from now on.
    void stop() { stopped_ = true; }

  signals:
    // The renderer was lost too often; the page is left gone.
    void gave_up();

  private:
    void on_terminated(QWebEnginePage::RenderProcessTerminationStatus status, int exit_code);
    void lost(const std::string& how, int exit_code);
    void reload();
    void check_bridge();

    MainWindow* window_;
    std::filesystem::path log_;
    RendererLosses losses_;
    bool page_lost_ = false;
    bool stopped_ = false;
    // Counts the page's lives, so that an answer about an earlier one is not taken for this one.
    unsigned life_ = 0;
};

}  // namespace kivoro::shell
