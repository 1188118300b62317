#!/usr/bin/env bash
# The main job: builds the tool (configuring on first use; later runs only
# rebuild what changed), then runs `karvo2 screens` on the built-in demo Mac.
# Arguments are passed on, e.g. `bash scripts/demo.sh --json`.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh
if [ ! -f build/default/build.ninja ]; then
  cmake --preset default >/dev/null
fi
cmake --build build/default --target karvo2_tool -j "$(nproc)" >/dev/null
exec build/default/bin/karvo2 screens "$@"
