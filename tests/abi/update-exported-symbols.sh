#!/bin/sh
# Regenerates tests/abi/exported-symbols.txt from a build directory; run it
# after an intended change to the exported interface and commit the result.
# Usage: tests/abi/update-exported-symbols.sh BUILD_DIR
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?usage: $0 BUILD_DIR}
library="$build/libs/libkarvo2.so"
if [ ! -e "$library" ]; then
    echo "no $library: build the karvo2 target first" >&2
    exit 1
fi
"$here/list-exported-symbols.sh" "$library" > "$here/exported-symbols.txt"
echo "wrote $(wc -l < "$here/exported-symbols.txt") symbols to $here/exported-symbols.txt"
git -C "$here" diff --stat -- exported-symbols.txt || true
