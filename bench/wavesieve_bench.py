#!/usr/bin/python3
"""Our filter kernels against their multiply floor and scipy.signal.sosfilt on the same
8-hour 200 Hz channel.

Run through bench/wavesieve-bench, which builds build/bench/bench/wavesieve_bench first.
Prints each kernel's time beside its floor (the time of its multiplies alone, 5 per section
and sample, measured on this machine by wavesieve_bench), their ratio and the goal of a
cascade: within 1.5x of the floor in every round. A round runs the channel in 16 slices, each
timed beside its floor's slice; its ratio is its fastest slice against the floor's fastest
(what the goal is judged on), and the whole-channel ratio of the round is printed beside it. A single section waits for its own recursion, which no
reordering shortens, so it has no such goal. Also prints samples/s of each kernel and of
sosfilt with the same sections, and their ratio."""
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


GOAL = 1.5  # a cascade's time at most this many times its multiply floor
ROUNDS = 15  # as wavesieve_bench runs each kernel


def scipy_rate(sections, x):
    best = float("inf")
    s = np.array(sections)
    for _ in range(3):
        t0 = time.perf_counter()
        signal.sosfilt(s, x)
        best = min(best, time.perf_counter() - t0)
    return len(x) / best


def parse(line):
    """name, sections, samples, best seconds, floor seconds, round ratios, whole-channel ratios"""
    head, _, tail = line.partition("|")
    name, sections, samples, seconds, floor, *rounds = head.split()
    return (name, int(sections), int(samples), float(seconds), float(floor), [float(r) for r in rounds],
            [float(r) for r in tail.split()])


def spread(rounds):
    return "worst %.2fx median %.2fx best %.2fx" % (max(rounds), sorted(rounds)[len(rounds) // 2], min(rounds))


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    exe = os.path.join(root, "build", "bench", "bench", "wavesieve_bench")
    raw = os.path.join(root, "build", "bench", "channel.raw")
    x16 = channel()
    x16.astype("<i2").tofile(raw)
    load_before = os.getloadavg()
    out = subprocess.run([exe, raw], check=True, capture_output=True, text=True).stdout
    build = out.splitlines()[0].split()[-1]
    # A processor without AVX2 and fused multiply-add runs the base build: its rounds too.
    base = None
    if build == "fused":
        base = subprocess.run([exe, raw, "base"], check=True, capture_output=True, text=True).stdout
        load_base = os.getloadavg()
    x = x16.astype(np.float64)  # scipy gets its own sample type, converted outside its timing
    load = os.getloadavg()
    print("8-hour %d Hz channel, %d samples; best of %d rounds; load %.1f %.1f %.1f before, %.1f %.1f %.1f after, "
          "on %d processors; %s build" % (RATE, SAMPLES, ROUNDS, *load_before, *load, os.cpu_count(), build))
    print("%-22s %4s %9s %9s %7s %-22s %8s %8s %7s" % ("kernel", "secs", "time ms", "floor ms", "/floor",
                                                      "goal", "ours M/s", "sosfilt", "ratio"))
    missed = []
    per_round = {}
    worst = None
    for line in out.strip().splitlines()[1:]:
        name, sections, samples, seconds, floor, rounds, whole = parse(line)
        ours = samples / seconds
        theirs = scipy_rate(SECTIONS[name], x)
        cascade = sections > 1
        to_floor = seconds / floor
        goal = "within %.1fx of the floor" % GOAL if cascade else "-"
        if cascade and max(rounds) > GOAL:
            missed.append(name)
        if cascade:
            per_round[name] = (rounds, whole)
        worst = ours / theirs if worst is None else min(worst, ours / theirs)
        if name == "lff_short":
            hp = ours
        print("%-22s %4s %9.2f %9.2f %6.2fx %-22s %8.1f %8.1f %6.2fx" % (
            name, sections, seconds * 1e3, floor * 1e3, to_floor, goal, ours / 1e6, theirs / 1e6, ours / theirs))
    print("16-bit high-pass (lff_short): %.1f M samples/s (goal 200)" % (hp / 1e6))
    print("lowest ratio to sosfilt: %.2fx" % worst)
    print("each round of each cascade against its own floor (goal: every round within %.1fx), "
          "fastest slices; whole channel:" % GOAL)
    for name, (rounds, whole) in per_round.items():
        print("  %-22s %s: %s" % (name, spread(rounds), " ".join("%.2f" % r for r in rounds)))
        print("  %-22s whole channel %s" % ("", spread(whole)))
    print("cascades within %.1fx of their floor in every round: %s" % (
        GOAL, "all" if not missed else "not " + ", ".join(missed)))
    if base:
        print("the base build (processors without AVX2 and FMA; load %.1f %.1f %.1f at its end), each cascade against "
              "its own floor, fastest slices; whole channel:" % load_base)
        base_missed = []
        for line in base.strip().splitlines()[1:]:
            name, sections, _, _, _, rounds, whole = parse(line)
            if sections > 1:
                if max(rounds) > GOAL:
                    base_missed.append(name)
                print("  %-22s %s; whole channel %s" % (name, spread(rounds), spread(whole)))
        print("base build cascades within %.1fx of their floor in every round: %s" % (
            GOAL, "all" if not base_missed else "not " + ", ".join(base_missed)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
