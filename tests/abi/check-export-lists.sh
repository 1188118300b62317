#!/bin/sh
# Checks that the two export lists name the same symbols: src/libkarvo2.map
# (GNU ld version script, ELF names) and src/libkarvo2.exp (Apple linker list,
# Mach-O names, which carry one more leading underscore).
# Usage: check-export-lists.sh MAP EXP
set -eu
map=$1
exp=$2
from_map=$(mktemp)
from_exp=$(mktemp)
trap 'rm -f "$from_map" "$from_exp"' EXIT
# The patterns between "global:" and "local:", comments dropped, one a line.
sed -e ':a' -e 'N' -e '$!ba' -e 's|/\*[^*]*\*\+\([^/*][^*]*\*\+\)*/||g' "$map" |
    sed -n '/global:/,/local:/p' | sed -e 's/global://' -e 's/local://' |
    tr ';' '\n' | sed -e 's/^[[:space:]]*//' -e 's/[[:space:]]*$//' | grep -v '^$' |
    sed 's/^/_/' | LC_ALL=C sort >"$from_map"
sed -e 's/#.*//' -e 's/^[[:space:]]*//' -e 's/[[:space:]]*$//' "$exp" | grep -v '^$' |
    LC_ALL=C sort >"$from_exp"
if ! diff -u "$from_map" "$from_exp"; then
    echo "" >&2
    echo "$map and $exp name different symbols ('-' only in the version script," >&2
    echo "'+' only in the Apple list, in Mach-O spelling)." >&2
    exit 1
fi
echo "$(wc -l <"$from_exp") export patterns agree between $(basename "$map") and $(basename "$exp")"
