#!/bin/sh
# known-answer.sh RUNNER NIGHT.DAT HYP CONDS OUT: the runner on a known-answer night with its
# truth (NIGHT.events.csv), calibrated over the night's clean light sleep (800-1100 s), then its
# JSON held to the night's planned counts.
run=$1 night=$2 hyp=$3 conds=$4 out=$5
here=$(dirname "$0")
mkdir -p "$out" || exit 1
"$run" "$night" --hyp "$hyp" --conds "$conds" --cal 800,300 --truth "${night%.DAT}.events.csv" --out "$out" \
  > "$out/result.json" || { echo "exit code $?"; exit 1; }
cat "$out/result.json"
/usr/bin/python3 "$here/check-known-answer.py" "$out/result.json"
