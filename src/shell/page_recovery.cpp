#include "shell/page_recovery.hpp"

#include <spdlog/spdlog.h>
#include <QPointer>
#include <QTimer>
#include <QWebEngineScript>
#include <cstdlib>

#include "records/clock.hpp"
#include "shell/asset_scheme.hpp"
#include "shell/main_window.hpp"
#include "shell/web_page.hpp"

namespace kivoro::shell {

namespace {

// How long the page stays gone before it is loaded again: at once, but a test build lets a test
// hold it back (KIVORO_TEST_RELOAD_DELAY_MS) to look at the window without a page.
int reload_delay_ms() {
#ifdef KIVORO_TEST_OVERRIDES
    if (const char* text = std::getenv("KIVORO_TEST_RELOAD_DELAY_MS")) return std::atoi(text);
#endif
    return 0;
}

std::string termination_text(QWebEnginePage::RenderProcessTerminationStatus status) {
    switch (status) {
        case QWebEnginePage::NormalTerminationStatus:
            return "its renderer exited";
        case QWebEnginePage::AbnormalTerminationStatus:
            return "its renderer ended abnormally";
        case QWebEnginePage::CrashedTerminationStatus:
            return "its renderer crashed";
        case QWebEnginePage::KilledTerminationStatus:
            return "its renderer was killed";
    }
    return "its renderer ended";
}

}  // namespace

PageRecovery::PageRecovery(MainWindow* window, std::filesystem::path log, QObject* parent)
    : QObject(parent), window_(window), log_(std::move(log)) {
    KivoroPage* page = window_->kivoro_page();
    connect(page, &QWebEnginePage::renderProcessTerminated, this, &PageRecovery::on_terminated);
    connect(page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (ok && page_lost_ && !stopped_) check_bridge();
    });
}

void PageRecovery::on_terminated(QWebEnginePage::RenderProcessTerminationStatus status,
                                 int exit_code) {
    // A normal exit is one the engine asked for.
    if (stopped_ || status == QWebEnginePage::NormalTerminationStatus) return;
    lost(termination_text(status), exit_code);
}

void PageRecovery::lost(const std::string& how, int exit_code) {
    ++life_;
    page_lost_ = true;
    window_->set_page_lost(true);
    const std::string line = renderer_loss_line(now_iso(), how, exit_code);
    spdlog::warn("{}", line);
    if (auto written = append_renderer_loss(log_, line); !written) {
        spdlog::warn("the renderer log could not be written: {}", written.error());
    }
    if (note_renderer_loss(losses_, std::chrono::steady_clock::now()) ==
        AfterRendererLoss::GiveUp) {
        stopped_ = true;
        emit gave_up();
        return;
    }
    // Never from inside the engine's own signal.
    const unsigned life = life_;
    QTimer::singleShot(reload_delay_ms(), this, [this, life] {
        if (life == life_ && page_lost_) reload();
    });
}

void PageRecovery::bring_back() {
    if (page_lost_ && !stopped_) reload();
}

void PageRecovery::reload() {
    if (stopped_) return;
    spdlog::info("loading the page again");
    window_->load(QUrl(QString::fromLatin1(kStartUrl)));
}

void PageRecovery::check_bridge() {
    QPointer<PageRecovery> self(this);
    const unsigned life = life_;
    window_->page()->runJavaScript(
        QStringLiteral("typeof window.__KIVORO_SHELL__"), QWebEngineScript::MainWorld,
        [self, life](const QVariant& type) {
            if (!self || self->life_ != life || !self->page_lost_ || self->stopped_) return;
            if (type.toString() == QLatin1String("object")) {
                self->page_lost_ = false;
                self->window_->set_page_lost(false);
                spdlog::info("the page is back");
                return;
            }
            // Without its bridge the page cannot reach the core: as good as lost.
            self->lost("it came back without the shell's bridge", 0);
        });
}

}  // namespace kivoro::shell
