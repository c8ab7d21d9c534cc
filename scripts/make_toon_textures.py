#!/usr/bin/env python3
"""Writes the built-in toon ramps resources/Figura/SysToon/toon0.png and toon01..toon10.png.

Each is a 32 x 32 vertical ramp: white at the top, the ramp's shade at the bottom, with the
step from light to shade at its own height. Run from the repository root:
    python3 scripts/make_toon_textures.py
"""
import os
import struct
import zlib

SIZE = 32
# (shade colour, row where the shade starts from the top) per ramp.
RAMPS = {
    "toon0": ((255, 255, 255), 32),
    "toon01": ((205, 205, 205), 20),
    "toon02": ((238, 212, 198), 20),
    "toon03": ((180, 180, 196), 16),
    "toon04": ((224, 196, 196), 22),
    "toon05": ((196, 212, 230), 18),
    "toon06": ((150, 150, 150), 24),
    "toon07": ((220, 220, 170), 16),
    "toon08": ((190, 220, 190), 20),
    "toon09": ((240, 200, 220), 14),
    "toon10": ((230, 230, 230), 26),
}


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def ramp(shade, start):
    rows = []
    for y in range(SIZE):
        # Two rows of blend around the step.
        t = min(max((y - start + 2) / 3.0, 0.0), 1.0)
        c = [round(255 + (s - 255) * t) for s in shade]
        rows.append(c * SIZE)
    return rows


def main():
    out = os.path.join("resources", "Figura", "SysToon")
    os.makedirs(out, exist_ok=True)
    for name, (shade, start) in RAMPS.items():
        with open(os.path.join(out, name + ".png"), "wb") as f:
            f.write(png(SIZE, SIZE, ramp(shade, start)))


if __name__ == "__main__":
    main()
