#pragma once

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QTimer>
#include <QWebEngineView>
#include <functional>
#include <optional>
#include <vector>

#include "lib/app/app_context.hpp"
#include "lib/window/page_view.hpp"
#include "lib/window/window_handle.hpp"

class QScreen;
class QWebEngineProfile;

namespace kivoro::shell {

class KivoroPage;
class CoverWatch;

// The window "main": a frameless, transparent web view configured from the bundle.
class MainWindow : public QWebEngineView {
    Q_OBJECT
  public:
    MainWindow(const WindowConfig& config, QWebEngineProfile* profile);

    KivoroPage* kivoro_page() const { return page_; }

    // The core's view of this window (physical pixels, outer frame).
    WindowHandle handle();

    double scale_factor() const;
    PhysicalPosition outer_position() const;
    PhysicalSize outer_size() const;
    // Sizes and positions are kept within the screens (lib/window/window_bounds.hpp).
    void set_min_size(PhysicalSize size);
    void set_size(PhysicalSize size);
    void set_position(PhysicalPosition position);
    void set_always_on_top(bool on);
    // With `keep` (window pixels, X11 only) the window still takes the mouse over those
    // rectangles while letting it through everywhere else.
    void set_ignore_cursor_events(bool ignore, std::vector<QRect> keep = {});
    // Moves the window with the pointer until the button is released.
    bool start_dragging();
    // Watches whether the pointer is within `margin` logical pixels of the window (while the
    // page is shown) and answers whether it is now; pointer_near_changed tells each change.
    bool watch_pointer(double margin);
    // While no page is drawn (its renderer is gone) the window takes no click: what lies below
    // gets it. The page's pass-through calls made meanwhile are kept and apply once it is back.
    void set_page_lost(bool lost);
    // With a part (physical window pixels: the open panel's header), the window is kept on the
    // work area after every move, resize and change of screens, with that part on it
    // (keep_on_work_area); without, it is left where it goes.
    void keep_part_on_work_area(std::optional<QRect> part);
    // Whether a drag of local files is taken; the page takes drops only while its panel is open.
    void set_file_drops(bool accept) { file_drops_ = accept; }
    // What the page last told of its window; kept for a page loaded after a lost renderer.
    void set_page_view(const PageView& view) { page_view_ = view; }
    const std::optional<PageView>& page_view() const { return page_view_; }
    // Gives the page's view its see-through background again: a renderer that replaces a lost
    // one starts with a white one of its own. Nothing for a window that is not transparent.
    void renew_background();

  signals:
    // The window stopped moving: no move for a short while after the last one.
    void move_settled();
    // Local files were dropped on the window at `position` (physical pixels in the window).
    void files_dropped(const QStringList& paths, QPoint position);
    void pointer_near_changed(bool near);
    // Ctrl+Q while the window has focus.
    void quit_requested();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // A drag of local files is the shell's: the web view never sees it, the page gets an event.
    // Any other drag goes to the web view.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void end_manual_drag();
    // On native Wayland the compositor places a window only when it is mapped and keeps its
    // corner when it grows: a window that would grow is mapped again at its new size, so the
    // compositor places it whole on the screen.
    void grow_placed(const std::function<void()>& change, QSize next);
    // Accepts the drag as a copy when it is the shell's and drops are taken, refuses it when they
    // are not; false when it is the web view's.
    bool take_file_drag(QDragMoveEvent* event);
    // The page draws only while the window is on screen: minimised, unmapped, hidden or covered
    // whole by other windows, the page is hidden (no frames, and the page's visibilitychange).
    void update_page_visibility();
    void look_at_pointer();
    void apply_input(bool ignore, std::vector<QRect> keep);
    void keep_on_work_area();
    void watch_screen(QScreen* screen);

    KivoroPage* page_ = nullptr;
    CoverWatch* cover_ = nullptr;
    bool manual_drag_ = false;
    // A compositor's move is running (native Wayland): it keeps the button's release.
    bool system_move_ = false;
    bool file_drag_ = false;
    bool file_drops_ = false;
    QPoint drag_offset_;
    QTimer move_settle_;
    QTimer remap_;
    QTimer pointer_look_;
    QTimer keep_settle_;
    std::optional<QRect> kept_part_;
    double pointer_margin_ = -1;  // below 0: not watched
    bool pointer_near_ = false;
    // The input region while the mouse passes through all but these; empty: none such.
    std::vector<QRect> input_keep_;
    // The page's last pass-through call, and whether its renderer is gone.
    bool wanted_ignore_ = false;
    std::vector<QRect> wanted_keep_;
    bool page_lost_ = false;
    bool transparent_ = false;
    std::optional<PageView> page_view_;
};

}  // namespace kivoro::shell
