#!/usr/bin/python3
"""rspcheck: reads respiratory result files (.RSP event files, .RTD trend files) on its own.

    /usr/bin/python3 tools/rspcheck.py FILE [FILE ...]

Each file is a native recording file: a 32-byte header ("JSSR-SPG", version, sub-version, byte
order, character set, section count), sections of a 16-byte head and a chain of blocks, each
block with a 16-byte head (length, id, sub-id, 0). The result files keep their data in user
blocks: a 24-byte head (count x 4 + 24, id, sub-id, 0, count, 0) and count 32-bit words.

An event file holds the lists 3100 (respiration), 3200 (arousal), 3300 (limb movements),
3400 (desaturations) and 3320 (Pes): ten head words from the entry count on (count, 0,
milliseconds per point, 0, six position seconds), then 4 words an entry (20 for Pes). A trend
file holds the slot table 3500 (2,186 words) and the points of slot n in block 3511 + n.

Prints, per list, "list ID" and its ten head words, then "entry ID I" and each entry's words;
per trend file, "table" (slots, recording seconds, position levels, desaturation level, EMG
slot), then per slot "slot N" (kind, ms per point, points, samples per point, FFT length),
"label N TEXT" and "data N SUM" (the sum of the int16 points, or of a DSA block's 32-bit words
modulo 2^32). Every value is a signed 32-bit number. Exits 1 naming the first broken field.
"""
import sys

import numpy as np

LISTS = [(3100, 4, True), (3200, 4, True), (3300, 4, True), (3400, 4, False), (3320, 20, True)]
TABLE_WORDS = 2186
INT16_KINDS = {1, 4, 5, 7, 8, 10}
DSA_KIND = 9


class Broken(Exception):
    pass


def need(ok, where, field, value):
    if not ok:
        raise Broken(f"{where}: {field} ({value})")


class BioFile:
    def __init__(self, data):
        self.data = data
        need(len(data) >= 32, "header", "length", len(data))
        need(data[0:8] == b"JSSR-SPG", "header", "magic", data[0:8])
        digits = data[8:14]
        need(digits.isdigit() and int(digits) < 300, "header", "version", digits)
        order = data[16:17]
        need(order in (b"L", b"B"), "header", "byte order", order)
        self.order = "<" if order == b"L" else ">"
        count = data[18:22]
        need(count.isdigit() and int(count) >= 1, "header", "section count", count)
        self.blocks = []
        head = self.words(32, 4)
        need(int(head[1]) == 10, "section 0", "head id", int(head[1]))
        length = int(head[0])
        # A section never ended runs to the end of the file.
        end = len(data) if length <= 16 else 32 + length
        need(end <= len(data), "section 0", "length", length)
        at = 48
        while at + 16 <= end:
            b = self.words(at, 4)
            size, ident = int(b[0]), int(b[1])
            if size == 0:
                break
            need(size >= 16 and size % 4 == 0, f"block at {at}", "length", size)
            need(at + size <= end, f"block {ident} at {at}", "length", size)
            self.blocks.append((ident, int(b[2]), at, size))
            at += size

    def words(self, at, n):
        need(at + 4 * n <= len(self.data), f"words at {at}", "length", n)
        return np.frombuffer(self.data, dtype=self.order + "i4", count=n, offset=at)

    def find(self, ident, sub=1):
        for i, s, at, size in self.blocks:
            if i == ident and s == sub:
                return at, size
        return None

    def user(self, ident):
        found = self.find(ident)
        if found is None:
            return None
        at, size = found
        head = self.words(at, 6)
        count = int(head[4])
        need(count >= 0 and count * 4 + 24 == size, f"block {ident}", "count", count)
        return self.words(at + 24, count)


def text(words, first, field):
    raw = words[first:first + field // 4].astype("<i4").tobytes()
    need(b"\0" in raw, f"text at word {first}", "terminator", raw[:16])
    return raw.split(b"\0", 1)[0].decode("cp932", "replace")


def event_file(f, out):
    need(f.find(100, 0) is not None, "wave information", "block 100", "missing")
    for ident, entry_words, points in LISTS:
        w = f.user(ident)
        if w is None:
            continue
        need(len(w) >= 10, f"list {ident}", "head", len(w))
        count = int(w[0])
        need(count >= 0 and count * entry_words + 10 == len(w), f"list {ident}", "count", count)
        if points:
            need(1 <= int(w[2]) <= 1000, f"list {ident}", "ms per point", int(w[2]))
        out.append(" ".join(["list", str(ident)] + [str(int(v)) for v in w[:10]]))
        entries = w[10:].reshape(count, entry_words)
        for i, e in enumerate(entries):
            out.append(" ".join(["entry", str(ident), str(i)] + [str(int(v)) for v in e]))


def trend_file(f, out):
    t = f.user(3500)
    need(t is not None, "slot table", "block 3500", "missing")
    need(len(t) == TABLE_WORDS, "slot table", "words", len(t))
    need(int(t[0]) == TABLE_WORDS - 10, "slot table", "word 0", int(t[0]))
    slots, seconds, levels, emg = int(t[1]), int(t[6]), int(t[7]), int(t[16])
    need(0 <= slots <= 16, "slot table", "slot count", slots)
    need(seconds >= 0, "slot table", "recording seconds", seconds)
    need(0 <= levels <= 7, "slot table", "position level count", levels)
    need(0 <= emg <= 16, "slot table", "EMG slot", emg)
    text(t, 44, 64)
    for i in range(8):
        text(t, 60 + 8 * i, 32)
    out.append(f"table {slots} {seconds} {levels} {int(t[15])} {emg}")
    for n in range(slots):
        s = t[124 + 64 * n:124 + 64 * (n + 1)]
        kind, ms, points = int(s[0]), int(s[3]), int(s[8])
        need(ms > 0, f"slot {n}", "ms per point", ms)
        need(points >= 0, f"slot {n}", "points", points)
        label = text(s, 16, 64)
        text(s, 32, 32)
        out.append(f"slot {n} {kind} {ms} {points} {int(s[9])} {int(s[11])}")
        out.append(f"label {n} {label}")
        d = f.user(3511 + n)
        if d is None:
            continue
        if kind in INT16_KINDS:
            need(len(d) == (points + 4) // 2, f"slot {n} data", "words", len(d))
            values = np.frombuffer(d.astype(f.order + "i4").tobytes(), dtype=f.order + "i2")[:points]
            out.append(f"data {n} {int(values.astype(np.int64).sum())}")
        elif kind == DSA_KIND:
            need(len(d) == (points + 4) * 64, f"slot {n} data", "words", len(d))
            total = int(d[:points * 64].astype(np.int64).view(np.uint64).sum() % (1 << 32))
            out.append(f"data {n} {total}")
        else:
            need(False, f"slot {n} data", "kind without points", kind)


def main(paths):
    if not paths:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    out = []
    for path in paths:
        try:
            with open(path, "rb") as handle:
                f = BioFile(handle.read())
            if f.find(3500) is not None:
                trend_file(f, out)
            else:
                event_file(f, out)
        except Broken as e:
            print("\n".join(out))
            print(f"rspcheck: {path}: broken field: {e}", file=sys.stderr)
            return 1
        except OSError as e:
            print(f"rspcheck: {path}: {e.strerror}", file=sys.stderr)
            return 1
    print("\n".join(out))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
