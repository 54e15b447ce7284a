#include "shell/x11/input_region.hpp"

#include <xcb/shape.h>
#include <QWindow>
#include <cstdint>

#include "shell/x11/x11_connection.hpp"

namespace kivoro::shell {

namespace {

// Qt's own X connection when the window is on X11 and the server has the shape extension.
xcb_connection_t* shape_connection(QWindow* window) {
    xcb_connection_t* connection = qt_x11_connection(window);
    if (connection == nullptr || !has_shape_extension(connection)) return nullptr;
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
