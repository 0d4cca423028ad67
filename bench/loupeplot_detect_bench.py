#!/usr/bin/python3
"""The zoom detector's alpha frequency beside an independent measure of the same signal: the
peak of numpy's power spectrum (Hann window, zero-padded to 0.01 Hz) between 8 and 13 Hz."""
import subprocess
import sys
import tempfile

import numpy as np

exe = sys.argv[1]
with tempfile.NamedTemporaryFile(suffix=".raw") as raw:
    out = subprocess.run([exe, raw.name], check=True, capture_output=True, text=True).stdout
    detected = None
    for line in out.splitlines():
        if line.startswith("alpha "):
            detected = float(line.split()[1])
        else:
            print(line)
    x = np.fromfile(raw.name, dtype="<i2").astype(float)
rate = 1000.0
n = 100000 * 10
spectrum = np.abs(np.fft.rfft((x - x.mean()) * np.hanning(len(x)), n)) ** 2
f = np.fft.rfftfreq(n, 1 / rate)
band = (f >= 8) & (f <= 13)
peak = f[band][np.argmax(spectrum[band])]
print(f"alpha band: detector {detected:.2f} Hz, spectral peak {peak:.2f} Hz "
      f"(difference {abs(detected - peak):.2f} Hz, goal under 0.2 Hz)")
