#!/usr/bin/python3
"""Our filter kernels against scipy.signal.sosfilt on the same 8-hour 200 Hz channel.

Run through bench/wavesieve-bench, which builds build/bench/bench/wavesieve_bench first.
Prints samples/s of each kernel and of sosfilt with the same sections, and their ratio."""
import math
import os
import subprocess
import sys
import time

import numpy as np
from scipy import signal

RATE = 200
SAMPLES = 8 * 3600 * RATE


def channel():
    rng = np.random.default_rng(8)
    t = np.arange(SAMPLES)
    x = 3000 * np.sin(2 * np.pi * 10 * t / RATE) + 800 * np.sin(2 * np.pi * 50 * t / RATE)
    x += rng.normal(0, 800, SAMPLES)
    return np.clip(x, -32768, 32767).astype(np.int16)


def prewarp(fs, f):
    return 2.0 * fs * math.tan(math.pi * f / fs)


def sos(b, a):
    b = list(b) + [0.0] * 3
    a = list(a) + [0.0] * 3
    return b[:3] + a[:3]


def lff(f=0.5):
    return sos(*signal.bilinear([1.0, 0.0], [1.0, 2 * math.pi * f], RATE))


def lowpass(f, q):
    w = prewarp(RATE, f)
    return sos(*signal.bilinear([w * w], [1.0, w / q, w * w], RATE))


def notch(f, q):
    w = prewarp(RATE, f)
    return sos(*signal.bilinear([1.0, 0.0, w * w], [1.0, w / q, w * w], RATE))


def bandpass(fc=10.0, bw=4.0):
    w = 2 * math.pi * fc
    return sos(*signal.bilinear([2 * math.pi * bw, 0.0], [1.0, 2 * math.pi * bw, w * w], RATE))


HFF = lowpass(30.0, 1 / math.sqrt(2))
RAPID = [lowpass(25.0, 0.5411961), lowpass(25.0, 1.3065630)]
NOTCH = notch(50.0, 1.88)
EXTRA = [notch(60.0, q) for q in (1.0, 2.0, 3.0, 4.0)]

# the sections of each kernel of wavesieve_bench, in its order
SECTIONS = {
    "lff_short": [lff()],
    "lff_short_inplace": [lff()],
    "lff_float": [lff()],
    "lff2_short": [lff(), lff()],
    "hff_short": [HFF],
    "hff_float": [HFF],
    "hff_long": [HFF],
    "hff_longshort": [HFF],
    "notch_short": [NOTCH],
    "bandpass_short": [bandpass()],
    "rapid_short": RAPID,
    "multi_short": [lff(), HFF, NOTCH],
    "multi_longshort_extra": [lff()] + EXTRA + [HFF, NOTCH],
}


def scipy_rate(sections, x):
    best = float("inf")
    s = np.array(sections)
    for _ in range(3):
        t0 = time.perf_counter()
        signal.sosfilt(s, x)
        best = min(best, time.perf_counter() - t0)
    return len(x) / best


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    exe = os.path.join(root, "build", "bench", "bench", "wavesieve_bench")
    raw = os.path.join(root, "build", "bench", "channel.raw")
    x16 = channel()
    x16.astype("<i2").tofile(raw)
    out = subprocess.run([exe, raw], check=True, capture_output=True, text=True).stdout
    x = x16.astype(np.float64)  # scipy gets its own sample type, converted outside its timing
    print("8-hour %d Hz channel, %d samples; M samples/s (best of runs)" % (RATE, SAMPLES))
    print("%-24s %8s %10s %10s %7s %14s" % ("kernel", "sections", "ours", "sosfilt", "ratio", "ours/section"))
    worst = None
    for line in out.strip().splitlines():
        name, sections, samples, seconds = line.split()
        ours = int(samples) / float(seconds)
        theirs = scipy_rate(SECTIONS[name], x)
        ratio = ours / theirs
        worst = ratio if worst is None else min(worst, ratio)
        print("%-24s %8s %10.1f %10.1f %6.2fx %14.1f" % (name, sections, ours / 1e6, theirs / 1e6, ratio,
                                                      ours * int(sections) / 1e6))
        if name == "lff_short":
            hp = ours
    print("16-bit high-pass (lff_short): %.1f M samples/s (goal 200)" % (hp / 1e6))
    print("lowest ratio to sosfilt: %.2fx (goal 3x)" % worst)
    return 0


if __name__ == "__main__":
    sys.exit(main())
