#!/usr/bin/env python3
"""Draws the application icons (a round pet face) into bundle/icons. Run by hand when the look changes."""
import math, struct, zlib, pathlib

def face(size):
    px = bytearray()
    c = (size - 1) / 2
    r = size * 0.46
    for y in range(size):
        px.append(0)
        for x in range(size):
            d = math.hypot(x - c, y - c)
            a = max(0.0, min(1.0, r - d + 0.5))
            col = (255, 176, 120)
            for ex in (-0.18, 0.18):
                if math.hypot(x - (c + ex * size), y - (c - 0.05 * size)) < size * 0.06:
                    col = (40, 30, 50)
            if abs(math.hypot(x - c, y - (c + 0.02 * size)) - size * 0.16) < size * 0.025 and y > c + 0.08 * size:
                col = (40, 30, 50)
            px += bytes((*col, int(a * 255)))
    return bytes(px)

def png(size):
    raw = face(size)
    def chunk(t, d):
        return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))

out = pathlib.Path(__file__).resolve().parent.parent / "bundle" / "icons"
out.mkdir(parents=True, exist_ok=True)
p32, p128, p256 = png(32), png(128), png(256)
(out / "32x32.png").write_bytes(p32)
(out / "128x128.png").write_bytes(p128)
(out / "128x128@2x.png").write_bytes(p256)
# ICO and ICNS both accept embedded PNG images.
(out / "icon.ico").write_bytes(struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", 0, 0, 0, 0, 1, 32, len(p256), 22) + p256)
(out / "icon.icns").write_bytes(b"icns" + struct.pack(">I", 8 + 8 + len(p256)) + b"ic08" + struct.pack(">I", 8 + len(p256)) + p256)
# The window's default icon: 32 x 32 RGBA, unfiltered rows.
rgba = face(32)
(out / "32x32.rgba").write_bytes(b"".join(rgba[1 + y * 129 : (y + 1) * 129] for y in range(32)))
