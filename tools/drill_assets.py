#!/usr/bin/env python3
"""Writes the drill's stand-in pictures and sounds: the action-button and fatal-error icons
under assets/GUI/BehaviorSprites (64x64 pictures: a coloured tile with a white symbol) and
the death and advice sounds under assets/Sounds (short 8 kHz tones and noise bursts).
Deterministic; --check compares the files instead of writing them. Run from the
repository root."""
import math
import os
import struct
import sys
import zlib

SIZE = 64
ICON_DIR = "assets/GUI/BehaviorSprites"

# Each icon: tile colour and the white strokes of its symbol, in a 0..1 square (y down).
# Strokes: ("rect", x0, y0, x1, y1), ("disc", cx, cy, r), ("line", x0, y0, x1, y1, width),
# ("ring", cx, cy, r, width).
CROSS = [("line", 0.18, 0.18, 0.82, 0.82, 0.08), ("line", 0.82, 0.18, 0.18, 0.82, 0.08)]
PERSON = [("disc", 0.5, 0.2, 0.1), ("rect", 0.42, 0.32, 0.58, 0.62)]
SEAT = [("rect", 0.28, 0.2, 0.38, 0.75), ("rect", 0.28, 0.62, 0.72, 0.72), ("rect", 0.62, 0.72, 0.7, 0.85)]
BAG = [("rect", 0.25, 0.38, 0.75, 0.78), ("ring", 0.5, 0.38, 0.12, 0.05)]
VEST = [("rect", 0.3, 0.3, 0.45, 0.8), ("rect", 0.55, 0.3, 0.7, 0.8), ("rect", 0.45, 0.55, 0.55, 0.62)]
DOOR = [("rect", 0.3, 0.15, 0.7, 0.85), ("disc", 0.62, 0.52, 0.04)]
ICONS = {
    "SeatBeltFasten": ((40, 110, 190), SEAT + [("line", 0.2, 0.55, 0.8, 0.55, 0.06)]),
    "SeatBeltUnfasten": ((120, 120, 140), SEAT + [("line", 0.2, 0.55, 0.45, 0.45, 0.06)]),
    "SeatBrace": ((200, 120, 20), [("disc", 0.38, 0.42, 0.1), ("line", 0.4, 0.5, 0.7, 0.75, 0.1)] + SEAT[1:2]),
    "SitDown": ((40, 150, 90), SEAT + [("disc", 0.5, 0.4, 0.09)]),
    "StandUp": ((40, 150, 90), PERSON + [("line", 0.44, 0.62, 0.4, 0.85, 0.06), ("line", 0.56, 0.62, 0.6, 0.85, 0.06)]),
    "SeatOnRaft": ((230, 120, 0), [("rect", 0.15, 0.6, 0.85, 0.75), ("disc", 0.5, 0.42, 0.1)]),
    "LifeVest": ((230, 170, 0), VEST),
    "NoLifeVest": ((180, 40, 40), VEST + CROSS),
    "OxygenMask": ((30, 160, 200), [("ring", 0.5, 0.55, 0.2, 0.07), ("line", 0.5, 0.35, 0.5, 0.12, 0.04)]),
    "Luggage": ((110, 80, 50), BAG),
    "NoLuggage": ((180, 40, 40), BAG + CROSS),
    "Exit": ((30, 150, 60), DOOR),
    "GoExit": ((30, 150, 60), DOOR + [("line", 0.1, 0.5, 0.28, 0.5, 0.06)]),
    "NoExit": ((180, 40, 40), DOOR + CROSS),
    "Jump": ((230, 120, 0), [("disc", 0.5, 0.22, 0.09), ("line", 0.2, 0.85, 0.8, 0.4, 0.07)]),
    "Slide": ((230, 120, 0), [("line", 0.15, 0.3, 0.85, 0.8, 0.1), ("disc", 0.25, 0.2, 0.08)]),
    "Rise": ((90, 90, 160), PERSON + [("line", 0.5, 0.95, 0.5, 0.7, 0.06)]),
    "BendDown": ((90, 90, 160), [("disc", 0.35, 0.55, 0.1), ("line", 0.42, 0.6, 0.8, 0.55, 0.1)]),
    "Warning": ((210, 170, 0), [("rect", 0.45, 0.18, 0.55, 0.62), ("disc", 0.5, 0.78, 0.06)]),
}


def covered(strokes, x, y):
    for s in strokes:
        kind = s[0]
        if kind == "rect" and s[1] <= x <= s[3] and s[2] <= y <= s[4]:
            return True
        if kind == "disc" and (x - s[1]) ** 2 + (y - s[2]) ** 2 <= s[3] ** 2:
            return True
        if kind == "ring" and abs(math.hypot(x - s[1], y - s[2]) - s[3]) <= s[4] / 2:
            return True
        if kind == "line":
            x0, y0, x1, y1, w = s[1:]
            dx, dy = x1 - x0, y1 - y0
            t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)))
            if math.hypot(x - x0 - t * dx, y - y0 - t * dy) <= w / 2:
                return True
    return False


def png(colour, strokes):
    rows = bytearray()
    for py in range(SIZE):
        rows.append(0)
        for px in range(SIZE):
            x, y = (px + 0.5) / SIZE, (py + 0.5) / SIZE
            edge = min(x, y, 1 - x, 1 - y)
            if edge < 0.04:
                rows += bytes((0, 0, 0, 0))
            elif covered(strokes, x, y):
                rows += bytes((255, 255, 255, 255))
            else:
                rows += bytes(colour) + b"\xff"

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")


RATE = 8000
# Resource path (without .wav): seconds, base frequency (0 = noise), falling pitch.
SOUNDS = {
    "Sounds/DunmereSounds/Shared/Turbulence": (1.2, 0, False),
    "Sounds/DunmereSounds/Shared/BodyHit": (0.3, 90, True),
    "Sounds/DunmereSounds/Shared/Bump": (0.3, 60, True),
    "Sounds/DunmereSounds/Shared/WaterSplash": (0.6, 0, False),
    "Sounds/DunmereSounds/Shared/HeartBeats": (1.0, 50, False),
    "Sounds/DunmereSounds/Shared/Drown": (1.0, 0, False),
    "Sounds/DunmereSounds/Shared/Suffocation": (0.8, 0, False),
    "Sounds/DunmereSounds/Shared/PainScream": (0.8, 700, True),
    "Sounds/FireExplosion": (1.0, 0, False),
    "Sounds/DunmereSounds/Shared/English/GP_InflateOutside": (1.5, 440, False),
}


def wav(seconds, frequency, falling):
    n = int(RATE * seconds)
    seed = 12345
    samples = bytearray()
    for i in range(n):
        t = i / RATE
        envelope = min(1.0, t * 50) * (1 - i / n)
        if frequency:
            f = frequency * (1 - 0.5 * i / n) if falling else frequency
            v = math.sin(2 * math.pi * f * t)
        else:
            seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
            v = seed / 0x3FFFFFFF - 1
        samples += struct.pack("<h", int(8000 * envelope * v))
    data = bytes(samples)
    fmt = struct.pack("<HHIIHH", 1, 1, RATE, RATE * 2, 2, 16)
    return b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt " + struct.pack("<I", 16) + fmt + b"data" + \
        struct.pack("<I", len(data)) + data


def outputs():
    for name, (colour, strokes) in ICONS.items():
        yield os.path.join(ICON_DIR, name + ".png"), png(colour, strokes)
    for path, spec in SOUNDS.items():
        yield os.path.join("assets", path + ".wav"), wav(*spec)


def main():
    check = "--check" in sys.argv[1:]
    stale = []
    for path, data in outputs():
        if check:
            try:
                with open(path, "rb") as f:
                    same = f.read() == data
            except OSError:
                same = False
            if not same:
                stale.append(path)
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
    if stale:
        print("out of date (run tools/drill_assets.py): " + ", ".join(stale))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
