#include "shell/input_region.hpp"

#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <QGuiApplication>
#include <QWindow>

namespace kivoro::shell {

void reset_input_region(QWindow* window) {
    if (window == nullptr || window->winId() == 0) return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) return;
    xcb_connection_t* connection = x11->connection();
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(connection, &xcb_shape_id);
    if (shape == nullptr || shape->present == 0) return;
    // No mask: the input region is the default one again. Sent on Qt's own connection, so it
    // comes after the region Qt has just set.
    xcb_shape_mask(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT,
                   static_cast<xcb_window_t>(window->winId()), 0, 0, XCB_NONE);
    xcb_flush(connection);
}

}  // namespace kivoro::shell
