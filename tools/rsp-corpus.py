#!/usr/bin/python3
"""Writes the fuzz corpora of the respiratory result files from files the library wrote.

    /usr/bin/python3 tools/rsp-corpus.py SAVED.RSP SAVED.RTD [SAVED.RSP SAVED.RTD ...]

Each saved pair (a BRKITSaveRespData of a scored night) goes in as it is, followed by hostile
variants of it: list counts over the capacity or below 0, a point length of 0, a Pes count
beyond its block, block counts beyond their lengths, 40 slots, a level count of 9, an EMG slot
of 17, a point time of 0, a huge recording length, unterminated labels, points beyond a data
block, and files cut inside a block. Output: libs/breathkit/results/fuzz-corpus-rsp and -rtd.
"""
import os
import struct
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def blocks(data):
    """(id, offset, length) of every block of the first section."""
    out, at = [], 48
    while at + 16 <= len(data):
        size, ident = struct.unpack_from("<ii", data, at)
        if size <= 0:
            break
        out.append((ident, at, size))
        at += size
    return out


def find(data, ident):
    for i, at, size in blocks(data):
        if i == ident:
            return at, size
    raise SystemExit(f"block {ident} missing")


def put(data, at, value):
    data = bytearray(data)
    struct.pack_into("<I", data, at, value & 0xFFFFFFFF)
    return bytes(data)


def rsp_variants(data):
    r, _ = find(data, 3100)
    a, _ = find(data, 3200)
    p, _ = find(data, 3320)
    yield "count-over-capacity", put(data, r + 24, 0x7FFFFFF0)
    yield "negative-count", put(data, r + 24, -1)
    yield "divtime-0", put(data, a + 24 + 8, 0)
    yield "divtime-5000", put(data, a + 24 + 8, 5000)
    yield "pes-count-beyond-block", put(data, p + 24, 1000)
    yield "block-count-beyond-length", put(data, r + 16, 0x40000000)
    yield "truncated-list", data[: r + 100]
    yield "zero-length-block", put(data, a, 0)
    yield "no-wave-info", put(data, find(data, 100)[0] + 4, 101)


def rtd_variants(data):
    t, _ = find(data, 3500)
    d, _ = find(data, 3511)
    w = t + 24
    yield "40-slots", put(data, w + 4, 40)
    yield "level-count-9", put(data, w + 28, 9)
    yield "emg-slot-17", put(data, w + 64, 17)
    yield "point-time-0", put(data, w + (124 + 3) * 4, 0)
    yield "huge-capacity", put(data, w + 24, 0x7FFFFFFF)
    yield "short-table", put(data, t + 16, 2000)
    labels = bytearray(data)
    labels[w + 44 * 4 : w + 124 * 4] = b"A" * (80 * 4)
    labels[w + (124 + 16) * 4 : w + (124 + 40) * 4] = b"B" * (24 * 4)
    yield "unterminated-labels", bytes(labels)
    yield "points-beyond-data", put(data, w + (124 + 8) * 4, 100000)
    yield "data-longer-than-points", put(data, w + (124 + 8) * 4, 500)
    yield "data-count-beyond-length", put(data, d + 16, 0x7FFFFFFF)
    yield "truncated-data", data[: d + 200]


def main(paths):
    if len(paths) < 2 or len(paths) % 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    for kind in ("rsp", "rtd"):
        os.makedirs(os.path.join(ROOT, "libs", "breathkit", "results", f"fuzz-corpus-{kind}"), exist_ok=True)
    for n in range(0, len(paths), 2):
        stem = os.path.splitext(os.path.basename(paths[n]))[0]
        for kind, path, variants in (("rsp", paths[n], rsp_variants), ("rtd", paths[n + 1], rtd_variants)):
            with open(path, "rb") as f:
                data = f.read()
            folder = os.path.join(ROOT, "libs", "breathkit", "results", f"fuzz-corpus-{kind}")
            with open(os.path.join(folder, f"{stem}.{kind}"), "wb") as f:
                f.write(data)
            for name, variant in variants(data):
                with open(os.path.join(folder, f"{stem}-{name}.{kind}"), "wb") as f:
                    f.write(variant)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
