#!/usr/bin/env bash
# check-install.sh PREFIX WORKDIR [BUILD]: holds an installed libkarvo2 to what an
# application developer is promised. The tree holds exactly the library, its
# headers and module map, the tool with its manual page and shell completions,
# the CMake package, libkarvo2.pc, the
# private macsim and, when it was built, the HTML reference;
# the three example builds (two with find_package, one with pkg-config)
# compile against it and run; the version agrees everywhere.
set -euo pipefail
prefix=$(cd "$1" && pwd)
work=$2
build=${3:-}
docs=
root=$(cd "$(dirname "$0")/../.." && pwd)
edid=$root/fuzz/starting-corpus/edid/basic.bin
unset LD_LIBRARY_PATH
fail() { echo "check-install: $*" >&2; exit 1; }

# Exactly these files, nothing of macsim's headers, the stand-ins or the tests.
unexpected=$(cd "$prefix" && find . \( -type f -o -type l \) | sed 's|^\./||' | sort | grep -vE \
    -e '^bin/karvo2$' \
    -e '^include/libkarvo2/[A-Za-z0-9_]+\.h$' \
    -e '^include/libkarvo2/module\.modulemap$' \
    -e '^share/doc/libkarvo2/[^/]+$' \
    -e '^share/man/man1/karvo2\.1$' \
    -e '^share/bash-completion/completions/karvo2$' \
    -e '^share/zsh/site-functions/_karvo2$' \
    -e '^share/fish/vendor_completions\.d/karvo2\.fish$' \
    -e '^lib[^/]*(/[^/]+)?/libkarvo2\.so(\.[0-9]+)*$' \
    -e '^lib[^/]*(/[^/]+)?/libkarvo2/libmacsim\.so\.[0-9.]+$' \
    -e '^lib[^/]*(/[^/]+)?/cmake/libkarvo2/libkarvo2(Config|ConfigVersion|Targets|Targets-[a-z]+)\.cmake$' \
    -e '^lib[^/]*(/[^/]+)?/pkgconfig/libkarvo2\.pc$' || true)
[ -z "$unexpected" ] || fail "unexpected installed files:"$'\n'"$unexpected"
[ -f "$prefix/include/libkarvo2/libkarvo2.h" ] || fail "libkarvo2.h is not in include/libkarvo2/"
[ -f "$prefix/include/libkarvo2/libkarvo2_version.h" ] || fail "libkarvo2_version.h is missing"
[ -f "$prefix/include/libkarvo2/module.modulemap" ] || fail "module.modulemap is missing"
# The tool's manual page and its completions, where man and the shells look.
for f in share/man/man1/karvo2.1 share/bash-completion/completions/karvo2 \
    share/zsh/site-functions/_karvo2 share/fish/vendor_completions.d/karvo2.fish; do
    [ -f "$prefix/$f" ] || fail "$f is not installed"
done
bash -c "source '$prefix/share/bash-completion/completions/karvo2' && complete -p karvo2" >/dev/null ||
    fail "the installed bash completion does not register karvo2"
# The reference, when the build made it, is in share/doc/libkarvo2/.
if [ -n "$build" ] && [ -f "$build/docs/html/index.html" ]; then
    [ -f "$prefix/share/doc/libkarvo2/index.html" ] ||
        fail "the build made the reference, but share/doc/libkarvo2/index.html is not installed"
    docs=", the reference in share/doc/libkarvo2"
fi

pc=$(find "$prefix" -name libkarvo2.pc | head -n 1)
config=$(find "$prefix" -name libkarvo2ConfigVersion.cmake | head -n 1)
[ -n "$pc" ] && [ -n "$config" ] || fail "libkarvo2.pc or the CMake package is missing"
export PKG_CONFIG_PATH=$(dirname "$pc")

# One version: the tool, the library, the generated header, pkg-config and the package.
version=$(pkg-config --modversion libkarvo2)
header=$(sed -n 's/^#define KA_VERSION_STRING "\(.*\)"$/\1/p' "$prefix/include/libkarvo2/libkarvo2_version.h")
[ "$header" = "$version" ] || fail "libkarvo2_version.h says $header, libkarvo2.pc says $version"
tool_version=$("$prefix/bin/karvo2" --version)
[ "$(sed -n 1p <<<"$tool_version")" = "karvo2 $version" ] || fail "karvo2 --version: $tool_version"
sed -n 2p <<<"$tool_version" | grep -q "^libkarvo2 $version (0x" || fail "karvo2 --version: $tool_version"
cmake -DCONFIG="$config" -DVERSION="$version" -P "$root/tests/install/check-package-version.cmake" ||
    fail "the package's version file"

# The installed tool runs over the demo Mac (it carries its own macsim and
# library objects), and loads no library of the project when it starts.
if ldd "$prefix/bin/karvo2" | grep -Eq 'libkarvo2|libmacsim'; then
    fail "the installed karvo2 loads a library of the project: $(ldd "$prefix/bin/karvo2")"
fi
"$prefix/bin/karvo2" screens | grep -q "Karvo View 27" || fail "the installed karvo2 does not see the demo Mac"
sh "$root/tests/tool/cli/check-run-path.sh" "$prefix/bin/karvo2" || fail "the installed karvo2's run path"

# The consumers: find_package (C99, C++) and pkg-config (both, with make).
rm -rf "$work"
mkdir -p "$work/make"
for example in c:C cpp:CXX; do
    cmake -S "$root/examples/${example%:*}" -B "$work/${example%:*}" -G Ninja \
        -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_"${example#*:}"_FLAGS=-Werror >/dev/null
    cmake --build "$work/${example%:*}" >/dev/null
done
make -s -C "$root/examples" OUT="$work/make" CFLAGS=-Werror CXXFLAGS=-Werror >/dev/null

for screens in "$work/c/screens" "$work/make/screens"; do
    out=$("$screens" "$edid")
    grep -q "^built with libkarvo2 $version, running on $version$" <<<"$out" || fail "$screens: $out"
    grep -q 'monitor ABC "MONITOR"' <<<"$out" || fail "$screens: $out"
done
# Programs built into the prefix by the Makefile find the library relative to
# themselves: they still run once the whole prefix has moved.
mkdir -p "$prefix/examples-bin"
make -s -C "$root/examples" OUT="$prefix/examples-bin" CFLAGS=-Werror CXXFLAGS=-Werror >/dev/null
mv "$prefix" "$prefix.moved"
moved_ok=1
out=$("$prefix.moved/examples-bin/screens" "$edid" 2>&1) || moved_ok=0
mv "$prefix.moved" "$prefix"
rm -rf "$prefix/examples-bin"
[ "$moved_ok" = 1 ] && grep -q 'monitor ABC "MONITOR"' <<<"$out" ||
    fail "a program built by the Makefile does not run once its prefix has moved: $out"
for info in "$work/cpp/edid_info" "$work/make/edid_info"; do
    out=$("$info" "$edid")
    grep -q "^libkarvo2 $version (word 0x" <<<"$out" || fail "$info: $out"
    grep -q 'ABC "MONITOR" serial "00000000", 1920x1080' <<<"$out" || fail "$info: $out"
    if "$info" "$root/fuzz/starting-corpus/edid/short.bin" >/dev/null 2>&1; then
        fail "$info accepts a short EDID"
    fi
done
echo "installed tree, version $version: 3 consumer builds ran$docs"
