#!/usr/bin/env python3
"""Writes the avatar button's two pictures: resources/Images/my_avatar.png (signed in) and
resources/Images/Sprites/AvatarLogout.png (signed out).

Each is a 64 x 64 RGBA disc with a head-and-shoulders figure, transparent outside the disc:
coloured when signed in, grey when signed out. Run from the repository root:
    python3 scripts/make_avatar_pictures.py
"""
import os
import struct
import zlib

SIZE = 64
PICTURES = {
    # path below resources/: (disc colour, figure colour)
    os.path.join("Images", "my_avatar"): ((120, 180, 240), (255, 255, 255)),
    os.path.join("Images", "Sprites", "AvatarLogout"): ((190, 190, 190), (245, 245, 245)),
}


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def inside(x, y, cx, cy, r):
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def picture(disc, figure):
    c = (SIZE - 1) / 2.0
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            if not inside(x, y, c, c, SIZE / 2.0):
                row += [0, 0, 0, 0]
                continue
            head = inside(x, y, c, SIZE * 0.38, SIZE * 0.16)
            shoulders = y >= SIZE * 0.62 and inside(x, y, c, SIZE * 0.98, SIZE * 0.36)
            row += list(figure if head or shoulders else disc) + [255]
        rows.append(row)
    return rows


def main():
    for path, (disc, figure) in PICTURES.items():
        out = os.path.join("resources", path + ".png")
        os.makedirs(os.path.dirname(out), exist_ok=True)
        with open(out, "wb") as f:
            f.write(png(SIZE, SIZE, picture(disc, figure)))


if __name__ == "__main__":
    main()
