// Gamut.cpp - triangle areas and the overlap of two gamuts (convex clipping).
#include "report/Gamut.h"

#include <cmath>
#include <vector>

namespace karvo2 {

const Gamut kSrgb = {{0.640, 0.330}, {0.300, 0.600}, {0.150, 0.060}};
const Gamut kDisplayP3 = {{0.680, 0.320}, {0.265, 0.690}, {0.150, 0.060}};

namespace {

using Polygon = std::vector<ColorPoint>;

double signedArea(const Polygon& p)
{
    double twice = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const ColorPoint& a = p[i];
        const ColorPoint& b = p[(i + 1) % p.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return twice / 2;
}

// Which side of the edge a -> b the point lies on: positive to the left.
double side(const ColorPoint& a, const ColorPoint& b, const ColorPoint& p)
{
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

ColorPoint crossing(const ColorPoint& p, const ColorPoint& q, double sp, double sq)
{
    const double t = sp / (sp - sq);
    return {p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)};
}

// Sutherland-Hodgman: what of `subject` lies inside the convex, counter-clockwise `clip`.
Polygon clipTo(Polygon subject, const Polygon& clip)
{
    for (size_t e = 0; e < clip.size() && !subject.empty(); ++e) {
        const ColorPoint& a = clip[e];
        const ColorPoint& b = clip[(e + 1) % clip.size()];
        Polygon kept;
        for (size_t i = 0; i < subject.size(); ++i) {
            const ColorPoint& p = subject[i];
            const ColorPoint& q = subject[(i + 1) % subject.size()];
            const double sp = side(a, b, p), sq = side(a, b, q);
            if (sp >= 0)
                kept.push_back(p);
            if ((sp >= 0) != (sq >= 0))
                kept.push_back(crossing(p, q, sp, sq));
        }
        subject = std::move(kept);
    }
    return subject;
}

Polygon counterClockwise(const Gamut& g)
{
    Polygon p = {g.red, g.green, g.blue};
    if (signedArea(p) < 0)
        std::swap(p[1], p[2]);
    return p;
}

} // namespace

double gamutArea(const Gamut& g)
{
    return std::fabs(signedArea({g.red, g.green, g.blue}));
}

double gamutCoverage(const Gamut& g, const Gamut& reference)
{
    const double referenceArea = gamutArea(reference);
    // Also false for NaN corners: no share can be told.
    if (!(gamutArea(g) > 0) || !(referenceArea > 0))
        return 0;
    const double shared =
        std::fabs(signedArea(clipTo(counterClockwise(g), counterClockwise(reference))));
    return std::fmin(shared / referenceArea, 1.0);
}

} // namespace karvo2
