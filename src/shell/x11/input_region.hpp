#pragma once

#include <QRect>
#include <vector>

class QWindow;

namespace kivoro::shell {

// Gives the window back its default X input region: the whole window at whatever size it has
// now or later. Qt's xcb plugin, when a window stops being transparent for input, sets the input
// region to the window's rectangle of that moment, which a later resize does not follow.
// Does nothing off X11.
void reset_input_region(QWindow* window);

// Sets the window's X input region to `rects` (window pixels): the mouse reaches the window
// there and passes through to the windows below everywhere else. False, changing nothing, off
// X11 or without the shape extension.
bool set_input_region(QWindow* window, const std::vector<QRect>& rects);

}  // namespace kivoro::shell
