#!/usr/bin/python3
"""Writes the committed fuzz corpus of the EDF reader: small EDF and EDF+ files with
odd record durations, several rates, an annotation signal and broken variants."""
import os
import struct
import sys


def field(text, width):
    return text.encode("ascii")[:width].ljust(width, b" ")


def edf(signals, duration="1", records=3, recording="Startdate 05-JUL-2019 X X X", reserved="",
        header=None, count=None, extra=b"", onsets=None, magic=None):
    ns = len(signals)
    out = (magic or field("0", 8)) + field("X X X X", 80) + field(recording, 80) + field("05.07.19", 8)
    out += field("09.08.07", 8) + field(header or str(256 * (ns + 1)), 8) + field(reserved, 44)
    out += field(str(records), 8) + field(duration, 8) + field(count or str(ns), 4)
    for key, width in (("label", 16), ("transducer", 80), ("unit", 8), ("pmin", 8), ("pmax", 8),
                       ("dmin", 8), ("dmax", 8), ("prefilter", 80), ("spr", 8)):
        for s in signals:
            out += field(s.get(key, DEFAULTS[key]), width)
    out += b" " * (32 * ns)
    for r in range(records):
        for i, s in enumerate(signals):
            spr = int(s.get("spr", DEFAULTS["spr"]))
            if s.get("label") == "EDF Annotations":
                onset = onsets[r] if onsets else str(r)
                tal = ("+%s\x14\x14\x00+%d.5\x14Arousal\x14\x00" % (onset, r)).encode("ascii")
                out += tal[: 2 * spr].ljust(2 * spr, b"\x00")
            else:
                out += b"".join(struct.pack("<h", (i * 997 + r * spr + k) % 4000 - 2000) for k in range(spr))
    return out + extra


DEFAULTS = {"label": "EEG Fpz-Cz", "transducer": "AgAgCl electrode", "unit": "uV", "pmin": "-500",
            "pmax": "500", "dmin": "-32768", "dmax": "32767", "prefilter": "HP:0.1Hz", "spr": "20"}

CASES = {
    "one-second.edf": edf([{}, {"label": "Flow", "spr": "5", "dmin": "0", "dmax": "4095"}]),
    "half-second-plus.edf": edf([{"spr": "10"}, {"label": "SaO2", "spr": "1", "pmin": "0", "pmax": "100"},
                                  {"label": "EDF Annotations", "spr": "16", "unit": ""}],
                                 duration="0.5", reserved="EDF+C", records=6),
    "thirty-seconds.edf": edf([{"spr": "60"}, {"label": "Body", "spr": "30", "dmin": "0", "dmax": "4"}],
                              duration="30", recording="Alice 4", records=2),
    "sandman.rec": edf([{"label": "C3-A2", "spr": "8"}, {"label": "Chin", "unit": "mV", "pmin": "-1.5",
                        "pmax": "1.5", "spr": "8"}], recording="Sandman 9", extra=b"\x01\x02\x03"),
    "bad-header-size.edf": edf([{}], header="9999"),
    "bad-duration.edf": edf([{}], duration="0"),
    "many-signals.edf": edf([{"spr": "1"}] * 40, records=1),
    "discontinuous.edf": edf([{"spr": "10"}, {"label": "EDF Annotations", "spr": "16", "unit": ""}],
                             reserved="EDF+D", records=4, onsets=["0", "1", "5", "6"]),
    "decimal-limits.edf": edf([{"label": "SaO2", "pmin": "0", "pmax": "102.3"},
                               {"label": "Temp", "pmin": "30.25", "pmax": "40.75", "dmin": "-2048", "dmax": "2047"},
                               {"label": "Body", "pmin": "0", "pmax": "4", "dmin": "0", "dmax": "4"},
                               {"label": "ECG II", "unit": "mV", "pmin": "-5", "pmax": "5"}]),
    "biosemi.bdf": edf([{}], reserved="24BIT", magic=b"\xffBIOSEMI"),
}

folder = sys.argv[1] if len(sys.argv) > 1 else "libs/exchanger/fuzz-corpus"
os.makedirs(folder, exist_ok=True)
for name, data in CASES.items():
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)
