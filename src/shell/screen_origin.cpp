/*
 * Finds a window's place on the screen by having the X server translate the window's point (0, 0)
 * into root coordinates. It blocks until the server replies, and gives nullopt without an X11
 * connection or a reply.
 */
#include "shell/screen_origin.hpp"

#include <xcb/xcb.h>
#include <QGuiApplication>
#include <QWindow>

#include "shell/xcb_reply.hpp"

namespace kivoro::shell {

std::optional<QPoint> x11_screen_origin(QWindow* window) {
    if (window == nullptr || window->winId() == 0) return std::nullopt;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) return std::nullopt;
    xcb_connection_t* c = x11->connection();
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    auto place = owned(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, root, 0, 0), nullptr));
    if (!place) return std::nullopt;
    // In X pixels, not divided by Qt's device pixel ratio.
    return QPoint(place->dst_x, place->dst_y);
}

}  // namespace kivoro::shell
