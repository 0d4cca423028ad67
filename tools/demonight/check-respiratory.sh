#!/bin/sh
# The respiratory nights as the command line writes them: the known-answer night and its truth,
# its cut-short hypnogram, the same files for the same seed, --verify, an apnea night's --ahi,
# and the refusals of a wrong length or AHI.
#   check-respiratory.sh PATH/TO/demonight PATH/TO/hypcheck.py
set -eu
night=$1
hypcheck=$2
"$night" --variant known-answer --seed 3 --out ka.DAT
"$night" --variant known-answer --seed 3 --out ka.DAT --verify
"$night" --variant known-answer --seed 3 --out ka-b.DAT
for x in .DAT .stages.csv .events.csv .indices.csv .truth.HYP; do cmp ka$x ka-b$x; done
count() { awk -F, -v k="$2" 'NR > 1 && $1 == k { n++ } END { print n + 0 }' "$1"; }
for k in obstructive central mixed hypopnea flow_reduction; do test "$(count ka.events.csv $k)" = 5; done
test "$(count ka.events.csv arousal)" = 15
test "$(count ka.events.csv desaturation)" = 10
test "$(grep -c 'leg_movement,.*periodic' ka.events.csv)" = 10
grep -q '^AHI,11.5$' ka.indices.csv
grep -q '^ODI3,5.8$' ka.indices.csv
grep -q '^PLMI,5.8$' ka.indices.csv
grep -q '^T90_pct,' ka.indices.csv
# The truth hypnogram holds the stages of stages.csv (as the file codes them).
python3 "$hypcheck" ka.truth.HYP > ka.hyp.txt
grep -q '^score [0-9]* 240 30$' ka.hyp.txt
test "$(grep -c '^epoch ' ka.hyp.txt)" = 240
awk -F, 'NR > 1 { print $3 }' ka.stages.csv | sed 's/^W$/11/; s/^REM$/12/; s/^S1$/13/; s/^S2$/14/; s/^S3$/10/; s/^S4$/20/; s/^MT$/30/' > ka.codes
awk '$1 == "epoch" { print $3 }' ka.hyp.txt | cmp - ka.codes
# The cut-short night: the same recording, a hypnogram that ends 37 epochs early.
"$night" --variant cut-short --seed 3 --out cut.DAT
cmp ka.DAT cut.DAT
python3 "$hypcheck" cut.truth.HYP > cut.hyp.txt
grep -q "^score [0-9]* 203 30$" cut.hyp.txt
test "$(awk 'END { print NR - 1 }' cut.stages.csv)" = 203
# An apnea night of a chosen AHI, short enough for the test.
"$night" --variant apnea --ahi 40 --seed 2 --hours 2 --out apnea.DAT
"$night" --variant apnea --ahi 40 --seed 2 --hours 2 --out apnea.DAT --verify
awk -F, '$1 == "AHI" { exit !($2 >= 32 && $2 <= 48) }' apnea.indices.csv
"$night" --variant apnea --ahi 0 --seed 2 --hours 2 --out apnea0.DAT
grep -q '^AHI,0.0$' apnea0.indices.csv
# Refusals write nothing.
rm -f bad.DAT
for args in "--variant known-answer --hours 3" "--variant apnea --ahi 61" "--variant apnea --ahi x" "--variant realistic --ahi 5"; do
  if "$night" $args --out bad.DAT 2>/dev/null; then echo "taken: $args"; exit 1; fi
  test ! -e bad.DAT
done
"$night" --help | grep -q -- '--ahi N'
"$night" --help | grep -q 'known-answer'
echo "respiratory nights: planned counts, truth hypnograms, deterministic"
