#include "shell/shell_app.hpp"

#include <spdlog/spdlog.h>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <cstdio>
#include <cstdlib>

#include "lib/app/setup.hpp"
#include "lib/commands/command_dispatch.hpp"
#include "lib/window/push_to_talk.hpp"
#include "lib/window/window_commands.hpp"
#include "net/http_client.hpp"
#include "shell/asset_scheme.hpp"
#include "shell/bridge.hpp"
#include "shell/engine_switches.hpp"
#include "shell/failure_box.hpp"
#include "shell/main_window.hpp"
#include "shell/ops/dropped_files.hpp"
#include "shell/ops/shell_operations.hpp"
#include "shell/page_policy.hpp"
#include "shell/page_recovery.hpp"
#include "shell/platform_choice.hpp"
#include "shell/web_page.hpp"
#include "shell/x11/global_shortcut.hpp"

// Resources of a static library have to be registered by hand.
static void init_shell_resources() {
    Q_INIT_RESOURCE(shell);
}

namespace kivoro::shell {

namespace {

constexpr std::string_view kWindowMovedEvent = "kivoro://window-moved";
constexpr std::string_view kPointerNearEvent = "kivoro://pointer-near";
// Each lost page is written here, in the data folder.
constexpr char kRendererLogName[] = "renderer.log";

QString read_resource(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

// The page learns the render path from the shell API's `renderPath`, whether this build
// can update itself from `updatesAvailable` (or leaves it to the package manager:
// `updatesFromPackage`), what the desktop does not allow the window from `desktopNotice`, and
// what a lost page left of its window from `recovered` (lib/window/page_view.hpp).
constexpr char kShellApiScriptName[] = "kivoro-shell-api";

QWebEngineScript shell_api_script(RenderPath render, std::string_view updates,
                                  std::string_view notice, std::string_view recovered) {
    QWebEngineScript script;
    script.setName(QLatin1String(kShellApiScriptName));
    QString api = read_resource(QStringLiteral(":/kivoro/shell_api.js"));
    api.replace(QStringLiteral("@KIVORO_RENDER_PATH@"), QLatin1String(render_path_name(render)));
    api.replace(QStringLiteral("@KIVORO_UPDATES@"),
                QString::fromLatin1(updates.data(), static_cast<qsizetype>(updates.size())));
    api.replace(QStringLiteral("@KIVORO_DESKTOP_NOTICE@"),
                QString::fromUtf8(notice.data(), static_cast<qsizetype>(notice.size())));
    api.replace(QStringLiteral("@KIVORO_MAX_ARGS@"), QString::number(kMaxCommandArgsBytes));
    api.replace(QStringLiteral("@KIVORO_ARGS_TOO_LARGE@"),
                QString::fromStdString(args_too_large_error("{name}")));
    // JSON the shell made of numbers, booleans and its own words: a script literal as it is.
    api.replace(QStringLiteral("@KIVORO_RECOVERED@"),
                QString::fromUtf8(recovered.data(), static_cast<qsizetype>(recovered.size())));
    script.setSourceCode(read_resource(QStringLiteral(":/qtwebchannel/qwebchannel.js")) +
                         QStringLiteral("\n") + api);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    return script;
}

std::string own_page_policy() {
#ifdef KIVORO_TEST_OVERRIDES
    constexpr bool loopback = true;
#else
    constexpr bool loopback = false;
#endif
    return content_security_policy({KIVORO_CLOUD_BASE_URL, loopback});
}

// What the page says once: native Wayland allows none of placement, staying on top,
// pass-through and the global key; elsewhere only a key held by another program is told.
std::string_view desktop_notice(bool shortcut_taken) {
    if (on_native_wayland()) return "wayland";
    if (shortcut_taken) return "shortcut-taken";
    return "";
}

QIcon window_icon(std::span<const unsigned char> rgba) {
    if (rgba.size() != 32 * 32 * 4) return {};
    const QImage image(rgba.data(), 32, 32, 32 * 4, QImage::Format_RGBA8888);
    return QIcon(QPixmap::fromImage(image.copy()));
}

}  // namespace

ShellApp::ShellApp(AppContext context, RenderPath render, AiConfig ai)
    : context_(std::move(context)), render_(render), ai_(std::move(ai)) {
    init_shell_resources();
    // However the loop ends: no task waits for an answer any more, and the page stays as it is.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        quitting_ = true;
        if (recovery_ != nullptr) recovery_->stop();
        cancel_all_requests();
    });
}

ShellApp::~ShellApp() = default;

void ShellApp::on_ready() {
    const WindowConfig* config = find_window_config(context_, "main");

    // The web profile keeps its storage in the application's data directory.
    auto data_dir = default_app_data_dir(context_.identifier);

    host_.main_window = [this]() -> std::optional<WindowHandle> {
        if (!window_) return std::nullopt;
        return window_->handle();
    };
    host_.spawn = [this](std::function<void()> task) { runtime_.spawn(std::move(task)); };
    host_.spawn_blocking = [this](std::function<void()> job) {
        runtime_.spawn_blocking(std::move(job));
    };
    host_.run_in_order = [this](std::function<void()> job) {
        runtime_.run_in_order(std::move(job));
    };
    host_.send_event = [this](std::string_view event, std::string_view payload) {
        if (bridge_ != nullptr) bridge_->emit_event(event, payload);
    };
    host_.app_data_dir = [data_dir]() -> Result<std::filesystem::path> { return data_dir; };
    shortcut_ = new GlobalShortcut(this);
    host_.register_shortcut = [this]() {
        return shortcut_->register_shortcut(kShortcutText,
                                            [this](const Shortcut& s, ShortcutState st) {
                                                handle_shortcut(host_.send_event, s, st);
                                            });
    };
    const bool tuned = begin_engine_allocator();
    profile_ = new QWebEngineProfile(QStringLiteral("kivoro"), this);
    if (data_dir) {
        profile_->setPersistentStoragePath(
            QString::fromStdString((*data_dir / "webview").string()));
        profile_->setCachePath(QString::fromStdString((*data_dir / "webview-cache").string()));
    }
    profile_->installUrlSchemeHandler(
        kScheme, new AssetSchemeHandler(context_.assets, own_page_policy(), profile_));
    // The page reads no local file, whatever it is made to ask for.
    profile_->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);

    if (config != nullptr) {
        window_ = new MainWindow(*config, profile_);
        window_->setWindowIcon(window_icon(context_.window_icon_rgba));
        window_->setAttribute(Qt::WA_DeleteOnClose);
        bridge_ = new ShellBridge(context_, window_, host_, this);
        channel_ = new QWebChannel(this);
        channel_->registerObject(QStringLiteral("kivoro"), bridge_);
        window_->page()->setWebChannel(channel_);
        connect(window_, &MainWindow::move_settled, this, [this] {
            if (bridge_ != nullptr) bridge_->emit_event(kWindowMovedEvent, "null");
        });
        connect(window_, &MainWindow::pointer_near_changed, this, [this](bool near) {
            if (bridge_ != nullptr) bridge_->emit_event(kPointerNearEvent, near ? "true" : "false");
        });
        connect(window_, &MainWindow::quit_requested, this, &ShellApp::quit);
        recovery_ = new PageRecovery(
            window_,
            data_dir ? *data_dir / kRendererLogName : std::filesystem::path(kRendererLogName),
            [this](const std::string& recovered) { install_shell_api(recovered); }, this);
        connect(recovery_, &PageRecovery::gave_up, this, &ShellApp::end_after_renderer_losses);
        connect(window_, &MainWindow::files_dropped, this,
                [this](const QStringList& paths, QPoint position) {
                    grant_dropped_files(paths);
                    if (bridge_ != nullptr) {
                        bridge_->emit_event(kDragDropEvent, drop_event_payload(paths, position));
                    }
                });
        window_->show();
    }
    end_engine_allocator(tuned);

    auto state = run_setup(host_, ai_);
    if (!state) {
        std::fprintf(stderr, "%s\n", setup_failure_message(state.error().message).c_str());
        if (window_) window_->hide();
        show_failure_box(context_.product_name,
                         setup_failure_notice(context_.product_name, state.error()));
        QCoreApplication::exit(1);
        return;
    }
    state_ = std::move(state).value();
    if (!on_x11()) {
        spdlog::warn("the window runs on {}: no placement, staying on top, pass-through or {}",
                     QGuiApplication::platformName().toStdString(), kShortcutText);
    }
    repair_cut_update(context_, host_.spawn);
    if (window_ != nullptr) {
        // Before the page loads: the shortcut's outcome is known only after the setup. The page's
        // own collection, not the profile's: the engine gives it to every new frame of the page,
        // also in a renderer that replaces a lost one (the profile's reaches only the first).
        desktop_notice_ = std::string(desktop_notice(shortcut_->taken()));
        install_shell_api("null");
        bridge_->set_state(state_);
        // Only now: the page's first command must find the shared state.
        window_->load(QUrl(QString::fromLatin1(kStartUrl)));
    }
    spdlog::info("{} {} started", context_.product_name, context_.version);
}

void ShellApp::install_shell_api(const std::string& recovered) {
    if (!window_) return;
    QWebEngineScriptCollection& scripts = window_->page()->scripts();
    for (const QWebEngineScript& old : scripts.find(QLatin1String(kShellApiScriptName))) {
        scripts.remove(old);
    }
    scripts.insert(shell_api_script(render_, update_mode_in(context_), desktop_notice_, recovered));
}

void ShellApp::raise_window() {
    if (!window_) return;
    window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
    window_->show();
    window_->raise();
    window_->activateWindow();
    if (recovery_ != nullptr) recovery_->bring_back();
}

void ShellApp::save_window_place() {
    if (!state_ || !window_) return;
    if (auto saved = persist_window_place(*state_, host_.main_window); !saved) {
        spdlog::warn("the window's place could not be saved: {}", saved.error());
    }
}

void ShellApp::quit() {
    // Once more while the failure box shows: that box ends too.
    if (!quitting_) {
        quitting_ = true;
        if (recovery_ != nullptr) recovery_->stop();
        save_window_place();
    }
    QCoreApplication::exit(0);
}

void ShellApp::end_after_renderer_losses() {
    if (quitting_) return;
    quitting_ = true;
    const std::string notice = renderer_losses_notice(context_.product_name, recovery_->log());
    std::fprintf(stderr, "%s\n", notice.c_str());
    save_window_place();
    if (window_) window_->hide();
    show_failure_box(context_.product_name, notice);
    QCoreApplication::exit(1);
}

bool ShellApp::finish_tasks() const {
    return runtime_.wait_idle(kQuitDrainTimeout);
}

}  // namespace kivoro::shell
