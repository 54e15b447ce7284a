"""libX11 through ctypes for the test helpers: the library with the calls they share typed, and
the display of $DISPLAY."""
import ctypes
import sys


def libx11():
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    return x11


def open_display(x11):
    display = x11.XOpenDisplay(None)
    if not display:
        print("no X display", file=sys.stderr)
        sys.exit(1)
    return display
