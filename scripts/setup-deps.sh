#!/usr/bin/env bash
# Installs the Debian packages that are missing, through apt-get (with sudo
# when not root).
#
#   setup-deps.sh          everything: the build, the tool, the tests and the CI stages
#   setup-deps.sh --build  only what building the library and the karvo2 tool needs
#                          (scripts/demo.sh)
set -euo pipefail

# The compiler, CMake, Ninja, pkg-config (which finds libplist), libplist, CLI11
# and nlohmann-json.
build_packages=(
  cmake ninja-build g++ pkg-config
  libplist-dev libcli11-dev nlohmann-json3-dev
)
# The test suite's tools on top: GoogleTest, Google Benchmark, the fuzzing
# runtime, the lint tools, the JSON Schema validator of the tool's documents,
# groff for its manual page,
# the reference decoder, SVG rendering, valgrind,
# hyperfine, Doxygen, make for the pkg-config example, and the macOS stage's
# LLVM, libc++ and GNUstep AppKit headers.
test_packages=(
  clang libclang-rt-14-dev clang-format-14 clang-tidy-14 python3 python3-jsonschema groff-base git
  libgtest-dev libgmock-dev libbenchmark-dev
  edid-decode librsvg2-bin valgrind hyperfine doxygen make
  clang-14 lld-14 llvm-14 libc++-14-dev libc++abi-14-dev libgnustep-gui-dev
)

apt_options=()
case ${1:-} in
  # The demo stays small: nothing that is only recommended.
  --build) packages=("${build_packages[@]}") apt_options=(--no-install-recommends) ;;
  "") packages=("${build_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: setup-deps.sh [--build]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}" >&2
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${apt_options[@]}" "${missing[@]}"
fi
