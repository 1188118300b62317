#!/usr/bin/env bash
# The main job: builds on first use, then runs `karvo2 screens` on the built-in demo Mac.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh
if [ ! -x build/default/bin/karvo2 ]; then
  cmake --preset default >/dev/null
  cmake --build --preset default --target karvo2_tool -j "$(nproc)" >/dev/null
fi
exec build/default/bin/karvo2 screens "$@"
