#!/usr/bin/env python3
"""Writes the stage's pictures below resources/Images:

- capture_logo_1.png: the logo stamped into screenshots, 160 x 48 RGBA: a rounded white badge
  with a dark play mark and three bars; transparent around the badge (those pixels leave the
  shot unchanged).
- persp_around.png, persp_free.png, lock2.png, persp_first.png: 48 x 48 perspective icons
  (a ring, a cross, a padlock, an eye).

Run from the repository root:
    python3 scripts/make_stage_pictures.py
"""
import math
import os
import struct
import zlib

OUT = os.path.join("resources", "Images")


def png(width, height, pixel):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    rows = []
    for y in range(height):
        row = bytearray(b"\x00")
        for x in range(width):
            row += bytes(pixel(x, y))
        rows.append(bytes(row))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))


CLEAR = (0, 0, 0, 0)
WHITE = (255, 255, 255, 255)
INK = (38, 43, 56, 255)
GOLD = (232, 196, 87, 255)


def logo(x, y):
    w, h, r = 160, 48, 20
    cx = min(max(x, r), w - 1 - r)
    cy = min(max(y, r), h - 1 - r)
    if (x - cx) ** 2 + (y - cy) ** 2 > r * r:
        return CLEAR
    # play mark
    if 14 <= x <= 38 and abs(y - 24) <= (x - 14) * 0.5 and abs(y - 24) <= 12:
        return GOLD
    for i, top in enumerate((12, 18, 24)):
        if 50 + i * 30 <= x <= 72 + i * 30 and top <= y <= 36:
            return INK
    return WHITE


def icon(test):
    def pixel(x, y):
        return INK if test(x - 23.5, y - 23.5) else CLEAR
    return pixel


PICTURES = {
    "capture_logo_1": (160, 48, logo),
    "persp_around": (48, 48, icon(lambda x, y: 14 <= math.hypot(x, y) <= 19)),
    "persp_free": (48, 48, icon(lambda x, y: (abs(x) <= 3 and abs(y) <= 19) or (abs(y) <= 3 and abs(x) <= 19))),
    "lock2": (48, 48, icon(lambda x, y: (abs(x) <= 14 and -16 <= y <= 4) or (8 <= math.hypot(x, y - 10) <= 12 and y > 4))),
    "persp_first": (48, 48, icon(lambda x, y: (x / 20) ** 2 + (y / 11) ** 2 <= 1 and not 7 <= math.hypot(x, y) <= 8)),
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, (w, h, pixel) in PICTURES.items():
        with open(os.path.join(OUT, name + ".png"), "wb") as f:
            f.write(png(w, h, pixel))


if __name__ == "__main__":
    main()
