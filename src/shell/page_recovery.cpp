#include "shell/page_recovery.hpp"

#include <spdlog/spdlog.h>
#include <QPointer>
#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEngineScript>
#include <cstdlib>

#include "lib/window/page_view.hpp"
#include "records/clock.hpp"
#include "shell/asset_scheme.hpp"
#include "shell/main_window.hpp"
#include "shell/web_page.hpp"

namespace kivoro::shell {

namespace {

// How often the bridge is looked for in a loaded page, and how long apart, before the page is
// taken to have come back without it.
constexpr int kBridgeLooks = 3;
constexpr int kBridgeLookMs = 150;
// A page back without its bridge is loaded again after this pause: by then the engine has
// settled the end of the renderer before, so the bridge installed anew reaches the new one.
constexpr int kBareReloadMs = 100;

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

PageRecovery::PageRecovery(MainWindow* window, std::filesystem::path log,
                           InstallBridge install_bridge, QObject* parent)
    : QObject(parent),
      window_(window),
      log_(std::move(log)),
      install_bridge_(std::move(install_bridge)) {
    KivoroPage* page = window_->kivoro_page();
    connect(page, &QWebEnginePage::renderProcessTerminated, this, &PageRecovery::on_terminated);
    // Which of the recovery's loads the engine's news is about: the one asked for last, once its
    // start is seen. A load replaced by a later one ends stopped and is not news.
    connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        if (!page_.away || stopped_) return;
        // Each new renderer starts with a background of its own: the window's is given
        // to it again.
        window_->renew_background();
        switch (info.status()) {
            case QWebEngineLoadingInfo::LoadStartedStatus:
                started_load_ = page_.load;
                return;
            case QWebEngineLoadingInfo::LoadStoppedStatus:
                return;
            case QWebEngineLoadingInfo::LoadSucceededStatus:
                if (started_load_ == page_.load) check_bridge(page_.load, kBridgeLooks);
                return;
            case QWebEngineLoadingInfo::LoadFailedStatus:
                if (started_load_ == page_.load) loaded(page_.load, false, false);
                return;
        }
    });
}

void PageRecovery::on_terminated(QWebEnginePage::RenderProcessTerminationStatus status,
                                 int exit_code) {
    // A normal exit is one the engine asked for.
    if (stopped_ || status == QWebEnginePage::NormalTerminationStatus) return;
    if (!page_.away) {
        // Where the pet was and whether its panel was open, for the page loaded in its place.
        recovered_ = recovered_view_json(window_->page_view(), window_->outer_position());
    }
    window_->set_page_lost(true);
    write_loss(termination_text(status), exit_code);
    const PageStep step = note_renderer_ended(page_, std::chrono::steady_clock::now());
    if (step != PageStep::Reload) {
        follow(step);
        return;
    }
    // Never from inside the engine's own signal.
    const unsigned life = ++life_;
    QTimer::singleShot(reload_delay_ms(), this, [this, life] {
        if (life == life_ && page_.away) reload();
    });
}

void PageRecovery::write_loss(const std::string& how, int exit_code) {
    const std::string line = renderer_loss_line(now_iso(), how, exit_code);
    spdlog::warn("{}", line);
    if (auto written = append_renderer_loss(log_, line); !written) {
        spdlog::warn("the renderer log could not be written: {}", written.error());
    }
}

void PageRecovery::follow(PageStep step) {
    switch (step) {
        case PageStep::Nothing:
            return;
        case PageStep::GiveUp:
            stopped_ = true;
            emit gave_up();
            return;
        case PageStep::Back:
            window_->set_page_lost(false);
            window_->renew_background();
            // The page's later documents are new ones of this run, not a lost page's.
            recovered_ = "null";
            install_bridge_(recovered_);
            spdlog::info("the page is back");
            return;
        case PageStep::Reload: {
            const unsigned life = ++life_;
            QTimer::singleShot(kBareReloadMs, this, [this, life] {
                if (life == life_ && page_.away) reload();
            });
            return;
        }
    }
}

void PageRecovery::bring_back() {
    if (!page_.away || stopped_) return;
    ++life_;
    reload();
}

void PageRecovery::reload() {
    if (stopped_) return;
    note_page_reload(page_);
    spdlog::info("loading the page again");
    // Installed anew each time: the engine may have handed an earlier install to a renderer that
    // was already gone.
    install_bridge_(recovered_);
    window_->load(QUrl(QString::fromLatin1(kStartUrl)));
    window_->renew_background();
}

void PageRecovery::check_bridge(unsigned load, int tries_left) {
    QPointer<PageRecovery> self(this);
    window_->page()->runJavaScript(
        QStringLiteral("typeof window.__KIVORO_SHELL__"), QWebEngineScript::MainWorld,
        [self, load, tries_left](const QVariant& type) {
            if (!self || self->stopped_ || load != self->page_.load) return;
            const bool bridge = type.toString() == QLatin1String("object");
            if (!bridge && tries_left > 1) {
                QTimer::singleShot(kBridgeLookMs, self, [self, load, tries_left] {
                    if (self && load == self->page_.load) self->check_bridge(load, tries_left - 1);
                });
                return;
            }
            self->loaded(load, true, bridge);
        });
}

void PageRecovery::loaded(unsigned load, bool ok, bool bridge) {
    const AfterPageLoad next =
        note_page_loaded(page_, load, ok, bridge, std::chrono::steady_clock::now());
    if (next.lost) {
        write_loss(ok ? "it came back without the shell's bridge" : "it could not be loaded", 0);
    } else if (next.step == PageStep::Reload) {
        spdlog::info("the page {}: loading it again, not counted as lost",
                     ok ? "came back without the shell's bridge" : "could not be loaded");
    }
    follow(next.step);
}

}  // namespace kivoro::shell
