#!/usr/bin/env bash
# ctest-summary.sh LOG SHARED_DIR: ctest's summary line from LOG, with how many
# tests skipped themselves (most for want of the shared real-world data that
# KA_SHARED_DIR names), so that "100% passed" never hides what did not run.
set -uo pipefail
log=$1
shared=${2:-}
line=$(grep -E 'tests passed|tests failed' "$log" | tail -n 1)
skipped=$(grep -cE '^[[:space:]]*[0-9]+ - .*\(Skipped\)$' "$log")
if [ "${skipped:-0}" -gt 0 ]; then
    line="$line; $skipped skipped (KA_SHARED_DIR=$shared"
    [ -d "$shared" ] || line="$line is absent"
    line="$line)"
fi
printf '%s\n' "$line"
