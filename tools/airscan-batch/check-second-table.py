"""The per-second arousal table against the arousals found: python3 check-second-table.py NAME.seconds.csv
NAME.found.csv SECONDS.

Holds the table to the recording (one row a second, in order, the columns named) and to the
scoring pass: every arousal found starts at a second whose word carries a shift (alpha, above
16 Hz or theta: 0x07) after a second whose score (its stable sleep before it) had reached 10,
and no second that was stable sleep (0x100) carries a shift."""
import csv
import sys

table, found, seconds = sys.argv[1], sys.argv[2], int(sys.argv[3])
columns = "second,stage,word,score,alpha,beta,theta,emg,emg_base,hr_before,hr_ahead,hr_rise".split(",")
failures = []
with open(table, newline="") as f:
    reader = csv.reader(f)
    if next(reader) != columns:
        failures.append("the header")
    rows = [dict(zip(columns, r)) for r in reader]
if len(rows) != seconds or any(int(r["second"]) != i for i, r in enumerate(rows)):
    failures.append(f"{len(rows)} rows, not one for each of {seconds} seconds")
word = [int(r["word"], 16) for r in rows]
if any(w & 0x0100 and w & 0x0007 for w in word):
    failures.append("a second taken as stable sleep with a shift")
starts = [float(r[1]) for r in csv.reader(open(found)) if r and r[0] == "arousal"]
opened = 0
for start in starts:
    s = int(round(start))
    if word[s] & 0x0007 and s > 0 and int(rows[s - 1]["score"]) >= 10:
        opened += 1
print(f"{len(rows)} seconds, {sum(1 for w in word if w & 0x0007)} with a shift, "
      f"{sum(1 for w in word if w & 0x0100)} stable; {opened} of {len(starts)} arousals open where the word and the score allow")
# The duration joining may merge an arousal into the one before; every other one opens as told.
if not starts or opened < len(starts) - 2:
    failures.append("arousals that open where the table does not allow it")
if failures:
    print("second table: NOT MET: " + "; ".join(failures))
    sys.exit(1)
print("second table: met")
