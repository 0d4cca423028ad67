#!/usr/bin/python3
"""Writes the monitor's own pointers as 32x32 monochrome .cur files into
resources/brainwatch/cursors/: a magnifier with its ratio for every magnification, one
without a ratio, and an arrow with a page-turn arrow for each flick direction.
Plain python3; run from anywhere: tools/make-cursors.py [out-dir]."""
import math
import os
import struct
import sys

SIZE = 32

# 5x7 glyphs, '#' = ink.
FONT = {
    "0": [".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."],
    "1": ["..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "2": [".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"],
    "3": ["#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."],
    "4": ["...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."],
    "5": ["#####", "#....", "####.", "....#", "....#", "#...#", ".###."],
    "6": ["..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."],
    "8": [".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."],
    "/": ["....#", "....#", "...#.", "..#..", ".#...", "#....", "#...."],
    "x": [".....", ".....", "#...#", ".#.#.", "..#..", ".#.#.", "#...#"],
}

# The classic pointer, tip at (0, 0): 'B' black, 'W' white.
ARROW = [
    "B...........", "BB..........", "BWB.........", "BWWB........", "BWWWB.......",
    "BWWWWB......", "BWWWWWB.....", "BWWWWWWB....", "BWWWWWWWB...", "BWWWWWWWWB..",
    "BWWWWWWWWWB.", "BWWWWWWBBBBB", "BWWWBWWB....", "BWWBBWWB....", "BWB..BWWB...",
    "BB...BWWB...", "B.....BWWB..", "......BWWB..", ".......BB...",
]

# Index 0 is the pointer shown without a magnification; then the 17 in rising order.
MAGNIFICATIONS = [
    ("MAG_NULL", ""), ("MAG_1D10", "1/10"), ("MAG_1D8", "1/8"), ("MAG_1D6", "1/6"),
    ("MAG_1D5", "1/5"), ("MAG_1D4", "1/4"), ("MAG_1D3", "1/3"), ("MAG_1D2", "1/2"),
    ("MAG_2D3", "2/3"), ("MAG_1D1", "x1"), ("MAG_3D2", "3/2"), ("MAG_2D1", "2"),
    ("MAG_3D1", "3"), ("MAG_4D1", "4"), ("MAG_5D1", "5"), ("MAG_6D1", "6"),
    ("MAG_8D1", "8"), ("MAG_10D1", "10"),
]
LENS = (8, 8)  # the hotspot of every magnifier: the centre of its lens


class Image:
    """Pixels None (see-through), 0 (black) or 1 (white)."""

    def __init__(self):
        self.px = [[None] * SIZE for _ in range(SIZE)]

    def put(self, x, y, v):
        if 0 <= x < SIZE and 0 <= y < SIZE:
            self.px[y][x] = v

    def outline(self):
        """A white rim round every black pixel, so the pointer shows on dark and light."""
        ink = [(x, y) for y in range(SIZE) for x in range(SIZE) if self.px[y][x] == 0]
        for x, y in ink:
            for dy in (-1, 0, 1):
                for dx in (-1, 0, 1):
                    nx, ny = x + dx, y + dy
                    if 0 <= nx < SIZE and 0 <= ny < SIZE and self.px[ny][nx] is None:
                        self.px[ny][nx] = 1

    def cur(self, hotspot):
        """One-entry CUR file: XOR (palette index) and AND (see-through) masks, bottom-up rows."""
        stride = SIZE // 8  # already a multiple of 4 bytes at 32 pixels
        xor_rows, and_rows = [], []
        for y in reversed(range(SIZE)):
            xb, ab = bytearray(stride), bytearray(stride)
            for x in range(SIZE):
                v = self.px[y][x]
                bit = 0x80 >> (x % 8)
                if v is None:
                    ab[x // 8] |= bit
                elif v == 1:
                    xb[x // 8] |= bit
            xor_rows.append(bytes(xb))
            and_rows.append(bytes(ab))
        masks = b"".join(xor_rows) + b"".join(and_rows)
        header = struct.pack("<IiiHHIIiiII", 40, SIZE, 2 * SIZE, 1, 1, 0, len(masks), 0, 0, 2, 0)
        palette = bytes([0, 0, 0, 0, 255, 255, 255, 0])
        image = header + palette + masks
        directory = struct.pack("<HHH", 0, 2, 1)
        entry = struct.pack("<BBBBHHII", SIZE, SIZE, 2, 0, hotspot[0], hotspot[1], len(image), 6 + 16)
        return directory + entry + image


def text(img, s, right, top):
    width = 6 * len(s) - 1
    x0 = right - width
    for i, ch in enumerate(s):
        for gy, row in enumerate(FONT[ch]):
            for gx, c in enumerate(row):
                if c == "#":
                    img.put(x0 + 6 * i + gx, top + gy, 0)


def magnifier(ratio):
    img = Image()
    cx, cy = LENS
    for y in range(SIZE):
        for x in range(SIZE):
            d = math.hypot(x - cx, y - cy)
            if d <= 4.5:
                img.put(x, y, 1)  # the glass
            elif d <= 6.6:
                img.put(x, y, 0)  # the rim
    # The handle: three pixels wide, from the rim down to the right.
    for t in range(0, 8):
        for w in (-1, 0, 1):
            img.put(cx + 5 + t + w, cy + 5 + t, 0)
            img.put(cx + 5 + t, cy + 5 + t + w, 0)
    if ratio:
        text(img, ratio, SIZE - 2, SIZE - 9)
    img.outline()
    return img, LENS


def page_turn(left):
    """The pointer with a broad arrow below it to its right, pointing left or right."""
    img = Image()
    for y, row in enumerate(ARROW):
        for x, c in enumerate(row):
            if c != ".":
                img.put(x, y, 0 if c == "B" else 1)
    y_mid, x0, x1 = 24, 13, 30
    for x in range(x0, x1 + 1):
        reach = x - x0 if left else x1 - x  # distance from the arrow's point
        half = reach if reach < 6 else 1  # the head is a triangle, the shaft 3 pixels high
        for dy in range(-half, half + 1):
            img.put(x, y_mid + dy, 0)
    img.outline()
    return img, (0, 0)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "resources", "brainwatch", "cursors")
    os.makedirs(out, exist_ok=True)
    cursors = [(name, magnifier(ratio)) for name, ratio in MAGNIFICATIONS]
    # A flick to the left turns to the next page, one to the right to the previous one.
    cursors += [("CURNEXTPAGE", page_turn(True)), ("CURPREVPAGE", page_turn(False))]
    for name, (img, hotspot) in cursors:
        with open(os.path.join(out, name.lower() + ".cur"), "wb") as f:
            f.write(img.cur(hotspot))
    # Print each as text for a look by eye.
    if "--show" in sys.argv:
        for name, (img, _) in cursors:
            print(name)
            for row in img.px:
                print("".join("." if v is None else "#" if v == 0 else "o" for v in row))


if __name__ == "__main__":
    main()
