/*
 * Translates the window's own corner (0, 0) into root window coordinates, waiting for one server
 * round trip on every call.
 */
#include "shell/x11/screen_origin.hpp"

#include <QWindow>

#include "shell/x11/x11_connection.hpp"
#include "shell/x11/xcb_reply.hpp"

namespace kivoro::shell {

std::optional<QPoint> x11_screen_origin(QWindow* window) {
    xcb_connection_t* c = qt_x11_connection(window);
    if (c == nullptr) return std::nullopt;
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_window_t root = x11_root(c);
    auto place = owned(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, root, 0, 0), nullptr));
    // The null error argument above drops the X error, so a window already destroyed arrives here
    // as an empty reply.
    if (!place) return std::nullopt;
    return QPoint(place->dst_x, place->dst_y);
}

}  // namespace kivoro::shell
