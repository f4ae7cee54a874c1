#!/usr/bin/env python3
"""Draws the Orvane mark (an orange ring with a notch, on black) at every icon
size and writes assets/icons/*.png. Run by hand when the artwork changes; the
PNG files are committed and embedded at build time."""
import math
import os
import struct
import sys
import zlib

ORANGE = (0xEB, 0x5A, 0x36)
SIZES = [16, 24, 32, 48, 64, 128, 256, 512]


def coverage(size, x, y):
    """Fraction of the pixel (x, y) covered by the mark, by 4x4 supersampling."""
    c = size / 2.0
    outer = size * 0.40
    inner = size * 0.25
    hits = 0
    for sy in range(4):
        for sx in range(4):
            px = x + (sx + 0.5) / 4 - c
            py = y + (sy + 0.5) / 4 - c
            r = math.hypot(px, py)
            if inner <= r <= outer:
                # the notch: a gap in the ring at the upper right
                ang = math.degrees(math.atan2(-py, px))
                if not (20 <= ang <= 60):
                    hits += 1
            # the dot in the gap
            dx, dy = px - size * 0.30, py + size * 0.30
            if math.hypot(dx, dy) <= size * 0.07:
                hits += 1
    return min(hits, 16) / 16.0


def draw(size):
    rows = []
    for y in range(size):
        row = bytearray()
        for x in range(size):
            a = coverage(size, x, y)
            row += bytes(int(round(ch * a)) for ch in ORANGE) + b"\xff"
        rows.append(bytes(row))
    return rows


def png(size, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + r for r in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../../assets/icons")
    os.makedirs(out, exist_ok=True)
    for s in SIZES:
        with open(os.path.join(out, f"{s}x{s}.png"), "wb") as f:
            f.write(png(s, draw(s)))


if __name__ == "__main__":
    main()
