#!/usr/bin/env bash
# check-modules.sh PREFIX WORKDIR: the installed module map works with Clang
# modules. An Objective-C file doing `@import libkarvo2;` and a C file that
# #includes libkarvo2.h under -fmodules each build against the installed
# prefix with -Wnon-modular-include-in-module as an error, the module is
# really built from include/libkarvo2/module.modulemap, its object asks the
# linker for karvo2 (the map's `link`), and both programs run.
set -euo pipefail
prefix=$(cd "$1" && pwd)
work=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
src=$root/tests/install/modules
unset LD_LIBRARY_PATH
fail() { echo "check-modules: $*" >&2; exit 1; }
cc=${KA_CLANG:-clang}
readelf=${KA_LLVM_READELF:-/usr/lib/llvm-14/bin/llvm-readelf}

[ -f "$prefix/include/libkarvo2/module.modulemap" ] || fail "no include/libkarvo2/module.modulemap"
libdir=$(dirname "$(find "$prefix" -name 'libkarvo2.so' -o -name 'libkarvo2.dylib' | head -n 1)")

rm -rf "$work"
mkdir -p "$work"
# Apple's SDK gives its C library a module map, so stdbool.h and stdint.h are
# modular there; this host's C library has none. This map stands in for the
# SDK's, so that the warning below speaks only of libkarvo2's own headers.
builtin=$("$cc" -print-resource-dir)/include
cat >"$work/host-libc.modulemap" <<MAP
module ka_host_libc [system] {
    module stdbool { header "$builtin/stdbool.h" export * }
    module stdint { header "$builtin/stdint.h" export * }
}
MAP

flags=(-fmodules -fimplicit-module-maps -fmodules-cache-path="$work/module-cache"
       -fmodule-map-file="$work/host-libc.modulemap" -Rmodule-build
       -Wall -Wextra -Wnon-modular-include-in-module -Werror -I"$prefix/include/libkarvo2")
for source in include_modular.c import_module.m; do
    name=${source%.*}
    case $source in
        *.c) lang=(-x c -std=c99) ;;
        *.m) lang=(-x objective-c) ;;
    esac
    "$cc" "${lang[@]}" "${flags[@]}" -c "$src/$source" -o "$work/$name.o" >"$work/$name.log" 2>&1 ||
        { cat "$work/$name.log" >&2; fail "$source does not build against the installed module"; }
    if grep -E 'warning:' "$work/$name.log"; then
        fail "$source: warnings"
    fi
    grep -q "building module 'libkarvo2'" "$work/$name.log" ||
        fail "$source: the header was included textually, not as the module libkarvo2"
    "$readelf" --string-dump=.linker-options "$work/$name.o" | grep -q 'karvo2' ||
        fail "$source: the module's link \"karvo2\" did not reach the object"
    "$cc" "$work/$name.o" -o "$work/$name" -L"$libdir" -lkarvo2 -Wl,-rpath,"$libdir"
    out=$("$work/$name") || fail "$name failed: $out"
    echo "$out"
done
echo "module libkarvo2: @import and #include under -fmodules built without warnings and ran"
