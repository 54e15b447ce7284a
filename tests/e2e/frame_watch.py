"""Watches one pixel of an X window until its standard input closes, then prints one JSON line:
{"samples": n, "changes": n, "worst_gap_ms": longest time without a change}.

    frame_watch.py WINDOW X Y

WINDOW is the X window id, X and Y the pixel inside it, so the watch follows the window when it
moves. A page element that changes colour on every frame it draws shows, through this pixel,
whether the window's frames reach the X server."""
import ctypes
import json
import os
import select
import sys
import time

from x11 import libx11, open_display

Z_PIXMAP = 2
ALL_PLANES = ctypes.c_ulong(0xFFFFFFFF)


def main():
    window, x, y = int(sys.argv[1], 0), int(sys.argv[2]), int(sys.argv[3])
    x11 = libx11()
    x11.XGetImage.restype = ctypes.c_void_p
    x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                              ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    x11.XGetPixel.restype = ctypes.c_ulong
    x11.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
    x11.XDestroyImage.argtypes = [ctypes.c_void_p]
    display = open_display(x11)
    print("ready", flush=True)

    samples = changes = 0
    last_pixel = None
    last_change = time.monotonic()
    worst = 0.0
    while True:
        ready, _, _ = select.select([sys.stdin], [], [], 0.005)
        if ready and not os.read(sys.stdin.fileno(), 4096):
            break
        image = x11.XGetImage(display, window, x, y, 1, 1, ALL_PLANES, Z_PIXMAP)
        now = time.monotonic()
        if not image:
            continue
        pixel = x11.XGetPixel(image, 0, 0)
        x11.XDestroyImage(image)
        samples += 1
        if pixel != last_pixel:
            if last_pixel is not None:
                changes += 1
            worst = max(worst, now - last_change)
            last_change = now
            last_pixel = pixel
    worst = max(worst, time.monotonic() - last_change)
    print(json.dumps({"samples": samples, "changes": changes, "worst_gap_ms": round(worst * 1000)}))


if __name__ == "__main__":
    main()
