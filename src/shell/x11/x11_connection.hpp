#pragma once

// The X connections of the shell's X11 parts: Qt's own, for requests that must come in order
// with Qt's, or one of a part's own, for events only that part reads.

#include <xcb/xcb.h>

class QWindow;

namespace kivoro::shell {

// Qt's X connection when `window` exists on X11; nullptr otherwise.
xcb_connection_t* qt_x11_connection(QWindow* window);

// A connection of its own to the display; nullptr when there is none.
xcb_connection_t* open_x11_connection();

// The first screen's root window.
xcb_window_t x11_root(xcb_connection_t* connection);

// Whether the server has the shape extension.
bool has_shape_extension(xcb_connection_t* connection);

}  // namespace kivoro::shell
