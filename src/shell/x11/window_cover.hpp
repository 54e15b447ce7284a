#pragma once

#include <QObject>
#include <QRect>
#include <QSocketNotifier>
#include <QTimer>
#include <vector>

class QWindow;

namespace kivoro::shell {

// Whether `above` (the windows stacked over ours, in screen pixels) hide all of `ours`.
bool covered_whole(const QRect& ours, const std::vector<QRect>& above);

// Watches, on X11, whether other windows cover the window whole: an opaque window stacked over
// it (a fullscreen program, a screen locker). Windows that may show what lies below (an alpha
// visual, a shaped outline) or that take no input (a compositor's overlay) never count. It
// learns of changes from the root window's structure events on its own X connection, and checks
// a short while after the last one. Off X11, and under XWayland, it is never covered.
class CoverWatch : public QObject {
    Q_OBJECT
  public:
    CoverWatch(QWindow* window, QObject* parent);
    ~CoverWatch() override;

    bool covered() const { return covered_; }

  signals:
    void changed();

  private:
    void drain();
    void check();

    QWindow* window_;
    void* connection_ = nullptr;  // xcb_connection_t
    QSocketNotifier* notifier_ = nullptr;
    QTimer settle_;
    bool covered_ = false;
};

}  // namespace kivoro::shell
