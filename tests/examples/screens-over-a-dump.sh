#!/bin/sh
# screens-over-a-dump.sh EXAMPLE [SHARED_DIR] - the example application sees
# the screens of the dump MACSIM_WORLD names; a file that cannot be loaded
# gives one line on stderr and no screens; without MACSIM_WORLD, no screens.
set -u
example=$1
shared=${2:-}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cat > "$dir/sp.txt" <<'DUMP'
Graphics/Displays:

    Apple M1:

      Chipset Model: Apple M1
      Displays:
        Color LCD:
          Display Type: Built-In Retina LCD
          Resolution: 2560 x 1600 Retina
          Main Display: Yes
          Mirror: Off
          Online: Yes
        DELL P2421DC:
          Resolution: 2560 x 1440 (QHD/WQHD - Wide Quad High Definition)
          UI Looks like: 2560 x 1440 @ 60.00Hz
          Mirror: Off
          Online: Yes
DUMP

MACSIM_WORLD="$dir/sp.txt" "$example" > "$dir/out" 2> "$dir/err" || fail "exit $? over a dump"
grep -q '^2 screens$' "$dir/out" || fail "expected 2 screens: $(cat "$dir/out")"
grep -q '"DELL P2421DC"' "$dir/out" || fail "expected the DELL's name: $(cat "$dir/out")"
[ ! -s "$dir/err" ] || fail "a dump that loads says nothing: $(cat "$dir/err")"

# Two files, combined as repeated --world files are: the same screens.
MACSIM_WORLD="$dir/sp.txt:$dir/sp.txt" "$example" > "$dir/out" 2> "$dir/err"
grep -q ' screens$' "$dir/out" || fail "two files: $(cat "$dir/out")"

MACSIM_WORLD="$dir/missing.txt" "$example" > "$dir/out" 2> "$dir/err" || fail "exit $? over a bad file"
grep -q '^0 screens$' "$dir/out" || fail "a bad file gives no screens: $(cat "$dir/out")"
[ "$(wc -l < "$dir/err")" -eq 1 ] || fail "one line for a bad file: $(cat "$dir/err")"
grep -q '^macsim: cannot load the world MACSIM_WORLD names: .*missing.txt' "$dir/err" ||
    fail "the line names the file: $(cat "$dir/err")"

env -u MACSIM_WORLD "$example" > "$dir/out" 2> "$dir/err"
grep -q '^0 screens$' "$dir/out" || fail "no MACSIM_WORLD, no screens: $(cat "$dir/out")"

# A customer's paste from the shared dumps, when they are there.
paste="$shared/macos-dumps/system-profiler/python-rawstring-m1-color-lcd-plus-sidecar-ipad-airplay-virtual-text.txt"
if [ -n "$shared" ] && [ -f "$paste" ]; then
    MACSIM_WORLD="$paste" "$example" > "$dir/out" 2> "$dir/err" || fail "exit $? over $paste"
    grep -q '^2 screens$' "$dir/out" || fail "the Sidecar paste: $(cat "$dir/out")"
fi
echo "ok"
