// CieLocus.h - the spectral locus of the CIE 1931 2-degree standard observer.
#ifndef KARVO2_TOOL_CIELOCUS_H
#define KARVO2_TOOL_CIELOCUS_H

#include <cstddef>

namespace karvo2 {

struct LocusPoint {
    int nanometres;
    double x, y;
};

// Chromaticity (x, y) of monochromatic light from 380 nm to 700 nm in 5 nm steps
// (CIE 15 tables); beyond 700 nm the locus stays at the red end.
extern const LocusPoint kCie1931Locus[];
extern const size_t kCie1931LocusSize;

} // namespace karvo2

#endif
