#pragma once

// Brings the pet back when the web engine's renderer ends without being asked (a crash, the
// out-of-memory killer, a signal). While no page is drawn the window takes no click; the page is
// loaded again at once, its document scripts giving the new renderer the shell's bridge and what
// the page last told of its window (lib/window/page_view.hpp), and it counts as back once the
// bridge is there in it. The window's see-through background is given to each new renderer. A
// loss is counted once (lib/app/renderer_losses.hpp): too many in a short time end the
// application instead; each is written to a log.

#include <QObject>
#include <QWebEnginePage>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "lib/app/renderer_losses.hpp"

namespace kivoro::shell {

class MainWindow;

class PageRecovery : public QObject {
    Q_OBJECT
  public:
    // Installs the shell's bridge for the page's next documents, `recovered` (JSON text, "null"
    // for none) telling them what the lost page left.
    using InstallBridge = std::function<void(const std::string& recovered)>;

    PageRecovery(MainWindow* window, std::filesystem::path log, InstallBridge install_bridge,
                 QObject* parent);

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
    void write_loss(const std::string& how, int exit_code);
    void follow(PageStep step);
    void reload();
    void check_bridge(unsigned load, int tries_left);
    void loaded(unsigned load, bool ok, bool bridge);

    MainWindow* window_;
    std::filesystem::path log_;
    InstallBridge install_bridge_;
    PageComeback page_;
    // What the lost page left, for the page loaded in its place.
    std::string recovered_ = "null";
    bool stopped_ = false;
    // Counts the reloads planned, so that only the last one planned is made.
    unsigned life_ = 0;
    // The recovery's load whose start the engine told last.
    unsigned started_load_ = 0;
};

}  // namespace kivoro::shell
