#!/bin/sh
# The variant nights as the command line writes them: the same seed gives the same files,
# another seed another night, --verify reads a variant back, and a wrong name writes nothing.
#   check-variants.sh PATH/TO/demonight
set -eu
night=$1
for v in realistic fragmented; do
  for copy in a b; do "$night" --variant $v --seed 4 --seconds 1800 --out $v-$copy.DAT; done
  "$night" --variant $v --seed 4 --seconds 1800 --out $v-a.DAT --verify
  for x in .DAT .EDF .stages.csv .events.csv .indices.csv; do cmp $v-a$x $v-b$x; done
  "$night" --variant $v --seed 5 --seconds 1800 --out $v-c.DAT
  if cmp -s $v-a.DAT $v-c.DAT; then echo "seeds 4 and 5 gave the same $v night"; exit 1; fi
  grep -q '^AHI,' $v-a.indices.csv
  # Nights too short for most of what a night holds still write and read back whole, with
  # every event inside them.
  for seconds in 1 30 95; do
    "$night" --variant $v --seed 2 --seconds $seconds --out $v-short.DAT
    "$night" --variant $v --seed 2 --seconds $seconds --out $v-short.DAT --verify
    awk -F, -v end=$seconds 'NR > 1 && ($2 < 0 || $2 >= end || $2 + $3 > end + 0.05) { bad = 1 } END { exit bad }' $v-short.events.csv
  done
done
if cmp -s realistic-a.DAT fragmented-a.DAT; then echo "the variants gave the same night"; exit 1; fi
"$night" --help | grep -q -- '--variant realistic|fragmented'
rm -f other.DAT
if "$night" --variant other --out other.DAT 2>/dev/null; then echo "an unknown variant was taken"; exit 1; fi
test ! -e other.DAT
echo "variant nights: deterministic, seeded, verified"
