#!/usr/bin/env bash
# check-subbuilds.sh WORKDIR [JOBS]: the two ways an application builds
# libkarvo2 inside its own CMake build, examples/subdirectory (add_subdirectory)
# and examples/fetchcontent (FetchContent), configured with CMake's developer
# warnings as errors and compiled with -Werror. Each links libkarvo2::karvo2,
# builds nothing of the project but the library and macsim (no tests, tool,
# stand-ins, fuzzers or benchmarks, no docs target), writes no Apple setting
# into the parent's cache, and runs.
set -euo pipefail
work=$1
jobs=${2:-2}
root=$(cd "$(dirname "$0")/../.." && pwd)
edid=$root/fuzz/starting-corpus/edid/basic.bin
unset LD_LIBRARY_PATH
fail() { echo "check-subbuilds: $*" >&2; exit 1; }
version=$(sed -n 's/^project(libkarvo2 VERSION \([0-9.]*\) .*/\1/p' "$root/CMakeLists.txt")

rm -rf "$work"
mkdir -p "$work"
for way in subdirectory fetchcontent; do
    b=$work/$way
    cmake -S "$root/examples/$way" -B "$b" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -Werror=dev -Werror=deprecated -DCMAKE_C_FLAGS=-Werror -DCMAKE_CXX_FLAGS=-Werror \
        -DLIBKARVO2_SOURCE_DIR="$root" >"$b.configure.log" 2>&1 ||
        { cat "$b.configure.log" >&2; fail "$way: configure failed"; }

    # The parent's cache holds no Apple setting it did not ask for.
    if grep -E '^CMAKE_OSX_(ARCHITECTURES|DEPLOYMENT_TARGET)[:=]' "$b/CMakeCache.txt"; then
        fail "$way: the sub-build wrote Apple settings into the parent's cache"
    fi
    # Nothing but the library's own targets: no tests, tool, stand-ins, fuzzers,
    # benchmarks or docs.
    targets=$(cmake --build "$b" --target help | sed -n 's/^\([A-Za-z0-9_.+-]*\): .*/\1/p')
    stray=$(grep -E '_test$|^karvo2_tool|standin|fuzz|bench|^docs$' <<<"$targets" || true)
    [ -z "$stray" ] || fail "$way: the sub-build has targets a parent did not ask for: $(xargs <<<"$stray")"
    [ "$(ctest --test-dir "$b" -N | sed -n 's/^Total Tests: //p')" = 0 ] ||
        fail "$way: the sub-build registers tests in the parent"

    cmake --build "$b" -j "$jobs" >"$b.build.log" 2>&1 ||
        { tail -n 40 "$b.build.log" >&2; fail "$way: build failed"; }
    if [ -n "$(find "$b" -type f \( -name karvo2 -o -name 'libscrilo2*' -o -name '*_test' \))" ]; then
        fail "$way: the build made the tool, a stand-in or a test"
    fi
    out=$("$b/screens" "$edid") || fail "$way: screens failed: $out"
    grep -q "^built with libkarvo2 $version, running on $version$" <<<"$out" || fail "$way: $out"
    grep -q 'monitor ABC "MONITOR"' <<<"$out" || fail "$way: $out"
done
echo "add_subdirectory and FetchContent: both built with -Werror, linked libkarvo2::karvo2 and ran"
