#!/usr/bin/python3
"""Writes the viewer's icons and page-button bitmaps into resources/somnara/art/.

Icons 101 (Marlix and Drovalis) and 102 (Keldascope) and the small class icon: a trace over
a night-blue square. Bitmaps 103-110: the stop, next, previous and run buttons of the page
row, up and down states. Plain Python, no imaging library."""
import math
import os
import struct

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "somnara", "art")


def canvas(w, h, rgb):
    return [[list(rgb) for _ in range(w)] for _ in range(h)]


def put(px, x, y, rgb):
    if 0 <= y < len(px) and 0 <= x < len(px[0]):
        px[y][x] = list(rgb)


def trace(px, colour, amp, phase=0.0):
    w, h = len(px[0]), len(px)
    prev = None
    for x in range(2, w - 2):
        t = (x - 2) / (w - 4)
        y = h / 2 - amp * h * (math.sin(t * 2 * math.pi * 2 + phase) * (0.6 if 0.35 < t < 0.55 else 0.25)
                                + (0.9 if abs(t - 0.45) < 0.03 else 0.0))
        y = int(round(y))
        if prev is not None:
            lo, hi = sorted((prev, y))
            for yy in range(lo, hi + 1):
                put(px, x, yy, colour)
        put(px, x, y, colour)
        prev = y


def icon_image(size, back, line):
    px = canvas(size, size, back)
    for i in range(size):  # a light frame
        for (x, y) in ((i, 0), (i, size - 1), (0, i), (size - 1, i)):
            put(px, x, y, (200, 210, 230))
    trace(px, line, 0.35)
    return px


def dib(px, bpp):
    """Bottom-up rows as a BMP pixel array (24 or 32 bits), rows padded to 4 bytes."""
    h, w = len(px), len(px[0])
    out = bytearray()
    for row in reversed(px):
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r)) + (b"\xff" if bpp == 32 else b"")
        while len(line) % 4:
            line += b"\0"
        out += line
    return bytes(out)


def write_ico(path, images):
    entries, blobs = [], []
    offset = 6 + 16 * len(images)
    for px in images:
        h, w = len(px), len(px[0])
        header = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0, 0, 0, 0, 0, 0)
        mask_row = ((w + 31) // 32) * 4
        blob = header + dib(px, 32) + b"\0" * (mask_row * h)
        entries.append(struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, 32, len(blob), offset))
        offset += len(blob)
        blobs.append(blob)
    with open(path, "wb") as f:
        f.write(struct.pack("<HHH", 0, 1, len(images)) + b"".join(entries) + b"".join(blobs))


def write_bmp(path, px):
    h, w = len(px), len(px[0])
    pixels = dib(px, 24)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(pixels), 0, 0, 14 + len(info)) + info + pixels)


def button(glyph, down):
    n = 24
    face = (160, 200, 240) if not down else (255, 255, 0)
    px = canvas(n, n, face)
    light, dark = ((255, 255, 255), (80, 80, 80)) if not down else ((80, 80, 80), (255, 255, 255))
    for i in range(n):
        put(px, i, 0, light); put(px, 0, i, light)
        put(px, i, n - 1, dark); put(px, n - 1, i, dark)
    ink = (0, 0, 96)
    c = n // 2
    for y in range(6, n - 6):
        d = abs(y - c)
        for x in range(6, n - 6):
            if glyph == "stop" and 7 <= x <= n - 8 and 7 <= y <= n - 8:
                put(px, x, y, ink)
            elif glyph == "next" and x - 7 <= (c - 1 - d) and x >= 7:
                put(px, x, y, ink)
            elif glyph == "prev" and (n - 8 - x) <= (c - 1 - d) and x <= n - 8:
                put(px, x, y, ink)
            elif glyph == "run" and ((x - 6) % 6) < 4 and (x - 6 - ((x - 6) // 6) * 6) <= (c - 2 - d) // 2 + 2 and d < 6:
                put(px, x, y, ink)
    return px


def main():
    os.makedirs(here, exist_ok=True)
    write_ico(os.path.join(here, "marlix.ico"), [icon_image(32, (16, 32, 80), (80, 255, 120)),
                                                 icon_image(16, (16, 32, 80), (80, 255, 120))])
    write_ico(os.path.join(here, "keldascope.ico"), [icon_image(32, (64, 16, 64), (255, 200, 80)),
                                                     icon_image(16, (64, 16, 64), (255, 200, 80))])
    write_ico(os.path.join(here, "small.ico"), [icon_image(16, (16, 32, 80), (80, 255, 120))])
    for rid, glyph in ((103, "stop"), (105, "next"), (107, "prev"), (109, "run")):
        write_bmp(os.path.join(here, "page%i.bmp" % rid), button(glyph, False))
        write_bmp(os.path.join(here, "page%i.bmp" % (rid + 1)), button(glyph, True))


main()
