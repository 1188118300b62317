#!/bin/sh
# check-run-path.sh EXECUTABLE... - fails when an executable's run path
# (DT_RUNPATH or DT_RPATH) has an entry the loader would take relative to the
# current folder: an empty entry (what "::" or a leading or trailing ":" make)
# or a relative one. Every entry must be absolute or start at $ORIGIN, so that
# running the tool in a folder somebody else wrote never loads a library from
# there.
status=0
for exe in "$@"; do
    paths=$(readelf -d "$exe" | sed -n 's/.*(R\(UN\)\{0,1\}PATH).*\[\(.*\)\]$/\2/p')
    [ -n "$paths" ] || continue
    printf '%s\n' "$paths" | while IFS= read -r path; do
        # Each entry on a line of its own; a path of only colons gives blank lines.
        printf '%s:\n' "$path" | tr ':' '\n' | sed '$d' | while IFS= read -r entry; do
            case $entry in
            /* | '$ORIGIN' | '$ORIGIN/'*) ;;
            *) echo "$exe: run path \"$path\" has the entry \"$entry\", taken from the current folder"
               exit 1 ;;
            esac
        done || exit 1
    done || status=1
done
exit $status
