#pragma once
// Exact plane predicates on double coordinates: a floating-point filter decides
// almost every case (inline), and exact expansion arithmetic the few it cannot.

#include <cmath>

// TinOrient and TinInCircle where their first bound cannot decide: the orientation
// when its two products alone give the sign, else exactly; the in-circle test's
// closer bound, then exactly (out of line, so that the callers' loops keep their
// registers).
double TinOrientCloser(double ax, double ay, double bx, double by, double cx, double cy);
double TinInCircleCloser(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy);

// Rounding-error bounds of the two filters (round-to-nearest doubles, no fused
// multiply-add contraction in the filters' products).
constexpr double TIN_HALF_ULP = 1.1102230246251565e-16;                            // 2^-53
constexpr double TIN_ORIENT_BOUND = (3.0 + 16.0 * TIN_HALF_ULP) * TIN_HALF_ULP;
constexpr double TIN_INCIRCLE_BOUND = (10.0 + 96.0 * TIN_HALF_ULP) * TIN_HALF_ULP;
// The bound of TinInCircle's own sum, over alift blift + clift (alift + blift):
// that is at least the sum of the absolute monomials, and each monomial passes at
// most eleven roundings, the differences counted; the roundings of the bound
// itself fit in the rest.
constexpr double TIN_INCIRCLE_QUICK_BOUND = 16.0 * TIN_HALF_ULP;

// TinOrient with the differences acx = ax - cx, acy = ay - cy, bcx = bx - cx and
// bcy = by - cy already taken (by those very subtractions).
inline double TinOrientOfDifferences(double acx, double acy, double bcx, double bcy, double ax, double ay, double bx,
                                     double by, double cx, double cy)
{
    const double left = acx * bcy;
    const double right = acy * bcx;
    const double det = left - right;
    const double bound = TIN_ORIENT_BOUND * (std::fabs(left) + std::fabs(right));
    if (det > bound || -det > bound) return det;
    return TinOrientCloser(ax, ay, bx, by, cx, cy);
}

// Twice the signed area of a, b, c: > 0 when they turn counter-clockwise in the
// (x, y) frame, < 0 clockwise, 0 exactly collinear. Only the sign is exact.
inline double TinOrient(double ax, double ay, double bx, double by, double cx, double cy)
{
    return TinOrientOfDifferences(ax - cx, ay - cy, bx - cx, by - cy, ax, ay, bx, by, cx, cy);
}

// > 0 when d lies strictly inside the circle through a, b, c (counter-clockwise
// in the (x, y) frame), < 0 outside, 0 exactly on it. Only the sign is exact.
// The determinant is summed by the differences of c, so that the terms of a and
// b (ready first in a loop whose c is loaded last) need nothing of c.
inline double TinInCircle(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy)
{
    const double adx = ax - dx, ady = ay - dy;
    const double bdx = bx - dx, bdy = by - dy;
    const double alift = adx * adx + ady * ady;
    const double blift = bdx * bdx + bdy * bdy;
    const double kx = blift * ady - alift * bdy;
    const double ky = alift * bdx - blift * adx;
    const double k = adx * bdy - bdx * ady;
    const double abBound = TIN_INCIRCLE_QUICK_BOUND * (alift * blift);
    const double cBound = TIN_INCIRCLE_QUICK_BOUND * (alift + blift);
    const double cdx = cx - dx, cdy = cy - dy;
    const double clift = cdx * cdx + cdy * cdy;
    const double det = (cdx * kx + cdy * ky) + clift * k;
    // |x y'| + |x' y| is at most half the sum of the two lifts.
    if (std::fabs(det) > abBound + clift * cBound) return det;
    return TinInCircleCloser(ax, ay, bx, by, cx, cy, dx, dy);
}
