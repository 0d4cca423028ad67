#!/usr/bin/python3
"""An independent reading of a native recording (BIOFILE), written from the file layout alone
and sharing no code with the file library: file header, section head, the block chain, record
information, channel list, event-type table, patient texts and every frame record.

    biofile-check.py CUT.DAT [--source NIGHT.DAT --from SECONDS] [--filtered]

Checks that the file is whole and consistent and, with --source, that every channel of the file
holds the source's samples (matched by label) from SECONDS on; with --filtered only the event
channel's samples are compared (the others were filtered by the viewer). Exits 0 when all holds
and prints what it found.
"""
import argparse
import struct
import sys

import numpy as np


class Bad(Exception):
    pass


def words(data, at, n, order):
    if at < 0 or at + 4 * n > len(data):
        raise Bad(f"{n} words at {at} run past the end ({len(data)} bytes)")
    return struct.unpack_from(("<" if order == "L" else ">") + "%di" % n, data, at)


def text(data, at, n):
    raw = data[at:at + n]
    return raw.split(b"\0", 1)[0].rstrip(b" ").decode("cp932", "replace")


def sized_entries(data, pos, blen, order, what):
    """The entries of a block of sized entries (the count at +16, the first at +24): each its
    second word and its text, an entry that runs past the block refused."""
    n = words(data, pos + 16, 1, order)[0]
    at = pos + 24
    for _ in range(n):
        size, key = words(data, at, 2, order)
        if size < 8 or at + size > pos + blen:
            raise Bad(f"{what} of {size} bytes")
        yield key, text(data, at + 8, size - 8)
        at += size


def read(path):
    data = open(path, "rb").read()
    if len(data) < 32 or data[:8] != b"JSSR-SPG":
        raise Bad("no BIOFILE magic")
    version = int(data[8:14])
    order = "B" if data[16:17] == b"B" else "L"
    sections = int(data[18:22])
    if version >= 300 or sections < 1:
        raise Bad(f"version {version}, {sections} sections")
    length, sid, number, zero = words(data, 32, 4, order)
    if sid != 10 or number != 1:
        raise Bad(f"section head {sid} {number}")
    if length <= 16:
        raise Bad("section never ended")
    if 32 + length != len(data) and sections == 1:
        raise Bad(f"section length {length} but file holds {len(data) - 32} bytes after the header")
    rec = {"version": version, "order": order, "blocks": [], "channels": [], "events": [], "texts": {}}
    pos, end = 48, 32 + length
    while True:
        blen, bid, sub, _ = words(data, pos, 4, order)
        if blen == 0:
            if pos + 16 != end:
                raise Bad(f"end block at {pos}, section ends at {end}")
            break
        if blen < 16 or blen % 4 or pos + blen > end:
            raise Bad(f"block {bid} at {pos} has length {blen}")
        rec["blocks"].append(bid)
        if bid == 100:
            w = words(data, pos, 14, order)
            rec["channelCount"], rec["totalFrames"] = w[5], w[6]
            rec["start"] = w[8:14]
            rec["mains"] = struct.unpack_from("<i", data, pos + 76)[0]
        elif bid == 120:
            n, size = words(data, pos + 16, 2, order)
            if size != 256 or blen != 32 + 256 * n:
                raise Bad(f"channel list of {n} entries of {size} bytes in {blen}")
            for i in range(n):
                at = pos + 32 + 256 * i
                w = words(data, at, 18, order)
                if w[0] != 256 or w[1] != 125 or w[2] != i + 1:
                    raise Bad(f"channel entry {i}: {w[:3]}")
                flags, rate = w[5], w[8]
                if flags & 1:
                    rate = 1000000 // rate if rate else 0
                rec["channels"].append({"number": w[4], "flags": flags, "type": w[6], "rate": rate,
                                        "eu": w[9], "vu": w[10], "lowcut": w[14], "highcut": w[15],
                                        "label": text(data, at + 72, 16), "unit": text(data, at + 88, 16)})
        elif bid == 200:
            for code, label in sized_entries(data, pos, blen, order, "event entry"):
                if code or label:
                    rec["events"].append((code, label))
        elif bid == 130:
            for tid, item in sized_entries(data, pos, blen, order, "text item"):
                rec["texts"][tid] = item
        elif bid == 140:
            w = words(data, pos, 8, order)
            frameLength, recordSize, frames = w[4], w[5], w[6]
            if blen != 32 + recordSize * frames:
                raise Bad(f"frame data of {frames} x {recordSize} in {blen} bytes")
            rec["frameLength"], rec["recordSize"], rec["frames"] = frameLength, recordSize, frames
            rec["frameData"] = pos + 32
        pos += blen
    for need in (100, 120, 140):
        if need not in rec["blocks"]:
            raise Bad(f"block {need} missing")
    chans = rec["channels"]
    if len(chans) != rec["channelCount"]:
        raise Bad(f"{rec['channelCount']} channels in the record, {len(chans)} in the list")
    fl = rec["frameLength"]
    if rec["recordSize"] != 24 + sum(2 * c["rate"] * fl for c in chans):
        raise Bad("frame record size does not match the channel rates")
    if rec["totalFrames"] != rec["frames"]:
        raise Bad(f"record information counts {rec['totalFrames']} frames, frame data {rec['frames']}")
    dt = np.dtype(np.int16).newbyteorder("<" if order == "L" else ">")
    raw = np.frombuffer(data, dtype=dt, count=rec["frames"] * rec["recordSize"] // 2, offset=rec["frameData"])
    table = raw.reshape(rec["frames"], rec["recordSize"] // 2)
    heads = table[:, :12].copy().view(np.uint8).reshape(rec["frames"], 24)
    for k in range(rec["frames"]):
        size, fid, number, _ = struct.unpack_from(("<" if order == "L" else ">") + "4i", heads[k].tobytes(), 0)
        if size != rec["recordSize"] or fid != 145 or number != k + 1:
            raise Bad(f"frame record {k}: {size} {fid} {number}")
    h, m, s = rec["start"][3:6]
    clock = table[:, 8:11].astype(np.int64)
    want = (h * 3600 + m * 60 + s + np.arange(rec["frames"]) * fl) % 86400
    got = clock[:, 0] * 3600 + clock[:, 1] * 60 + clock[:, 2]
    if not np.array_equal(got, want):
        raise Bad("frame clock times do not advance one frame length at a time")
    col = 12
    for c in chans:
        n = c["rate"] * fl
        c["samples"] = table[:, col:col + n].reshape(-1)
        col += n
    return rec


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("file")
    ap.add_argument("--source")
    ap.add_argument("--from", dest="start", type=int, default=0)
    ap.add_argument("--filtered", action="store_true")
    a = ap.parse_args()
    try:
        cut = read(a.file)
        print(f"{a.file}: version {cut['version']} '{cut['order']}', {len(cut['channels'])} channels, "
              f"{cut['frames']} frames of {cut['frameLength']} s, start {cut['start']}, "
              f"{len(cut['events'])} event types, {len(cut['texts'])} texts, blocks {cut['blocks']}")
        if a.source:
            src = read(a.source)
            bylabel = {c["label"].lower(): c for c in src["channels"]}
            compared = 0
            for c in cut["channels"]:
                s = bylabel.get(c["label"].lower())
                if s is None:
                    raise Bad(f"channel {c['label']} is not in the source")
                if s["rate"] != c["rate"] or s["type"] != c["type"]:
                    raise Bad(f"channel {c['label']}: rate or type differs")
                if a.filtered and c["type"] != 1:
                    continue
                first = a.start * s["rate"]
                want = s["samples"][first:first + len(c["samples"])]
                if not np.array_equal(want, c["samples"]):
                    bad = int(np.argmax(want != c["samples"]))
                    raise Bad(f"channel {c['label']}: sample {bad} is {c['samples'][bad]}, source {want[bad]}")
                compared += 1
            if [e for e in src["events"]] != cut["events"][:len(src["events"])]:
                raise Bad("event types differ")
            print(f"{compared} channels hold the source's samples from second {a.start} on; event types equal")
    except (Bad, ValueError, struct.error) as e:
        print(f"{a.file}: {e}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
