#!/usr/bin/env bash
# check-xcframework.sh BUILD: holds BUILD/libkarvo2.xcframework (the macos
# build's `xcframework` target) to what Xcode reads and what the build made.
# Its Info.plist is read with libplist (check_xcframework.cpp, built here for
# this host); the dylib in it is the build's own, byte for byte, so the install
# name, versions and exports checked on libs/libkarvo2.dylib hold for it; its
# Headers are the installed headers with the module map; the architectures
# are x86_64 and arm64, as the plist says.
set -euo pipefail
b=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
llvm=${KA_LLVM_BIN:-/usr/lib/llvm-14/bin}
xcf=$b/libkarvo2.xcframework
fail() { echo "check-xcframework: $*" >&2; exit 1; }

[ -d "$xcf" ] || fail "no $xcf"
# shellcheck disable=SC2046
c++ -std=c++17 -O1 -Wall -Wextra -Werror "$root/tests/macos/check_xcframework.cpp" \
    $(pkg-config --cflags --libs libplist-2.0) -o "$b/check_xcframework"
"$b/check_xcframework" "$xcf" arm64 x86_64

lib=$xcf/macos-arm64_x86_64
archs=$("$llvm/llvm-lipo" -archs "$lib/libkarvo2.dylib" | tr ' ' '\n' | sort | xargs)
[ "$archs" = "arm64 x86_64" ] || fail "the dylib holds $archs, the plist says arm64 x86_64"
cmp -s "$b/libs/libkarvo2.dylib" "$lib/libkarvo2.dylib" || fail "the dylib is not the build's own"
if [ -d "$b/prefix/include/libkarvo2" ]; then
    diff -r "$b/prefix/include/libkarvo2" "$lib/Headers" >/dev/null ||
        fail "Headers/ differ from the installed include/libkarvo2/"
fi
extra=$(cd "$xcf" && find . -type f | sed 's|^\./||' | grep -vE \
    -e '^Info\.plist$' -e '^macos-arm64_x86_64/libkarvo2\.dylib$' \
    -e '^macos-arm64_x86_64/Headers/([A-Za-z0-9_]+\.h|module\.modulemap)$' || true)
[ -z "$extra" ] || fail "unexpected files: $extra"
echo "libkarvo2.xcframework ($archs): Info.plist read with libplist, the build's dylib, the installed headers and module map"
