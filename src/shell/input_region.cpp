#include "shell/input_region.hpp"

#include <QGuiApplication>
#include <QWindow>
#include <xcb/shape.h>
#include <xcb/xcb.h>

namespace kivoro::shell {

void reset_input_region(QWindow* window) {
    if (window == nullptr || window->winId() == 0) return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) return;
    xcb_connection_t* connection = x11->connection();
    // No mask: the input region is the default one again. Sent on Qt's own connection, so it
    // comes after the region Qt has just set.
    xcb_shape_mask(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT,
                   static_cast<xcb_window_t>(window->winId()), 0, 0, XCB_NONE);
    xcb_flush(connection);
}

}  // namespace kivoro::shell
