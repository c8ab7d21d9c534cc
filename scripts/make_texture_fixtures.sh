#!/usr/bin/env bash
# Makes the small TGA, BMP and DDS files under tests/data/textures with ImageMagick (Debian's
# imagemagick package: apt-get install -y imagemagick), and beside each one NAME.rgba: the pixels as
# ImageMagick decodes the file, 8-bit RGBA, top row first. A few variants ImageMagick cannot write
# (top-down bitmaps, DXT3) are derived from its own files with python3 and decoded by it as well.
# Developers run this by hand; CI only reads the committed results.
set -euo pipefail
cd "$(dirname "$0")/.."
OUT=tests/data/textures
CONVERT=/usr/bin/convert  # the real ImageMagick, not a stand-in earlier in PATH
[ -x "$CONVERT" ] || { echo "ImageMagick is missing: apt-get install -y imagemagick" >&2; exit 1; }
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
mkdir -p "$OUT"
rm -f "$OUT"/*.tga "$OUT"/*.bmp "$OUT"/*.dds "$OUT"/*.rgba

# Source images with distinct colours and some partial alpha: 7 x 5 (odd rows, padding, runs
# across rows), 10 x 6 (partial DXT blocks), 32 x 4 (a non-square mip chain down to 1 x 1).
python3 - "$TMP" <<'EOF'
import sys
def pam(path, w, h):
    px = []
    for y in range(h):
        for x in range(w):
            r = (x * 37 + y * 11) % 256
            g = (y * 53 + x * 5) % 256
            b = (255 - x * 29 - y * 13) % 256
            a = 255 if (x + y) % 3 else (96 + x * 17) % 256
            if x == 2 and y == 1:
                r, g, b = 200, 200, 200  # a run of equal pixels for RLE
            if x == 3 and y == 1:
                r, g, b, a = 200, 200, 200, 255
            px += [r, g, b, a]
    head = f"P7\nWIDTH {w}\nHEIGHT {h}\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n".encode()
    open(path, "wb").write(head + bytes(px))
pam(sys.argv[1] + "/src7x5.pam", 7, 5)
pam(sys.argv[1] + "/src10x6.pam", 10, 6)
pam(sys.argv[1] + "/src32x4.pam", 32, 4)
EOF
S7="$TMP/src7x5.pam"
S10="$TMP/src10x6.pam"
S32="$TMP/src32x4.pam"

# TGA: uncompressed and RLE; 8 (grey and colour-mapped), 16, 24 and 32 bits; both origins.
$CONVERT "$S7" -alpha off "$OUT/t24.tga"
$CONVERT "$S7" -alpha off -orient TopLeft "$OUT/t24_top.tga"
$CONVERT "$S7" "$OUT/t32.tga"
$CONVERT "$S7" -orient TopLeft "$OUT/t32_top.tga"
$CONVERT "$S7" -alpha off -compress RLE "$OUT/t24_rle.tga"
$CONVERT "$S7" -alpha off -compress RLE -orient TopLeft "$OUT/t24_rle_top.tga"
$CONVERT "$S7" -compress RLE "$OUT/t32_rle.tga"
$CONVERT "$S7" -compress RLE -orient TopLeft "$OUT/t32_rle_top.tga"
$CONVERT "$S7" -alpha off -depth 5 "$OUT/t16.tga"
$CONVERT "$S7" -alpha off -depth 5 -orient TopLeft "$OUT/t16_top.tga"
$CONVERT "$S7" -alpha off -colorspace gray "$OUT/t8_gray.tga"
$CONVERT "$S7" -alpha off -colorspace gray -compress RLE -orient TopLeft "$OUT/t8_gray_rle_top.tga"
$CONVERT "$S7" -alpha off -colors 8 "$OUT/t8_map.tga"

# BMP: 1, 4, 8, 24 and 32 bits with the 40-byte header and the larger ones ImageMagick picks
# (108 bytes for 1 bit, 124 for the others); 16 and 32 bits with bit fields.
$CONVERT "$S7" -alpha off -type Bilevel BMP3:"$OUT/b1_v3.bmp"
$CONVERT "$S7" -alpha off -type Bilevel "$OUT/b1_v4.bmp"
$CONVERT "$S7" -alpha off -colors 16 -type Palette -compress none BMP3:"$OUT/b4_v3.bmp"
$CONVERT "$S7" -alpha off -colors 16 -type Palette -compress none "$OUT/b4_v5.bmp"
$CONVERT "$S7" -alpha off -colors 200 -type Palette -compress none BMP3:"$OUT/b8_v3.bmp"
$CONVERT "$S7" -alpha off -colors 200 -type Palette -compress none "$OUT/b8_v5.bmp"
$CONVERT "$S7" -alpha off BMP3:"$OUT/b24_v3.bmp"
$CONVERT "$S7" -alpha off "$OUT/b24_v5.bmp"
$CONVERT "$S7" -define bmp3:alpha=true BMP3:"$OUT/b32_v3.bmp"
$CONVERT "$S7" "$OUT/b32_v5_bitfields.bmp"
$CONVERT "$S7" -alpha off -define bmp:subtype=RGB565 "$OUT/b16_v5_bitfields.bmp"

# DDS: DXT1, DXT5 and uncompressed RGB and ARGB; with mip chains on a non-square image.
$CONVERT "$S10" -define dds:compression=dxt1 -define dds:mipmaps=0 "$OUT/d_dxt1.dds"
$CONVERT "$S10" -define dds:compression=dxt5 -define dds:mipmaps=0 "$OUT/d_dxt5.dds"
$CONVERT "$S10" -define dds:compression=none -define dds:mipmaps=0 "$OUT/d_argb.dds"
$CONVERT "$S10" -alpha off -define dds:compression=none -define dds:mipmaps=0 "$OUT/d_rgb.dds"
$CONVERT "$S32" -define dds:compression=dxt5 "$OUT/d_dxt5_mips.dds"
$CONVERT "$S32" -define dds:compression=none "$OUT/d_argb_mips.dds"

# Variants derived from ImageMagick's files: top-down bitmaps (rows reversed, height negated) and
# a DXT3 file (the DXT5 colour blocks with 4-bit alphas of the source).
python3 - "$OUT" "$S10" <<'EOF'
import struct, sys
out, src10 = sys.argv[1], sys.argv[2]
def top_down(name, target):
    d = bytearray(open(f"{out}/{name}", "rb").read())
    off, = struct.unpack_from("<I", d, 10)
    w, h = struct.unpack_from("<ii", d, 18)
    bits, = struct.unpack_from("<H", d, 28)
    row = ((w * bits + 31) // 32) * 4
    rows = [bytes(d[off + i * row: off + (i + 1) * row]) for i in range(h)]
    d[off: off + row * h] = b"".join(reversed(rows))
    struct.pack_into("<i", d, 22, -h)
    open(f"{out}/{target}", "wb").write(d)
top_down("b24_v3.bmp", "b24_v3_topdown.bmp")
top_down("b8_v3.bmp", "b8_v3_topdown.bmp")

raw = open(src10, "rb").read()
pixels = raw[raw.index(b"ENDHDR\n") + 7:]
d = bytearray(open(f"{out}/d_dxt5.dds", "rb").read())
d[84:88] = b"DXT3"
w, h = 10, 6
blocks = d[128:]
for by in range((h + 3) // 4):
    for bx in range((w + 3) // 4):
        k = 128 + (by * ((w + 3) // 4) + bx) * 16
        nib = []
        for j in range(16):
            x, y = bx * 4 + j % 4, by * 4 + j // 4
            a = pixels[(min(y, h - 1) * w + min(x, w - 1)) * 4 + 3]
            nib.append(a >> 4)
        d[k:k + 8] = bytes(nib[2 * i] | (nib[2 * i + 1] << 4) for i in range(8))
open(f"{out}/d_dxt3.dds", "wb").write(d)
EOF

# ImageMagick keeps a TGA file's row order and its origin bit as orientation: -auto-orient applies it.
for f in "$OUT"/*.tga "$OUT"/*.bmp "$OUT"/*.dds; do
    $CONVERT "$f[0]" -auto-orient -depth 8 rgba:"${f%.*}.rgba"
done
ls -l "$OUT"
