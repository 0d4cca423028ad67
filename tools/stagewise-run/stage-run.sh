#!/bin/sh
# stage-run.sh MODE ARG PREFIX COMMAND [ARGS...]: runs a staging COMMAND with "--out FILE" added,
# FILE a fresh name in the temporary folder (PREFIX before it, "Z:" for a program under Wine).
#   same EXPECTED   passes when the command succeeds and FILE holds exactly the bytes of EXPECTED
#   refuse TEXT     passes when the command exits with 1, says TEXT on stderr and writes no FILE
#   ok -            passes when the command succeeds and writes FILE
#   table HEADER    passes when the command, also given "--epochs TABLE", writes FILE and a TABLE
#                   whose first line starts with HEADER and which has a row for each epoch of FILE
mode=$1 arg=$2 prefix=$3
shift 3
dir=$(mktemp -d "${TMPDIR:-/tmp}/stage-run.XXXXXX") || exit 1
trap 'rm -rf "$dir"' EXIT
out=$dir/stages.csv
if [ "$mode" = same ]; then
  "$@" --out "$prefix$out" || { echo "exit code $?"; exit 1; }
  cmp "$arg" "$out" || { echo "the stages differ from $arg"; exit 1; }
  echo "the same stages as $arg"
elif [ "$mode" = ok ]; then
  "$@" --out "$prefix$out" || { echo "exit code $?"; exit 1; }
  [ -s "$out" ] || { echo "no stage file written"; exit 1; }
  echo "a stage file of $(($(wc -l <"$out") - 1)) epochs written"
elif [ "$mode" = table ]; then
  table=$dir/epochs.csv
  "$@" --epochs "$prefix$table" --out "$prefix$out" || { echo "exit code $?"; exit 1; }
  head -n 1 "$table" | grep -q "^$arg" || { echo "the table's header is not $arg..."; exit 1; }
  [ "$(wc -l <"$table")" -eq "$(wc -l <"$out")" ] || { echo "the table's rows differ from the epochs"; exit 1; }
  echo "an epoch table of $(($(wc -l <"$table") - 1)) epochs written"
elif [ "$mode" = refuse ]; then
  err=$("$@" --out "$prefix$out" 2>&1 >/dev/null)
  rc=$?
  printf '%s\n' "$err"
  [ "$rc" -eq 1 ] || { echo "exit code $rc, not 1"; exit 1; }
  printf '%s\n' "$err" | grep -qF -- "$arg" || { echo "no \"$arg\" in the message"; exit 1; }
  [ ! -e "$out" ] || { echo "a stage file was written"; exit 1; }
  [ -z "$(ls -A "$dir")" ] || { echo "a file was left: $(ls -A "$dir")"; exit 1; }
else
  echo "unknown mode $mode"
  exit 1
fi
