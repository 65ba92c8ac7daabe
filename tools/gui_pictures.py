#!/usr/bin/env python3
"""Draws the pause menu's toggle and radio pictures.

    tools/gui_pictures.py [--check]

Writes assets/Toggle_Active.png, Toggle_Deactive.png, Radio_Active.png and
Radio_Deactive.png (32 x 32, RGBA, white on transparent so that the image colour tints
them): a box with a tick or empty, a ring with a dot or empty. Edges are smoothed by
sampling every pixel 4 x 4 times. --check compares instead of writing and fails when the
committed files are out of date.
"""
import argparse
import math
import struct
import sys
import zlib
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
ASSETS = ROOT / "assets"
SIZE = 32
SAMPLES = 4


def png(width, height, rgba):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    rows = b"".join(b"\0" + bytes(rgba[y * width * 4:(y + 1) * width * 4]) for y in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


def draw(covered):
    """A white picture whose alpha is the share of samples for which covered(x, y) holds;
    x and y run from -1 to 1 across the picture, y downwards."""
    out = []
    for py in range(SIZE):
        for px in range(SIZE):
            hits = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = (px + (sx + 0.5) / SAMPLES) / SIZE * 2 - 1
                    y = (py + (sy + 0.5) / SAMPLES) / SIZE * 2 - 1
                    hits += covered(x, y)
            out += [255, 255, 255, round(255 * hits / SAMPLES ** 2)]
    return out


def box_outline(x, y):
    inner, outer = 0.72, 0.88
    m = max(abs(x), abs(y))
    return inner <= m <= outer


def segment_distance(x, y, a, b):
    (ax, ay), (bx, by) = a, b
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - ax - t * dx, y - ay - t * dy)


def tick(x, y):
    return min(segment_distance(x, y, (-0.45, 0.0), (-0.12, 0.35)),
               segment_distance(x, y, (-0.12, 0.35), (0.48, -0.38))) <= 0.12


def ring(x, y):
    return 0.72 <= math.hypot(x, y) <= 0.88


def dot(x, y):
    return math.hypot(x, y) <= 0.42


PICTURES = {
    "Toggle_Active": lambda x, y: box_outline(x, y) or tick(x, y),
    "Toggle_Deactive": box_outline,
    "Radio_Active": lambda x, y: ring(x, y) or dot(x, y),
    "Radio_Deactive": ring,
}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--check", action="store_true", help="fail when the written files are out of date")
    args = parser.parse_args()
    stale = []
    for name, shape in PICTURES.items():
        path = ASSETS / f"{name}.png"
        content = png(SIZE, SIZE, draw(shape))
        if args.check:
            if not path.exists() or path.read_bytes() != content:
                stale.append(path)
        else:
            path.write_bytes(content)
    for path in stale:
        print(f"gui_pictures: {path.relative_to(ROOT)} is out of date; run tools/gui_pictures.py", file=sys.stderr)
    return 1 if stale else 0


if __name__ == "__main__":
    sys.exit(main())
