#!/usr/bin/env python3
"""Maps an opaque window over everything at a screen rectangle (x y width height), as a screen
locker or a fullscreen program does: override-redirect, so no window manager moves or lowers it.
Prints its id once it is on screen, then stays until it is killed."""
import ctypes
import signal
import sys

from x11 import libx11, open_display

CW_OVERRIDE_REDIRECT = 1 << 9


class XSetWindowAttributes(ctypes.Structure):
    _fields_ = [("background_pixmap", ctypes.c_ulong), ("background_pixel", ctypes.c_ulong),
                ("border_pixmap", ctypes.c_ulong), ("border_pixel", ctypes.c_ulong),
                ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
                ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
                ("event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("cursor", ctypes.c_ulong)]


def main(x, y, width, height):
    x11 = libx11()
    x11.XCreateSimpleWindow.restype = ctypes.c_ulong
    x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                        ctypes.c_uint, ctypes.c_uint, ctypes.c_uint,
                                        ctypes.c_ulong, ctypes.c_ulong]
    x11.XChangeWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                            ctypes.POINTER(XSetWindowAttributes)]
    x11.XMapRaised.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    display = open_display(x11)
    root = x11.XDefaultRootWindow(display)
    window = x11.XCreateSimpleWindow(display, root, x, y, width, height, 0, 0, 0x336699)
    attributes = XSetWindowAttributes(override_redirect=1)
    x11.XChangeWindowAttributes(display, window, CW_OVERRIDE_REDIRECT, ctypes.byref(attributes))
    x11.XMapRaised(display, window)
    x11.XSync(display, 0)
    print(window, flush=True)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    while True:
        signal.pause()


if __name__ == "__main__":
    main(*(int(v) for v in sys.argv[1:5]))
