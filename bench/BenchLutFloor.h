// BenchLutFloor.h - the floor loop of the LUT benchmarks, in a file of its own
// so that it is built with fixed options (see BenchLutFloor.cpp).
#ifndef KA_BENCH_LUT_FLOOR_H
#define KA_BENCH_LUT_FLOOR_H

#include <cstddef>

namespace kabench {

// out[i] = in[i * (n - 1) / (m - 1)] in 16.16 fixed point, for i < m (n, m >= 2).
void resampleFloor(const double* in, size_t n, double* out, size_t m);

} // namespace kabench

#endif // KA_BENCH_LUT_FLOOR_H
