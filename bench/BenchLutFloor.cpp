// BenchLutFloor.cpp - the floor of a gamma-table resampling: one read and one
// write per output entry, into storage that is not filled first.
//
// The code fixes the shape of the loop so that no compiler can make the floor
// faster or slower behind its back: two entries per step, each read from the
// entry a 16.16 fixed-point step gives, the two joined into one 16-byte value
// and written with one store, with the library's own two-lane operations
// (src/screen/LutPair.h). bench/CMakeLists.txt builds this file with the
// compilers' automatic vectorisation off, so the loop runs as written.
#include "BenchLutFloor.h"

#include <cstdint>

#include "screen/LutPair.h"

namespace kabench {

void resampleFloor(const double* in, size_t n, double* out, size_t m)
{
    const uint64_t step = (static_cast<uint64_t>(n - 1) << 16) / (m - 1);
    uint64_t position = 0;
    size_t i = 0;
    for (; i + 1 < m; i += 2) {
        const double first = in[position >> 16];
        position += step;
        const double second = in[position >> 16];
        position += step;
        ka_lut::pairStore(out + i, ka_lut::pairOf(first, second));
    }
    if (i < m)
        out[i] = in[position >> 16];
}

} // namespace kabench
