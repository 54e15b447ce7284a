#pragma once

class QWindow;

namespace kivoro::shell {

// Gives the window back its default X input region: the whole window at whatever size it has
// now or later. Qt's xcb plugin, when a window stops being transparent for input, sets the input
// region to the window's rectangle of that moment, which a later resize does not follow.
// Does nothing off X11.
void reset_input_region(QWindow* window);

}  // namespace kivoro::shell
