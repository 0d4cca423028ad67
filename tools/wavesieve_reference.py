#!/usr/bin/python3
"""Writes libs/wavesieve/reference_fixture.inc: filter coefficients and filter outputs
computed independently with scipy.signal (butter, bilinear, lfilter, sosfilt) from the
analogue prototypes of each section, for a table of rates and cut-offs.

Run with Debian's interpreter:  /usr/bin/python3 tools/wavesieve_reference.py
The tests compile the fixture in; they never need Python."""
import math
import os
import sys

import numpy as np
import scipy
from scipy import signal

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "libs", "wavesieve", "reference_fixture.inc")


def prewarp(fs, f):
    return 2.0 * fs * math.tan(math.pi * f / fs)  # rad/s


def lff_ba(fs, f):
    w = 2.0 * math.pi * f  # not pre-warped: s / (s + w)
    return signal.bilinear([1.0, 0.0], [1.0, w], fs)


def lowpass_ba(fs, f, q):
    w = prewarp(fs, f)
    return signal.bilinear([w * w], [1.0, w / q, w * w], fs)


def bandpass_ba(fs, fc, bw):
    w = 2.0 * math.pi * fc  # not pre-warped
    return signal.bilinear([w / (fc / bw), 0.0], [1.0, w / (fc / bw), w * w], fs)


def notch_ba(fs, f, q):
    w = prewarp(fs, f)
    return signal.bilinear([1.0, 0.0, w * w], [1.0, w / q, w * w], fs)


def butter_q(k, order):
    # Q of the k-th pole pair of a Butterworth low-pass of the given order
    theta = math.pi / 2 + (2 * k + 1) * math.pi / (2 * order)
    return -1.0 / (2.0 * math.cos(theta))


def pad(v, n):
    v = list(v) + [0.0] * n
    return v[:n]


def g(x):
    return repr(float(x))


RATES = [100, 128, 200, 256, 500, 1000]
LFF = [50, 160, 300, 500, 1000, 5000]                      # 0.001 Hz
LOWPASS = [15000, 25000, 30000, 35000, 60000, 70000, 120000, 240000]
BANDPASS = [(1000, 500), (2000, 1000), (10000, 4000), (12000, 6000), (30000, 10000)]
NOTCH = [(50000, 188), (60000, 188), (50000, 1000), (60000, 50), (16700, 300)]
EXTNOTCH = [(500, 100), (600, 200), (1000, 300), (1500, 150)]   # 0.1 Hz, 0.01


def sections():
    rows = []
    butter4 = []
    for fs in RATES:
        for c in LFF:
            f = c * 0.001
            if f < fs / 2:
                b, a = lff_ba(fs, f)
                rows.append(("Lff", fs, c, 0, pad(b, 3), pad(a[1:], 2)))
        for c in LOWPASS:
            f = c * 0.001
            if f >= fs / 2:
                continue
            b, a = signal.butter(2, f / (fs / 2))
            rows.append(("Hff", fs, c, 0, pad(b, 3), pad(a[1:], 2)))
            for stage, k in (("Rapid1", 1), ("Rapid2", 0)):  # 7 pi / 8 first, then 5 pi / 8
                b, a = lowpass_ba(fs, f, butter_q(k, 4))
                rows.append((stage, fs, c, 0, pad(b, 3), pad(a[1:], 2)))
            b, a = signal.butter(4, f / (fs / 2))
            butter4.append((fs, c, pad(b, 5), pad(a, 5)))
        for c, w in BANDPASS:
            if c * 0.001 < fs / 2:
                b, a = bandpass_ba(fs, c * 0.001, w * 0.001)
                rows.append(("BandPass", fs, c, w, pad(b, 3), pad(a[1:], 2)))
        for c, q in NOTCH:
            if c * 0.001 < fs / 2:
                b, a = notch_ba(fs, c * 0.001, q * 0.01)
                rows.append(("Notch", fs, c, q, pad(b, 3), pad(a[1:], 2)))
        for c, q in EXTNOTCH:
            if c * 0.1 < fs / 2:
                b, a = notch_ba(fs, c * 0.1, q * 0.01)
                rows.append(("ExtNotch", fs, c, q, pad(b, 3), pad(a[1:], 2)))
    return rows, butter4


# ---- filter outputs ------------------------------------------------------------------
N = 320
OFFSET = 12345
DIVISOR = 7


def inputs():
    rng = np.random.default_rng(20261216)
    t = np.arange(N)
    x = 6000 * np.sin(2 * np.pi * 7.0 * t / 200) + 4000 * np.sin(2 * np.pi * 50.0 * t / 200)
    x += rng.normal(0, 1500, N)
    x[120:160] = 32000          # full-scale steps drive overshoot past the 16-bit range
    x[160:200] = -32000
    x16 = np.clip(np.trunc(x), -32768, 32767).astype(np.int64)
    x32 = (x16 * 91 + rng.integers(-50, 50, N)).astype(np.int64)  # beyond 16 bits
    return x16, x32


def sos_of(ba):
    b, a = ba
    return np.concatenate([pad(b, 3), pad(a, 3)])


# settings: rate, lff, hff, rapid, bpfCenter, bpfWidth, notch, notchQ,
#           extOn, extCount, extFreq, extQStep, extQ[4]
BASE = dict(rate=200, lff=500, hff=100000, rapid=0, bpfc=10000, bpfw=4000, notch=50000, notchq=188,
            exton=0, extcount=0, extfreq=0, extqstep=0, extq=[0, 0, 0, 0])

CASES = [
    # name, family, switch, settings changes
    ("lff1", "Lff", 1, dict()),
    ("lff1_fast", "Lff", 1, dict(lff=5000, rate=100)),
    ("lff2", "Lff", 2, dict(lff=300)),
    ("hff", "Hff", 1, dict(hff=30000)),
    ("hff_500", "Hff", 1, dict(rate=500, hff=70000)),
    ("notch", "Notch", 1, dict()),
    ("notch_60", "Notch", 1, dict(rate=250, notch=60000, notchq=300)),
    ("bandpass", "BandPass", 1, dict()),
    ("rapid", "Rapid", 1, dict(rapid=25000)),
    ("multi", "Multi", 7, dict(hff=30000)),
    ("multi_lff_notch", "Multi", 5, dict(hff=30000)),
    ("multi_extra", "MultiExtra", 7, dict(hff=35000, exton=1, extcount=6, extfreq=600, extqstep=1,
                                          extq=[100, 0, 0, 0])),
]


def case_sos(family, sw, s):
    fs = s["rate"]
    lff = lff_ba(fs, s["lff"] * 0.001)
    if family == "Lff":
        return [sos_of(lff)] * sw
    if family == "Hff":
        return [sos_of(lowpass_ba(fs, s["hff"] * 0.001, butter_q(0, 2)))]
    if family == "Notch":
        return [sos_of(notch_ba(fs, s["notch"] * 0.001, s["notchq"] * 0.01))]
    if family == "BandPass":
        return [sos_of(bandpass_ba(fs, s["bpfc"] * 0.001, s["bpfw"] * 0.001))]
    if family == "Rapid":
        f = s["rapid"] * 0.001
        return [sos_of(lowpass_ba(fs, f, butter_q(1, 4))), sos_of(lowpass_ba(fs, f, butter_q(0, 4)))]
    out = []
    if sw & 1:
        out.append(sos_of(lff))
    if family == "MultiExtra":
        for i in range(min(s["extcount"], 4)):
            q = (i + 1) * s["extq"][0] if s["extqstep"] else s["extq"][i]
            out.append(sos_of(notch_ba(fs, s["extfreq"] * 0.1, q * 0.01)))
    if sw & 2:
        out.append(sos_of(lowpass_ba(fs, s["hff"] * 0.001, butter_q(0, 2))))
    if sw & 4:
        out.append(sos_of(notch_ba(fs, s["notch"] * 0.001, s["notchq"] * 0.01)))
    return out


def main():
    rows, butter4 = sections()
    x16, x32 = inputs()
    lines = []
    w = lines.append
    w("// Generated by tools/wavesieve_reference.py with scipy %s and numpy %s: regenerate it with" % (
        scipy.__version__, np.__version__))
    w("// /usr/bin/python3 tools/wavesieve_reference.py, do not edit. Coefficients are b0 b1 b2 and a1 a2")
    w("// of H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2); outputs are in double precision,")
    w("// before any truncation or saturation.")
    w("")
    w("static const RefSection kRefSections[] = {")
    for kind, fs, p1, p2, b, a in rows:
        w("    {RefKind::%s, %d, %d, %d, {%s}, {%s}}," % (kind, fs, p1, p2, ", ".join(g(v) for v in b),
                                                       ", ".join(g(v) for v in a)))
    w("};")
    w("")
    w("static const RefButter4 kRefButter4[] = {")
    for fs, c, b, a in butter4:
        w("    {%d, %d, {%s}, {%s}}," % (fs, c, ", ".join(g(v) for v in b), ", ".join(g(v) for v in a)))
    w("};")
    w("")
    w("constexpr int kRefSamples = %d;" % N)
    w("constexpr int32_t kRefOffset = %d;" % OFFSET)
    w("constexpr int32_t kRefDivisor = %d;" % DIVISOR)
    w("static const int16_t kRefInput16[kRefSamples] = {%s};" % ", ".join(str(int(v)) for v in x16))
    w("// The 32-bit input with the offset already taken off: LongShort and MultiLongDataEx calls get")
    w("// it back added, so every call filters these values.")
    w("static const int32_t kRefInput32[kRefSamples] = {%s};" % ", ".join(str(int(v)) for v in x32))
    w("")
    case_rows = []
    for name, family, sw, changes in CASES:
        s = dict(BASE)
        s.update(changes)
        sos = np.array(case_sos(family, sw, s))
        y16 = signal.sosfilt(sos, x16.astype(np.float64))
        y32 = signal.sosfilt(sos, x32.astype(np.float64))
        if family in ("Lff", "Hff", "Notch", "BandPass") and len(sos) == 1:
            # the single sections once more through lfilter: both scipy paths must agree
            ref = signal.lfilter(sos[0][:3], sos[0][3:], x16.astype(np.float64))
            assert np.allclose(ref, y16, rtol=1e-12, atol=1e-9), name
        w("static const double kRef_%s_16[kRefSamples] = {%s};" % (name, ", ".join(g(v) for v in y16)))
        w("static const double kRef_%s_32[kRefSamples] = {%s};" % (name, ", ".join(g(v) for v in y32)))
        case_rows.append("    {\"%s\", RefFamily::%s, %d, {%d, %d, %d, %d, %d, %d, %d, %d, %d, %d, %d, %d, {%s}}, "
                         "kRef_%s_16, kRef_%s_32}," % (
                             name, "Multi" if family == "MultiExtra" else family, sw, s["rate"], s["lff"], s["hff"],
                             s["rapid"], s["bpfc"], s["bpfw"], s["notch"], s["notchq"], s["exton"], s["extcount"],
                             s["extfreq"], s["extqstep"], ", ".join(str(q) for q in s["extq"]), name, name))
    w("")
    w("static const RefCase kRefCases[] = {")
    lines.extend(case_rows)
    w("};")
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")
    print("wrote %s (%d sections, %d fourth-order, %d cases)" % (OUT, len(rows), len(butter4), len(CASES)))


if __name__ == "__main__":
    sys.exit(main())
