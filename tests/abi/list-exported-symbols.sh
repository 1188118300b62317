#!/bin/sh
# Prints the dynamic symbols a built libkarvo2 defines, demangled, one a line,
# sorted, with the long std::string spelling shortened to keep it readable.
# Usage: list-exported-symbols.sh LIBRARY
set -eu
library=$1
nm -D --defined-only --demangle "$library" |
    awk '{ $1 = ""; $2 = ""; sub(/^  /, ""); print }' |
    sed -e 's/std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >/std::string/g' |
    LC_ALL=C sort -u
