#include "shell/input_region.hpp"

#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <QGuiApplication>
#include <QWindow>
#include <cstdint>

namespace kivoro::shell {

namespace {

// Qt's own X connection when the window is on X11 and the server has the shape extension.
xcb_connection_t* shape_connection(QWindow* window) {
    if (window == nullptr || window->winId() == 0) return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) return nullptr;
    xcb_connection_t* connection = x11->connection();
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(connection, &xcb_shape_id);
    if (shape == nullptr || shape->present == 0) return nullptr;
    return connection;
}

}  // namespace

void reset_input_region(QWindow* window) {
    xcb_connection_t* connection = shape_connection(window);
    if (connection == nullptr) return;
    // No mask: the input region is the default one again. Sent on Qt's own connection, so it
    // comes after the region Qt has just set.
    xcb_shape_mask(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT,
                   static_cast<xcb_window_t>(window->winId()), 0, 0, XCB_NONE);
    xcb_flush(connection);
}

bool set_input_region(QWindow* window, const std::vector<QRect>& rects) {
    xcb_connection_t* connection = shape_connection(window);
    if (connection == nullptr) return false;
    std::vector<xcb_rectangle_t> shape;
    shape.reserve(rects.size());
    for (const QRect& r : rects) {
        shape.push_back({static_cast<std::int16_t>(r.x()), static_cast<std::int16_t>(r.y()),
                         static_cast<std::uint16_t>(r.width()),
                         static_cast<std::uint16_t>(r.height())});
    }
    xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT,
                         XCB_CLIP_ORDERING_UNSORTED, static_cast<xcb_window_t>(window->winId()), 0,
                         0, static_cast<std::uint32_t>(shape.size()), shape.data());
    xcb_flush(connection);
    return true;
}

}  // namespace kivoro::shell
