// LutPair.h - two doubles computed at once, for the gamma-table resampling.
//
// SSE2 on x86-64 (always there), NEON on arm64, two plain doubles elsewhere.
// Each operation is the IEEE operation on each lane, rounded exactly as the
// scalar operation is, so two lanes give bit for bit what two scalar steps
// give: the resampling keeps its results while the divisions, which are its
// cost, run two at a time. Nothing here fuses a multiply and an add.
#ifndef KA_LUT_PAIR_H
#define KA_LUT_PAIR_H

#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__aarch64__)
#include <arm_neon.h>
#endif

namespace ka_lut {

#if defined(__SSE2__)

struct Pair {
    __m128d v;
};
inline Pair pairLoad(const double* p)
{
    return {_mm_loadu_pd(p)};
}
inline Pair pairOf(double first, double second)
{
    return {_mm_set_pd(second, first)};
}
inline Pair pairSplat(double d)
{
    return {_mm_set1_pd(d)};
}
inline void pairStore(double* p, Pair a)
{
    _mm_storeu_pd(p, a.v);
}
inline Pair pairAdd(Pair a, Pair b)
{
    return {_mm_add_pd(a.v, b.v)};
}
inline Pair pairSub(Pair a, Pair b)
{
    return {_mm_sub_pd(a.v, b.v)};
}
inline Pair pairMul(Pair a, Pair b)
{
    return {_mm_mul_pd(a.v, b.v)};
}
inline Pair pairDiv(Pair a, Pair b)
{
    return {_mm_div_pd(a.v, b.v)};
}
// (a.first, b.first) and (a.second, b.second).
inline Pair pairFirsts(Pair a, Pair b)
{
    return {_mm_unpacklo_pd(a.v, b.v)};
}
inline Pair pairSeconds(Pair a, Pair b)
{
    return {_mm_unpackhi_pd(a.v, b.v)};
}

#elif defined(__aarch64__)

struct Pair {
    float64x2_t v;
};
inline Pair pairLoad(const double* p)
{
    return {vld1q_f64(p)};
}
inline Pair pairOf(double first, double second)
{
    return {vsetq_lane_f64(second, vdupq_n_f64(first), 1)};
}
inline Pair pairSplat(double d)
{
    return {vdupq_n_f64(d)};
}
inline void pairStore(double* p, Pair a)
{
    vst1q_f64(p, a.v);
}
inline Pair pairAdd(Pair a, Pair b)
{
    return {vaddq_f64(a.v, b.v)};
}
inline Pair pairSub(Pair a, Pair b)
{
    return {vsubq_f64(a.v, b.v)};
}
inline Pair pairMul(Pair a, Pair b)
{
    return {vmulq_f64(a.v, b.v)};
}
inline Pair pairDiv(Pair a, Pair b)
{
    return {vdivq_f64(a.v, b.v)};
}
inline Pair pairFirsts(Pair a, Pair b)
{
    return {vzip1q_f64(a.v, b.v)};
}
inline Pair pairSeconds(Pair a, Pair b)
{
    return {vzip2q_f64(a.v, b.v)};
}

#else

struct Pair {
    double first, second;
};
inline Pair pairLoad(const double* p)
{
    return {p[0], p[1]};
}
inline Pair pairOf(double first, double second)
{
    return {first, second};
}
inline Pair pairSplat(double d)
{
    return {d, d};
}
inline void pairStore(double* p, Pair a)
{
    p[0] = a.first;
    p[1] = a.second;
}
inline Pair pairAdd(Pair a, Pair b)
{
    return {a.first + b.first, a.second + b.second};
}
inline Pair pairSub(Pair a, Pair b)
{
    return {a.first - b.first, a.second - b.second};
}
inline Pair pairMul(Pair a, Pair b)
{
    return {a.first * b.first, a.second * b.second};
}
inline Pair pairDiv(Pair a, Pair b)
{
    return {a.first / b.first, a.second / b.second};
}
inline Pair pairFirsts(Pair a, Pair b)
{
    return {a.first, b.first};
}
inline Pair pairSeconds(Pair a, Pair b)
{
    return {a.second, b.second};
}

#endif

// Each lane of a, twice.
inline Pair pairFirstTwice(Pair a)
{
    return pairFirsts(a, a);
}
inline Pair pairSecondTwice(Pair a)
{
    return pairSeconds(a, a);
}

} // namespace ka_lut

#endif // KA_LUT_PAIR_H
