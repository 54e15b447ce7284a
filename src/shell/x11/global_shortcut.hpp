#pragma once

// A system-wide hot key. On X11 the key is grabbed on the root window through a connection of
// our own, read in the Qt event loop; on any other platform (native Wayland gives no global
// keys) registration fails without touching X, and the caller goes on without it.

#include <QObject>
#include <functional>
#include <string>

#include "lib/window/push_to_talk.hpp"
#include "records/result.hpp"

class QSocketNotifier;

namespace kivoro::shell {

class GlobalShortcut : public QObject {
    Q_OBJECT
  public:
    using Handler = std::function<void(const Shortcut&, ShortcutState)>;

    explicit GlobalShortcut(QObject* parent);
    ~GlobalShortcut() override;

    // Registers `text` ("alt+space"); each press and release calls `handler` once (key
    // repeat is not reported).
    Status<std::string> register_shortcut(std::string_view text, Handler handler);

    // The last registration failed because another program (the window manager, mostly)
    // holds the key.
    bool taken() const { return taken_; }

  private:
    void read_events();

    void* display_ = nullptr;  // Display*
    QSocketNotifier* notifier_ = nullptr;
    unsigned keycode_ = 0;
    bool pressed_ = false;
    bool taken_ = false;
    Handler handler_;
};

}  // namespace kivoro::shell
