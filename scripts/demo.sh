#!/usr/bin/env bash
# The main job: builds the tool (configuring on first use; later runs only
# rebuild what changed), then runs `karvo2 screens` on the built-in demo Mac.
# Arguments are passed on, e.g. `bash scripts/demo.sh --json`.
# Installs only the build dependencies; builds without the tests, in
# build/demo, with KA_JOBS parallel jobs (default: all cores).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh --build
if [ ! -f build/demo/build.ninja ]; then
  cmake --preset demo >/dev/null
fi
cmake --build build/demo --target karvo2_tool -j "${KA_JOBS:-$(nproc)}" >/dev/null
exec build/demo/bin/karvo2 screens "$@"
