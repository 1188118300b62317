#!/bin/sh
# Compares what a built libkarvo2 exports with the committed list and fails
# on any symbol gained or lost.
# Usage: check-exported-symbols.sh LIBRARY LIST
set -eu
here=$(dirname "$0")
library=$1
list=$2
actual=$(mktemp)
trap 'rm -f "$actual"' EXIT
"$here/list-exported-symbols.sh" "$library" > "$actual"
if ! diff -u "$list" "$actual"; then
    echo "" >&2
    echo "The exported symbols of $library differ from $list" >&2
    echo "('-' lines are expected but missing, '+' lines are exported but not listed)." >&2
    echo "An unintended export is a bug: mark it hidden or narrow src/libkarvo2.map." >&2
    echo "After an intended change run tests/abi/update-exported-symbols.sh <build-dir>" >&2
    echo "and commit tests/abi/exported-symbols.txt." >&2
    exit 1
fi
echo "$(wc -l < "$list") exported symbols match $list"
