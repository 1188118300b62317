#!/bin/sh
# compare-builds.sh STATIC SHARED SOURCE_DIR SHARED_DATA_DIR: the static and the
# shared build of karvo2 print the same bytes, on both streams, with the same
# exit status, for every EDID file there is (the real ones, the macOS dumps'
# binaries, the fuzz corpora), as text and as JSON, and for every example
# world and the demo Mac.
set -u
static=$1
shared=$2
src=$3
data=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
runs=0

# same <label> <arguments...>: runs both builds and compares what they give.
same() {
    label=$1
    shift
    "$static" "$@" >"$work/s.out" 2>"$work/s.err"
    echo $? >"$work/s.status"
    "$shared" "$@" >"$work/d.out" 2>"$work/d.err"
    echo $? >"$work/d.status"
    runs=$((runs + 1))
    for part in out err status; do
        if ! cmp -s "$work/s.$part" "$work/d.$part"; then
            echo "differ ($part): $label" >&2
            diff "$work/s.$part" "$work/d.$part" | head -n 10 >&2
            failures=$((failures + 1))
        fi
    done
}

set --
for dir in "$data/edid/real" "$data/macos-dumps/edid-binaries"/* "$src/fuzz/starting-corpus/edid" \
           "$src/fuzz/starting-corpus/hextext"; do
    [ -d "$dir" ] || continue
    for f in "$dir"/*; do
        [ -f "$f" ] && set -- "$@" "$f"
    done
done
files=$#
same "edid over $files files" edid "$@"
same "edid --json over $files files" edid --json "$@"
# One process per file for a few, as a shell loop would run them.
for f in "$@"; do
    case $f in
    */fuzz/*) same "edid $f" edid "$f" ;;
    esac
done

same "screens (demo)" screens
same "screens --json (demo)" screens --json
for world in "$src"/macsim/worlds/*.plist; do
    same "screens $world" --world "$world" screens --json
done
same "gamma 0 (demo)" gamma 0
same "profile 1 --json (demo)" profile 1 --json

if [ "$failures" -ne 0 ]; then
    echo "$failures differences in $runs runs" >&2
    exit 1
fi
echo "the static and shared karvo2 agree over $runs runs ($files EDID files)"
