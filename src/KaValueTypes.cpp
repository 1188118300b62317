// The geometry value types and the library version of the C interface.
#include <cmath>

#include "libkarvo2.h"

namespace {

// The word of the version this library was built as (libkarvo2_version.h).
constexpr uint32_t kLibraryVersion = KA_VERSION;
constexpr double kScaleTolerance = 0.000001;
constexpr double kScreenSizeTolerance = 0.01;

// Strictly within tolerance; false when either side is NaN.
bool nearlyEqual(double a, double b, double tolerance)
{
    return std::fabs(a - b) < tolerance;
}

} // namespace

extern "C" {

uint32_t KaLibraryVersion(void)
{
    return kLibraryVersion;
}

KaPoint KaPointZero(void)
{
    return KaPointMake(0, 0);
}

KaPoint KaPointMake(int32_t x, int32_t y)
{
    KaPoint point;
    point.x = x;
    point.y = y;
    return point;
}

bool KaPointEqual(KaPoint a, KaPoint b)
{
    return a.x == b.x && a.y == b.y;
}

KaSize KaSizeZero(void)
{
    return KaSizeMake(0, 0);
}

KaSize KaSizeMake(int32_t width, int32_t height)
{
    KaSize size;
    size.width = width;
    size.height = height;
    return size;
}

bool KaSizeEqual(KaSize a, KaSize b)
{
    return a.width == b.width && a.height == b.height;
}

KaRect KaRectZero(void)
{
    return KaRectMake(0, 0, 0, 0);
}

KaRect KaRectMake(int32_t x, int32_t y, int32_t width, int32_t height)
{
    KaRect rect;
    rect.x = x;
    rect.y = y;
    rect.width = width;
    rect.height = height;
    return rect;
}

bool KaRectEqual(KaRect a, KaRect b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

bool KaRectContainsPoint(KaRect rect, KaPoint point)
{
    // The right and bottom edges are formed in 64 bits so that rectangles
    // near the 32-bit limits cannot overflow.
    const int64_t right = static_cast<int64_t>(rect.x) + rect.width;
    const int64_t bottom = static_cast<int64_t>(rect.y) + rect.height;
    return rect.x <= point.x && point.x < right && rect.y <= point.y && point.y < bottom;
}

KaScale KaScaleOne(void)
{
    return KaScaleMake(1.0, 1.0);
}

KaScale KaScaleMake(double x, double y)
{
    KaScale scale;
    scale.x = x;
    scale.y = y;
    return scale;
}

bool KaScaleEqual(KaScale a, KaScale b)
{
    return nearlyEqual(a.x, b.x, kScaleTolerance) && nearlyEqual(a.y, b.y, kScaleTolerance);
}

KaScreenSize KaScreenSizeZero(void)
{
    return KaScreenSizeMake(0.0, 0.0);
}

KaScreenSize KaScreenSizeMake(double width, double height)
{
    KaScreenSize size;
    size.width = width;
    size.height = height;
    return size;
}

bool KaScreenSizeEqual(KaScreenSize a, KaScreenSize b)
{
    return nearlyEqual(a.width, b.width, kScreenSizeTolerance) &&
           nearlyEqual(a.height, b.height, kScreenSizeTolerance);
}

} // extern "C"
