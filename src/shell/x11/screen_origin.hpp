#pragma once

#include <QPoint>
#include <optional>

class QWindow;

namespace kivoro::shell {

// Where the X server has the window's top-left corner, in screen pixels. Asked of the server
// each time: Qt's own copy can stay relative to the frame of a window manager that reparents the
// window (weston's X window manager, when the window is mapped on a busy machine). nullopt off
// X11 or when the server does not answer.
std::optional<QPoint> x11_screen_origin(QWindow* window);

}  // namespace kivoro::shell
