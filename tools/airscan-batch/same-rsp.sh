#!/bin/sh
# same-rsp.sh REFERENCE.RSP OUT-FOLDER COMMAND [ARGS...]: runs COMMAND (which writes
# OUT-FOLDER/NAME.RSP named like the reference), prints its output and passes when the result
# file it wrote holds the reference's bytes, and so does its trend file NAME.RTD when the
# reference has one (unless SAME_RSP_ONLY is set: the result file alone is compared).
ref=$1
out=$2
shift 2
rm -rf "$out"
mkdir -p "$out" || exit 1
"$@" || { echo "exit code $?"; exit 1; }
got="$out/$(basename "$ref")"
cmp "$ref" "$got" || { echo "$got: not the bytes of $ref"; exit 1; }
trend="${ref%.RSP}.RTD"
if [ -f "$trend" ] && [ -z "${SAME_RSP_ONLY:-}" ]; then
  cmp "$trend" "${got%.RSP}.RTD" || { echo "${got%.RSP}.RTD: not the bytes of $trend"; exit 1; }
  echo "the same trend file as $trend"
fi
echo "the same result file as $ref"
