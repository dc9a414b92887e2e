#pragma once
// Exact plane predicates on double coordinates: a floating-point filter decides
// almost every case (inline), and exact expansion arithmetic the few it cannot.

#include <cmath>

double TinOrientExact(double ax, double ay, double bx, double by, double cx, double cy);
double TinInCircleExact(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy);

// Rounding-error bounds of the two filters (round-to-nearest doubles, no fused
// multiply-add contraction in the filters' products).
constexpr double TIN_HALF_ULP = 1.1102230246251565e-16;                            // 2^-53
constexpr double TIN_ORIENT_BOUND = (3.0 + 16.0 * TIN_HALF_ULP) * TIN_HALF_ULP;
constexpr double TIN_INCIRCLE_BOUND = (10.0 + 96.0 * TIN_HALF_ULP) * TIN_HALF_ULP;

// Twice the signed area of a, b, c: > 0 when they turn counter-clockwise in the
// (x, y) frame, < 0 clockwise, 0 exactly collinear. Only the sign is exact.
inline double TinOrient(double ax, double ay, double bx, double by, double cx, double cy)
{
    const double left = (ax - cx) * (by - cy);
    const double right = (ay - cy) * (bx - cx);
    const double det = left - right;
    const double bound = TIN_ORIENT_BOUND * (std::fabs(left) + std::fabs(right));
    if (det > bound || -det > bound) return det;
    if ((left > 0 && right <= 0) || (left < 0 && right >= 0) || left == 0) return det;   // exact already
    return TinOrientExact(ax, ay, bx, by, cx, cy);
}

// > 0 when d lies strictly inside the circle through a, b, c (counter-clockwise
// in the (x, y) frame), < 0 outside, 0 exactly on it. Only the sign is exact.
inline double TinInCircle(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy)
{
    const double adx = ax - dx, ady = ay - dy;
    const double bdx = bx - dx, bdy = by - dy;
    const double cdx = cx - dx, cdy = cy - dy;
    const double bdxcdy = bdx * cdy, cdxbdy = cdx * bdy;
    const double cdxady = cdx * ady, adxcdy = adx * cdy;
    const double adxbdy = adx * bdy, bdxady = bdx * ady;
    const double alift = adx * adx + ady * ady;
    const double blift = bdx * bdx + bdy * bdy;
    const double clift = cdx * cdx + cdy * cdy;
    const double det = alift * (bdxcdy - cdxbdy) + blift * (cdxady - adxcdy) + clift * (adxbdy - bdxady);
    const double permanent = (std::fabs(bdxcdy) + std::fabs(cdxbdy)) * alift +
                             (std::fabs(cdxady) + std::fabs(adxcdy)) * blift +
                             (std::fabs(adxbdy) + std::fabs(bdxady)) * clift;
    const double bound = TIN_INCIRCLE_BOUND * permanent;
    if (det > bound || -det > bound) return det;
    return TinInCircleExact(ax, ay, bx, by, cx, cy, dx, dy);
}
