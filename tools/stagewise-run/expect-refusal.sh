#!/bin/sh
# expect-refusal.sh TEXT COMMAND [ARGS...]: passes when COMMAND exits with 1 and says TEXT on stderr.
text=$1
shift
err=$("$@" 2>&1 >/dev/null)
rc=$?
printf '%s\n' "$err"
[ "$rc" -eq 1 ] || { echo "exit code $rc, not 1"; exit 1; }
printf '%s\n' "$err" | grep -qF -- "$text" || { echo "no \"$text\" in the message"; exit 1; }
