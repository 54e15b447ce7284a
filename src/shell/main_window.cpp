#include "shell/main_window.hpp"

#include <QApplication>
#include <QCursor>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QScreen>
#include <QShortcut>
#include <QWindow>
#include <cmath>
#include <vector>

#include "lib/window/pointer_watch.hpp"
#include "lib/window/window_bounds.hpp"
#include "shell/platform_choice.hpp"
#include "shell/web_page.hpp"
#include "shell/x11/input_region.hpp"
#include "shell/x11/screen_origin.hpp"
#include "shell/x11/window_cover.hpp"

namespace kivoro::shell {

namespace {

constexpr int kMoveSettleMs = 250;
constexpr int kRemapMs = 80;

int to_logical(double physical, double scale) {
    return static_cast<int>(std::lround(physical / scale));
}
std::int32_t to_physical(int logical, double scale) {
    return static_cast<std::int32_t>(std::lround(logical * scale));
}

// Every screen's rectangle together, in physical pixels at the window's scale.
DesktopBounds desktop_bounds(double scale) {
    QRect all;
    for (const QScreen* screen : QGuiApplication::screens()) all |= screen->geometry();
    return {std::llround(all.x() * scale), std::llround(all.y() * scale),
            std::llround(all.width() * scale), std::llround(all.height() * scale)};
}

// Each screen's rectangle (its geometry, or its work area), the primary one first, in physical
// pixels at the window's scale.
std::vector<DesktopBounds> screen_areas(double scale, QRect (QScreen::*area)() const) {
    std::vector<DesktopBounds> out;
    const QScreen* primary = QGuiApplication::primaryScreen();
    auto add = [&](const QScreen* screen) {
        const QRect g = (screen->*area)();
        out.push_back({std::llround(g.x() * scale), std::llround(g.y() * scale),
                       std::llround(g.width() * scale), std::llround(g.height() * scale)});
    };
    if (primary != nullptr) add(primary);
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen != primary) add(screen);
    }
    return out;
}

// The local files a drag carries; empty for anything else (text, web addresses).
QStringList local_files(const QMimeData* data) {
    QStringList paths;
    if (data == nullptr || !data->hasUrls()) return paths;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile() && !url.toLocalFile().isEmpty()) paths << url.toLocalFile();
    }
    return paths;
}

}  // namespace

MainWindow::MainWindow(const WindowConfig& config, QWebEngineProfile* profile) {
    page_ = new KivoroPage(profile, this);
    setPage(page_);
    setWindowTitle(QString::fromStdString(config.title));
    Qt::WindowFlags flags = Qt::Window;
    if (!config.decorations) flags |= Qt::FramelessWindowHint;
    if (!config.shadow) flags |= Qt::NoDropShadowWindowHint;
    if (config.always_on_top) flags |= Qt::WindowStaysOnTopHint;
    setWindowFlags(flags);
    if (config.transparent) {
        transparent_ = true;
        setAttribute(Qt::WA_TranslucentBackground);
        page_->setBackgroundColor(Qt::transparent);
    }
    setMinimumSize(static_cast<int>(config.min_width), static_cast<int>(config.min_height));
    resize(static_cast<int>(config.width), static_cast<int>(config.height));
    winId();  // create the native window now, so window-level flags can change in place
    if (QWindow* w = windowHandle()) {
        w->installEventFilter(this);
        connect(w, &QWindow::visibilityChanged, this, [this] { update_page_visibility(); });
        cover_ = new CoverWatch(w, this);
        connect(cover_, &CoverWatch::changed, this, [this] { update_page_visibility(); });
    }
    // Ctrl+Q while the window has focus quits, as the application menu's Quit does elsewhere.
    auto* quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this);
    quit->setContext(Qt::WindowShortcut);
    connect(quit, &QShortcut::activated, this, &MainWindow::quit_requested);
    // A window manager's move may swallow the button release; the page learns the move ended
    // from move_settled instead.
    move_settle_.setSingleShot(true);
    move_settle_.setInterval(kMoveSettleMs);
    connect(&move_settle_, &QTimer::timeout, this, &MainWindow::move_settled);
    remap_.setSingleShot(true);
    remap_.setInterval(kRemapMs);
    connect(&remap_, &QTimer::timeout, this, [this] { show(); });
    pointer_look_.setSingleShot(true);
    connect(&pointer_look_, &QTimer::timeout, this, &MainWindow::look_at_pointer);
    // As the page's own end of a move: once the window has been still for a while.
    keep_settle_.setSingleShot(true);
    keep_settle_.setInterval(kMoveSettleMs);
    connect(&keep_settle_, &QTimer::timeout, this, [this] { keep_on_work_area(); });
    for (QScreen* screen : QGuiApplication::screens()) watch_screen(screen);
    connect(qApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watch_screen(screen);
        keep_settle_.start();
    });
    connect(qApp, &QGuiApplication::screenRemoved, this, [this] { keep_settle_.start(); });
}

void MainWindow::watch_screen(QScreen* screen) {
    connect(screen, &QScreen::availableGeometryChanged, this, [this] { keep_settle_.start(); });
}

void MainWindow::keep_part_on_work_area(std::optional<QRect> part) {
    kept_part_ = part;
    // Once the window is still: the page may be moving and sizing it meanwhile.
    if (kept_part_) keep_settle_.start();
}

void MainWindow::keep_on_work_area() {
    if (!kept_part_) return;
    const double scale = scale_factor();
    const QRect& r = *kept_part_;
    const PhysicalPosition p = kivoro::keep_on_work_area(
        outer_position(), outer_size(), {r.x(), r.y(), r.width(), r.height()},
        screen_areas(scale, &QScreen::availableGeometry));
    const PhysicalPosition now = outer_position();
    if (p.x != now.x || p.y != now.y) set_position(p);
}

bool MainWindow::watch_pointer(double margin) {
    pointer_margin_ = margin;
    look_at_pointer();
    return pointer_near_;
}

void MainWindow::look_at_pointer() {
    if (pointer_margin_ < 0) return;
    const double scale = scale_factor();
    const QPoint p = QCursor::pos();
    const PointerLook look =
        kivoro::look_at_pointer({to_physical(p.x(), scale), to_physical(p.y(), scale)},
                                outer_position(), outer_size(), pointer_margin_, scale);
    if (look.near != pointer_near_) {
        pointer_near_ = look.near;
        emit pointer_near_changed(look.near);
    }
    // A hidden page follows nothing; the watch starts again when it is shown.
    if (page_->isVisible()) pointer_look_.start(look.next_ms);
}

void MainWindow::moveEvent(QMoveEvent* event) {
    QWebEngineView::moveEvent(event);
    move_settle_.start();
    if (kept_part_) keep_settle_.start();
}

WindowHandle MainWindow::handle() {
    QPointer<MainWindow> self(this);
    auto gone = [] { return fail(window_runtime_error("the window is closed")); };
    WindowHandle h;
    h.set_min_size = [self, gone](PhysicalSize s) -> Status<std::string> {
        if (!self) return gone();
        self->set_min_size(s);
        return {};
    };
    h.set_size = [self, gone](PhysicalSize s) -> Status<std::string> {
        if (!self) return gone();
        self->set_size(s);
        return {};
    };
    h.set_position = [self, gone](PhysicalPosition p) -> Status<std::string> {
        if (!self) return gone();
        self->set_position(p);
        return {};
    };
    h.screens = [self]() -> std::vector<DesktopBounds> {
        if (!self) return {};
        return screen_areas(self->scale_factor(), &QScreen::geometry);
    };
    h.set_always_on_top = [self, gone](bool on) -> Status<std::string> {
        if (!self) return gone();
        self->set_always_on_top(on);
        return {};
    };
    h.outer_position = [self]() -> Result<PhysicalPosition> {
        if (!self) return fail(window_runtime_error("the window is closed"));
        return self->outer_position();
    };
    h.outer_size = [self]() -> Result<PhysicalSize> {
        if (!self) return fail(window_runtime_error("the window is closed"));
        return self->outer_size();
    };
    return h;
}

double MainWindow::scale_factor() const {
    return devicePixelRatioF();
}

// The window's own rectangle: it has no frame, and a window manager's frame around it is not
// part of what the page lays out. On X11 its place is the server's.
PhysicalPosition MainWindow::outer_position() const {
    if (auto origin = x11_screen_origin(windowHandle())) return {origin->x(), origin->y()};
    const QPoint p = geometry().topLeft();
    return {to_physical(p.x(), scale_factor()), to_physical(p.y(), scale_factor())};
}

PhysicalSize MainWindow::outer_size() const {
    const QSize s = size();
    return {static_cast<std::uint32_t>(to_physical(s.width(), scale_factor())),
            static_cast<std::uint32_t>(to_physical(s.height(), scale_factor()))};
}

void MainWindow::set_min_size(PhysicalSize size) {
    const double scale = scale_factor();
    const PhysicalSize s = clamp_window_min_size(size, desktop_bounds(scale));
    const QSize least(to_logical(s.width, scale), to_logical(s.height, scale));
    grow_placed([&] { setMinimumSize(least); }, this->size().expandedTo(least));
}

void MainWindow::set_size(PhysicalSize size) {
    const double scale = scale_factor();
    const PhysicalSize s = clamp_window_size(size, desktop_bounds(scale));
    const QSize next(to_logical(s.width, scale), to_logical(s.height, scale));
    grow_placed([&] { resize(next); }, next.expandedTo(minimumSize()));
}

void MainWindow::grow_placed(const std::function<void()>& change, QSize next) {
    const QSize now = size();
    if (remap_.isActive() || !on_native_wayland() || !isVisible() ||
        (next.width() <= now.width() && next.height() <= now.height())) {
        change();
        return;
    }
    // The minimum, the size and the place the page sets one after the other are one change:
    // the window is shown again once they are all made.
    hide();
    change();
    remap_.start();
}

void MainWindow::set_position(PhysicalPosition position) {
    const double scale = scale_factor();
    const PhysicalPosition p = clamp_window_position(position, outer_size(), desktop_bounds(scale));
    // move() places a window manager's frame; the window's own corner goes to `p`.
    const QPoint frame = geometry().topLeft() - frameGeometry().topLeft();
    move(QPoint(to_logical(p.x, scale), to_logical(p.y, scale)) - frame);
}

void MainWindow::set_always_on_top(bool on) {
    // On the QWindow, so the native window is kept (QWidget::setWindowFlags would re-create it).
    if (QWindow* w = windowHandle()) w->setFlag(Qt::WindowStaysOnTopHint, on);
}

void MainWindow::set_ignore_cursor_events(bool ignore, std::vector<QRect> keep) {
    wanted_ignore_ = ignore;
    wanted_keep_ = keep;
    if (!page_lost_) apply_input(ignore, std::move(keep));
}

void MainWindow::set_page_lost(bool lost) {
    if (lost == page_lost_) return;
    page_lost_ = lost;
    QWindow* w = windowHandle();
    if (w == nullptr) return;
    if (!lost) {
        w->setFlag(Qt::WindowTransparentForInput, false);
        reset_input_region(w);
        apply_input(wanted_ignore_, wanted_keep_);
        return;
    }
    // The page that comes back starts by taking the mouse, as a new page does.
    wanted_ignore_ = false;
    wanted_keep_.clear();
    input_keep_.clear();
    w->setFlag(Qt::WindowTransparentForInput, false);
    if (!set_input_region(w, {})) w->setFlag(Qt::WindowTransparentForInput, true);
}

void MainWindow::renew_background() {
    if (!transparent_) return;
    // The page hands the engine a colour only when it changes, and the engine gives it only to
    // the view it has now: the view of a new renderer gets it as another colour that lets just
    // as much through.
    const QColor clear(Qt::transparent);
    page_->setBackgroundColor(page_->backgroundColor() == clear ? QColor(255, 255, 255, 0) : clear);
}

void MainWindow::apply_input(bool ignore, std::vector<QRect> keep) {
    QWindow* w = windowHandle();
    // Wayland tells a window no pointer position outside it: once it let the mouse through it
    // would never learn to take it back.
    if (w == nullptr || on_native_wayland()) return;
    input_keep_.clear();
    if (ignore && !keep.empty()) {
        // The X server itself sends a press over `keep` to the window, so a click made the
        // moment the pointer arrives is not lost while the page has yet to notice it.
        w->setFlag(Qt::WindowTransparentForInput, false);
        if (set_input_region(w, keep)) {
            input_keep_ = std::move(keep);
            return;
        }
    }
    w->setFlag(Qt::WindowTransparentForInput, ignore);
    if (!ignore) reset_input_region(w);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWebEngineView::resizeEvent(event);
    if (kept_part_) keep_settle_.start();
    // Whatever region a size change found, input covers the window as it is now, or the
    // rectangles it keeps while letting the mouse through.
    QWindow* w = windowHandle();
    if (w == nullptr || w->flags().testFlag(Qt::WindowTransparentForInput)) return;
    if (page_lost_) {
        set_input_region(w, {});
        return;
    }
    if (input_keep_.empty() || !set_input_region(w, input_keep_)) reset_input_region(w);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    file_drag_ = !local_files(event->mimeData()).isEmpty();
    if (!take_file_drag(event)) QWebEngineView::dragEnterEvent(event);
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
    if (!take_file_drag(event)) QWebEngineView::dragMoveEvent(event);
}

bool MainWindow::take_file_drag(QDragMoveEvent* event) {
    if (!file_drag_) return false;
    if (!file_drops_) {
        event->ignore();
        return true;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

void MainWindow::dragLeaveEvent(QDragLeaveEvent* event) {
    if (!file_drag_) {
        QWebEngineView::dragLeaveEvent(event);
        return;
    }
    file_drag_ = false;
    event->accept();
}

void MainWindow::dropEvent(QDropEvent* event) {
    if (!file_drag_) {
        QWebEngineView::dropEvent(event);
        return;
    }
    file_drag_ = false;
    if (!file_drops_) {
        event->ignore();
        return;
    }
    const QStringList paths = local_files(event->mimeData());
    event->setDropAction(Qt::CopyAction);
    event->accept();
    const double scale = scale_factor();
    const QPointF at = event->position();
    emit files_dropped(paths, QPoint(to_physical(static_cast<int>(at.x()), scale),
                                     to_physical(static_cast<int>(at.y()), scale)));
}

bool MainWindow::start_dragging() {
    // A move asked for once the button is up never ends: the window manager would wait for a
    // release that has gone, holding the keyboard and the pointer until the next click.
    if (QApplication::mouseButtons() == Qt::NoButton) return false;
    if (QWindow* w = windowHandle(); w != nullptr && w->startSystemMove()) {
        // A Wayland compositor tells no move: the pointer's return to the window ends it.
        system_move_ = on_native_wayland();
        return true;
    }
    // No window manager support: follow the pointer ourselves while the button is held.
    manual_drag_ = true;
    drag_offset_ = QCursor::pos() - frameGeometry().topLeft();
    qApp->installEventFilter(this);
    return true;
}

void MainWindow::update_page_visibility() {
    const QWindow* w = windowHandle();
    const bool shown = w != nullptr && w->isVisible() && w->isExposed() &&
                       !w->windowStates().testFlag(Qt::WindowMinimized) &&
                       (cover_ == nullptr || !cover_->covered());
    if (page_->isVisible() == shown) return;
    page_->setVisible(shown);
    if (shown) {
        look_at_pointer();
    } else {
        pointer_look_.stop();
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == windowHandle() &&
        (event->type() == QEvent::Expose || event->type() == QEvent::WindowStateChange)) {
        update_page_visibility();
    }
    if (system_move_ && watched == windowHandle() &&
        (event->type() == QEvent::Enter || event->type() == QEvent::MouseButtonRelease ||
         (event->type() == QEvent::MouseMove &&
          static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton))) {
        system_move_ = false;
        emit move_settled();
    }
    if (manual_drag_) {
        if (event->type() == QEvent::MouseMove) {
            move(QCursor::pos() - drag_offset_);
        } else if (event->type() == QEvent::MouseButtonRelease) {
            move(QCursor::pos() - drag_offset_);
            end_manual_drag();
        }
    }
    return QWebEngineView::eventFilter(watched, event);
}

void MainWindow::end_manual_drag() {
    manual_drag_ = false;
    qApp->removeEventFilter(this);
}

}  // namespace kivoro::shell
