#!/usr/bin/env bash
# The whole test suite: installs what is missing, builds, and runs every check.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh

jobs=${KA_JOBS:-$(nproc)}

echo "== default build and unit tests"
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs"
ctest --preset default -j "$jobs"
