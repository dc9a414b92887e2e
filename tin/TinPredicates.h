#pragma once
// Exact plane predicates on double coordinates: a floating-point filter decides
// almost every case (inline), and exact expansion arithmetic the few it cannot.

#include <cmath>

double TinOrientExact(double ax, double ay, double bx, double by, double cx, double cy);
double TinInCircleExact(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy);
// TinInCircle where its first bound cannot decide: the closer bound, then the
// exact determinant (out of line, so that the callers' loops keep their registers).
double TinInCircleCloser(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy);

// Rounding-error bounds of the two filters (round-to-nearest doubles, no fused
// multiply-add contraction in the filters' products).
constexpr double TIN_HALF_ULP = 1.1102230246251565e-16;                            // 2^-53
constexpr double TIN_ORIENT_BOUND = (3.0 + 16.0 * TIN_HALF_ULP) * TIN_HALF_ULP;
constexpr double TIN_INCIRCLE_BOUND = (10.0 + 96.0 * TIN_HALF_ULP) * TIN_HALF_ULP;
// The in-circle bound over a larger sum computed otherwise: with room for the
// rounding of that sum's own few operations.
constexpr double TIN_INCIRCLE_QUICK_BOUND = (1.0 + 1e-9) * TIN_INCIRCLE_BOUND;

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
    if ((left > 0 && right <= 0) || (left < 0 && right >= 0) || left == 0) return det;   // exact already
    return TinOrientExact(ax, ay, bx, by, cx, cy);
}

// Twice the signed area of a, b, c: > 0 when they turn counter-clockwise in the
// (x, y) frame, < 0 clockwise, 0 exactly collinear. Only the sign is exact.
inline double TinOrient(double ax, double ay, double bx, double by, double cx, double cy)
{
    return TinOrientOfDifferences(ax - cx, ay - cy, bx - cx, by - cy, ax, ay, bx, by, cx, cy);
}

// The products, lifts and determinant of the in-circle filter, about d.
struct stTinInCircleTerms {
    double bdxcdy, cdxbdy, cdxady, adxcdy, adxbdy, bdxady;
    double alift, blift, clift, det;
};

inline stTinInCircleTerms TinInCircleTerms(double ax, double ay, double bx, double by, double cx, double cy, double dx,
                                           double dy)
{
    const double adx = ax - dx, ady = ay - dy;
    const double bdx = bx - dx, bdy = by - dy;
    const double cdx = cx - dx, cdy = cy - dy;
    stTinInCircleTerms t;
    t.bdxcdy = bdx * cdy, t.cdxbdy = cdx * bdy;
    t.cdxady = cdx * ady, t.adxcdy = adx * cdy;
    t.adxbdy = adx * bdy, t.bdxady = bdx * ady;
    t.alift = adx * adx + ady * ady;
    t.blift = bdx * bdx + bdy * bdy;
    t.clift = cdx * cdx + cdy * cdy;
    t.det = t.alift * (t.bdxcdy - t.cdxbdy) + t.blift * (t.cdxady - t.adxcdy) + t.clift * (t.adxbdy - t.bdxady);
    return t;
}

// > 0 when d lies strictly inside the circle through a, b, c (counter-clockwise
// in the (x, y) frame), < 0 outside, 0 exactly on it. Only the sign is exact.
inline double TinInCircle(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy)
{
    const stTinInCircleTerms t = TinInCircleTerms(ax, ay, bx, by, cx, cy, dx, dy);
    // First a bound a few operations from the lifts (|x y'| + |x' y| is at most
    // half the sum of the two lifts); only where it cannot decide the closer one.
    const double quick = TIN_INCIRCLE_QUICK_BOUND * (t.alift * t.blift + t.clift * (t.alift + t.blift));
    if (std::fabs(t.det) > quick) return t.det;
    return TinInCircleCloser(ax, ay, bx, by, cx, cy, dx, dy);
}
