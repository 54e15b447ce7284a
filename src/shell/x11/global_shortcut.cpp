/*
 * Grabs Alt+Space on the X11 root window over a connection of its own and reports presses and
 * releases to a handler. Once register_shortcut has the grab, a socket notifier lets Qt's event
 * loop call read_events when the connection has data. A failure after the connection was opened
 * closes it again and leaves the handler unset.
 */
#include "shell/x11/global_shortcut.hpp"

#include <QSocketNotifier>

#include "shell/platform_choice.hpp"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

// Xlib's macros clash with our names.
#undef Status

namespace kivoro::shell {

namespace {

// Xlib's error handler takes no user pointer, so the result travels through this variable.
bool grab_failed = false;

// Stands in for Xlib's default handler, which would end the process on a refused grab.
int record_grab_error(Display*, XErrorEvent* event) {
    if (event->error_code == BadAccess) grab_failed = true;
    return 0;
}

// The grab has to ignore Caps Lock and Num Lock (Mod2), which change the modifier state.
constexpr unsigned kLockVariants[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};

}  // namespace

GlobalShortcut::GlobalShortcut(QObject* parent) : QObject(parent) {}

GlobalShortcut::~GlobalShortcut() {
    // Closing the connection also releases its grabs.
    if (display_ != nullptr) XCloseDisplay(static_cast<Display*>(display_));
}

Status<std::string> GlobalShortcut::register_shortcut(std::string_view text, Handler handler) {
    taken_ = false;
    if (text != kShortcutText) return fail("unsupported shortcut: " + std::string(text));
    if (!on_x11()) return fail("the window does not run on X11, which alone gives global keys");
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return fail("no X11 display to register the shortcut on");

    const Window root = DefaultRootWindow(display);
    const KeyCode keycode = XKeysymToKeycode(display, XK_space);
    if (keycode == 0) {
        XCloseDisplay(display);
        return fail("the keyboard has no Space key");
    }
    Bool detectable = False;
    // Without this, a held key sends release and press in turn, which read_events would report as
    // real changes.
    XkbSetDetectableAutoRepeat(display, True, &detectable);

    grab_failed = false;
    XErrorHandler previous = XSetErrorHandler(record_grab_error);
    for (unsigned variant : kLockVariants) {
        XGrabKey(display, keycode, Mod1Mask | variant, root, True, GrabModeAsync, GrabModeAsync);
    }
    // Errors arrive later than the calls that cause them: wait for the server before restoring the
    // handler and reading the flag.
    XSync(display, False);
    XSetErrorHandler(previous);
    if (grab_failed) {
        XCloseDisplay(display);
        taken_ = true;
        return fail("Alt+Space is already taken by another program");
    }

    display_ = display;
    keycode_ = keycode;
    handler_ = std::move(handler);
    notifier_ = new QSocketNotifier(ConnectionNumber(display), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &GlobalShortcut::read_events);
    return {};
}

void GlobalShortcut::read_events() {
    auto* display = static_cast<Display*>(display_);
    // Empty the queue completely: the notifier watches the socket and does not fire for events
    // Xlib has already read.
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != KeyPress && event.type != KeyRelease) continue;
        if (event.xkey.keycode != keycode_) continue;
        const bool down = event.type == KeyPress;
        // Held keys repeat their press: report changes of state only.
        if (down == pressed_) continue;
        pressed_ = down;
        handler_(Shortcut{kModifierAlt, "Space"},
                 down ? ShortcutState::Pressed : ShortcutState::Released);
    }
}

}  // namespace kivoro::shell
