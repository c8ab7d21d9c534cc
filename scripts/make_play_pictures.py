#!/usr/bin/env python3
"""Writes the dance play button's two pictures: resources/Images/play.png (a triangle, shown while
idle) and resources/Images/stop.png (a square, shown while a dance plays).

Each is a 64 x 64 RGBA white sign on a transparent ground. Run from the repository root:
    python3 scripts/make_play_pictures.py
"""
import os
import struct
import zlib

SIZE = 64


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def play(x, y):
    # A triangle pointing right, from x 18 to 50.
    if x < 18 or x > 50:
        return False
    half = (50 - x) * 0.5
    return abs(y - 31.5) <= half


def stop(x, y):
    return 16 <= x <= 47 and 16 <= y <= 47


def picture(inside):
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            row += [255, 255, 255, 255] if inside(x, y) else [0, 0, 0, 0]
        rows.append(row)
    return rows


def main():
    for name, inside in (("play", play), ("stop", stop)):
        out = os.path.join("resources", "Images", name + ".png")
        with open(out, "wb") as f:
            f.write(png(SIZE, SIZE, picture(inside)))


if __name__ == "__main__":
    main()
