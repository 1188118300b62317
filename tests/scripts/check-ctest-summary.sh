#!/usr/bin/env bash
# check-ctest-summary.sh SCRIPT: the summary of a ctest log gives the skipped
# count and names KA_SHARED_DIR, and says nothing more when none skipped.
set -euo pipefail
script=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

printf '%s\n' '100% tests passed, 0 tests failed out of 3' '' \
    'The following tests did not run:' \
    '	  2 - Real.Edids (Skipped)' '	  3 - Real.Dumps (Skipped)' >"$dir/skipped.log"
got=$(bash "$script" "$dir/skipped.log" "$dir/no-such-folder")
want="100% tests passed, 0 tests failed out of 3; 2 skipped (KA_SHARED_DIR=$dir/no-such-folder is absent)"
[ "$got" = "$want" ] || fail "skipped, shared absent: '$got'"

got=$(bash "$script" "$dir/skipped.log" "$dir")
want="100% tests passed, 0 tests failed out of 3; 2 skipped (KA_SHARED_DIR=$dir)"
[ "$got" = "$want" ] || fail "skipped, shared present: '$got'"

printf '%s\n' '100% tests passed, 0 tests failed out of 3' >"$dir/all.log"
got=$(bash "$script" "$dir/all.log" "$dir")
[ "$got" = "100% tests passed, 0 tests failed out of 3" ] || fail "none skipped: '$got'"
echo ok
