/*
 * Gets hold of X connections, borrowed from Qt or newly opened, and answers basic questions about
 * them. The caller must disconnect one it opened, but not Qt's.
 */
#include "shell/x11/x11_connection.hpp"

#include <xcb/shape.h>
#include <QGuiApplication>
#include <QWindow>

namespace kivoro::shell {

xcb_connection_t* qt_x11_connection(QWindow* window) {
    if (window == nullptr || window->winId() == 0) return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr) return nullptr;
    return x11->connection();
}

xcb_connection_t* open_x11_connection() {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) != 0) {
        // xcb_connect returns an object even on failure, and that object still has to be released.
        xcb_disconnect(connection);
        return nullptr;
    }
    return connection;
}

xcb_window_t x11_root(xcb_connection_t* connection) {
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

bool has_shape_extension(xcb_connection_t* connection) {
    // The reply is cached and owned by the connection, so it must not be freed or wrapped in
    // owned().
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(connection, &xcb_shape_id);
    return shape != nullptr && shape->present != 0;
}

}  // namespace kivoro::shell
