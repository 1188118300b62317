#!/bin/sh
# Checks the file name and SONAME of the built shared library.
# Usage: check-library-file.sh LIBRARY
set -eu
library=$1
name=$(basename "$library")
if [ "$name" != "libkarvo2.so.2.5.0" ]; then
    echo "library file is $name, expected libkarvo2.so.2.5.0" >&2
    exit 1
fi
soname=$(readelf -d "$library" | sed -n 's/.*(SONAME).*\[\(.*\)\].*/\1/p')
if [ "$soname" != "libkarvo2.so.2" ]; then
    echo "SONAME is '$soname', expected libkarvo2.so.2" >&2
    exit 1
fi
dir=$(dirname "$library")
for link in libkarvo2.so.2 libkarvo2.so; do
    if [ "$(readlink "$dir/$link")" = "" ]; then
        echo "$dir/$link is missing or not a link" >&2
        exit 1
    fi
done
echo "$name, SONAME $soname"
