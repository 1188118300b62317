#!/usr/bin/env bash
# Installs the Debian packages the build, the tool and the tests need, when missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev clang-format-14 clang-tidy-14 python3 git
  libgtest-dev libgmock-dev libbenchmark-dev
  libplist-dev libcli11-dev nlohmann-json3-dev
  edid-decode librsvg2-bin valgrind hyperfine
  clang-14 lld-14 llvm-14 libc++-14-dev libc++abi-14-dev libgnustep-gui-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}" >&2
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi
