#!/usr/bin/python3
"""Reads a hypno data file (*.HYP) by the native container's block layout alone and prints what
it holds; exits 1 with a reason when the bytes break the layout.

    hypcheck.py FILE

Output: "sections N", "start Y M D h m s", one "text ID VALUE" per patient text, "user W4 .. W11"
when a user block is there, "score CAPACITY USED SECONDS", then "epoch E CODE TOPICS" per used
epoch (CODE the low 16 bits of the epoch word, TOPICS the high 16)."""
import struct
import sys


class Bad(Exception):
    pass


def need(cond, why):
    if not cond:
        raise Bad(why)


def words(data, at, n):
    need(at >= 0 and at + 4 * n <= len(data), "read past the end at %d" % at)
    return struct.unpack_from("<%dI" % n, data, at)


def check(data):
    out = []
    need(len(data) >= 32, "shorter than the file header")
    need(data[0:8] == b"JSSR-SPG", "magic")
    need(data[8:14].isdigit() and int(data[8:14]) < 300, "version digits")
    need(data[14:16] == b"00", "sub-version of a normal file")
    need(data[16:17] == b"L", "byte order")
    need(data[17:18] in b"SJE", "character set")
    need(data[18:22].isdigit(), "section count digits")
    need(data[22:32] == b" " * 10, "header blanks")
    sections = int(data[18:22])
    need(sections == 1, "one section, not %d" % sections)
    out.append("sections %d" % sections)
    length, sid, number, zero = words(data, 32, 4)
    need(sid == 10 and number == 1 and zero == 0, "section head")
    end = 32 + length
    need(end == len(data), "section length %d against file size %d" % (length, len(data)))
    at, seen = 48, []
    while True:
        blen, bid, sub, z = words(data, at, 4)
        if blen == 0:
            need(data[at:at + 16] == bytes(16), "end block not zero")
            need(at + 16 == end, "end block not at the section end")
            break
        need(blen % 4 == 0 and blen >= 16 and at + blen <= end - 16, "block %d length %d" % (bid, blen))
        need(z == 0, "block head word 3")
        seen.append(bid)
        if bid == 100:
            need(blen == 128 and sub == 0, "wave info size")
            w = words(data, at, 14)
            need(w[4] == 1 and w[5] == 1, "wave info items 1 and 2")
            out.append("start %d %d %d %d %d %d" % w[8:14])
            need(data[at + 96 + 31] == 0, "title terminated")
        elif bid == 130:
            count = words(data, at + 16, 1)[0]
            p = at + 24
            for _ in range(count):
                ilen, tid = words(data, p, 2)
                need(ilen >= 8 and ilen % 4 == 0 and p + ilen <= at + blen, "text item length")
                area = data[p + 8:p + ilen]
                text = area.split(b"\0", 1)[0]
                out.append("text %d %s" % (tid, text.hex()))
                p += ilen
            need(p == at + blen, "text items fill the block")
        elif bid == 3010:
            count = words(data, at + 16, 1)[0]
            need(sub == 1 and blen == count * 4 + 24 and count >= 12, "user block layout")
            out.append("user " + " ".join(str(v) for v in words(data, at + 24 + 16, 8)))
        elif bid == 3000:
            w = words(data, at, 16)
            cap, used = w[5], w[6]
            need(sub == 1 and blen == cap * 4 + 128, "score block length for its capacity")
            need(used <= cap, "epochs used beyond the capacity")
            need(w[4] > 0, "epoch length")
            title = data[at + 64:at + 128]
            need(b"\0" in title[:63], "title terminated")
            out.append("score %d %d %d" % (cap, used, w[4]))
            epochs = words(data, at + 128, cap)
            for e in range(used):
                out.append("epoch %d %d %d" % (e, epochs[e] & 0xFFFF, epochs[e] >> 16))
        else:
            raise Bad("unexpected block %d" % bid)
        at += blen
    need(seen[:2] == [100, 130], "wave info and texts first")
    need(seen.count(3000) <= 1, "one score table")
    return out


def main():
    if len(sys.argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    try:
        lines = check(data)
    except Bad as e:
        print("bad: %s" % e)
        return 1
    print("\n".join(lines))
    return 0


if __name__ == "__main__":
    sys.exit(main())
