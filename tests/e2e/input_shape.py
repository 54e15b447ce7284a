#!/usr/bin/env python3
"""Prints, for each X window id given, one JSON line: the window's origin on the screen and the
rectangles of its input shape ([] : the window lets the mouse through everywhere). Uses the
shape extension through Xlib."""
import ctypes
import json
import sys

from x11 import libx11, open_display

SHAPE_INPUT = 2


class XRectangle(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short),
                ("width", ctypes.c_ushort), ("height", ctypes.c_ushort)]


def main(ids):
    x11 = libx11()
    xext = ctypes.CDLL("libXext.so.6")
    x11.XTranslateCoordinates.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                          ctypes.c_int, ctypes.c_int,
                                          ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                                          ctypes.POINTER(ctypes.c_ulong)]
    xext.XShapeGetRectangles.restype = ctypes.POINTER(XRectangle)
    xext.XShapeGetRectangles.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                         ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
    x11.XFree.argtypes = [ctypes.c_void_p]
    display = open_display(x11)
    root = x11.XDefaultRootWindow(display)
    for text in ids:
        window = int(text, 0)
        ox, oy, child = ctypes.c_int(0), ctypes.c_int(0), ctypes.c_ulong(0)
        x11.XTranslateCoordinates(display, window, root, 0, 0,
                                  ctypes.byref(ox), ctypes.byref(oy), ctypes.byref(child))
        count, ordering = ctypes.c_int(0), ctypes.c_int(0)
        rects = xext.XShapeGetRectangles(display, window, SHAPE_INPUT,
                                         ctypes.byref(count), ctypes.byref(ordering))
        shape = []
        if rects:
            shape = [[rects[i].x, rects[i].y, rects[i].width, rects[i].height]
                     for i in range(count.value)]
            x11.XFree(rects)
        print(json.dumps({"origin": [ox.value, oy.value], "rects": shape}))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
