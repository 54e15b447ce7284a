#!/usr/bin/env python3
"""Grabs Alt+Space on the root window of the display, as a window manager does, prints
"held" and keeps the grab until its standard input closes."""
import ctypes
import sys

from x11 import libx11, open_display

XK_SPACE = 0x20
MOD1_MASK = 1 << 3
GRAB_MODE_ASYNC = 1


def main():
    x11 = libx11()
    x11.XKeysymToKeycode.restype = ctypes.c_ubyte
    x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XGrabKey.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_uint, ctypes.c_ulong,
                             ctypes.c_int, ctypes.c_int, ctypes.c_int]
    display = open_display(x11)
    root = x11.XDefaultRootWindow(display)
    keycode = x11.XKeysymToKeycode(display, XK_SPACE)
    x11.XGrabKey(display, keycode, MOD1_MASK, root, 1, GRAB_MODE_ASYNC, GRAB_MODE_ASYNC)
    x11.XSync(display, 0)
    print("held", flush=True)
    sys.stdin.read()
    return 0


if __name__ == "__main__":
    sys.exit(main())
