// The exact halves of the orientation and in-circle predicates: the determinant
// as a floating-point expansion (a sum of non-overlapping doubles, smallest
// first) whose largest component carries the sign.

#include "tin/TinPredicates.h"

#include <cmath>

namespace {

// Settles the signs that the header's inline filters leave open. The two entry points at the end
// first try a cheaper floating-point answer and turn to expansions only when rounding could have
// changed the sign. On the exact path coordinate differences become two-term expansions, which are
// multiplied and summed into one determinant, and its largest non-zero component is returned. The
// error terms are exact only if the compiler keeps the written order of operations, in
// round-to-nearest and without overflow or underflow.
constexpr double SPLITTER = 134217729.0;                                    // 2^27 + 1

// Largest expansion lengths of the exact in-circle determinant.
constexpr int PRODUCT_TERMS = 16;        // a product of two two-term differences, summed with another
// Scaling 16 terms by one double gives up to 32, and 16 such rows give 512.
constexpr int LIFTED_TERMS = 2 * PRODUCT_TERMS * PRODUCT_TERMS;
constexpr int TOTAL_TERMS = 3 * LIFTED_TERMS;

// x + y == a + b exactly, x the rounded sum.
inline void TwoSum(double a, double b, double& x, double& y)
{
    // With a = 2^53 and b = 1, x rounds to 2^53, bv is 0 and y becomes 1, the part that was lost.
    // Neither argument has to be the larger.
    x = a + b;
    const double bv = x - a;
    const double av = x - bv;
    y = (a - av) + (b - bv);
}

inline void TwoDiff(double a, double b, double& x, double& y)
{
    x = a - b;
    const double bv = a - x;
    const double av = x + bv;
    y = (a - av) + (bv - b);
}

// |a| >= |b| or a == 0.
inline void FastTwoSum(double a, double b, double& x, double& y)
{
    x = a + b;
    y = b - (x - a);
}

// Cuts a into two halves short enough that products of halves are exact, which the branch without
// fma relies on. The multiplication by SPLITTER overflows for magnitudes near the top of the
// double range.
inline void Split(double a, double& hi, double& lo)
{
    const double c = SPLITTER * a;
    const double big = c - a;
    hi = c - big;
    lo = a - hi;
}

// x + y == a * b exactly.
inline void TwoProduct(double a, double b, double& x, double& y)
{
    x = a * b;
#if defined(__FMA__)
    y = std::fma(a, b, -x);
#else
    double ahi, alo, bhi, blo;
    Split(a, ahi, alo);
    Split(b, bhi, blo);
    const double e1 = x - ahi * bhi;
    const double e2 = e1 - alo * bhi;
    const double e3 = e2 - ahi * blo;
    y = alo * blo - e3;
#endif
}

// h = e + f; h may not alias e or f. Zero components are dropped.
int ExpansionSum(int elen, const double* e, int flen, const double* f, double* h)
{
    int ei = 0, fi = 0, n = 0;
    auto nextSmallest = [&]() {
        // Merges by magnitude, since the running sum q must take in the components from smallest
        // to largest.
        if (fi >= flen || (ei < elen && std::fabs(e[ei]) < std::fabs(f[fi]))) return e[ei++];
        return f[fi++];
    };
    if (elen + flen == 0) {
        h[0] = 0.0;
        return 1;
    }
    double q = nextSmallest();
    while (ei < elen || fi < flen) {
        double sum, err;
        TwoSum(q, nextSmallest(), sum, err);
        q = sum;
        if (err != 0.0) h[n++] = err;
    }
    // A zero result still gets one component, so callers can always read h[0].
    if (q != 0.0 || n == 0) h[n++] = q;
    return n;
}

// h = b e; h may not alias e.
int ScaleExpansion(int elen, const double* e, double b, double* h)
{
    double q, err;
    int n = 0;
    // Reads e[0] unconditionally, so elen must be at least 1. Each further component adds at most
    // two terms, hence room for 2 elen in h.
    TwoProduct(e[0], b, q, err);
    if (err != 0.0) h[n++] = err;
    for (int i = 1; i < elen; ++i) {
        double hiP, loP, sum;
        TwoProduct(e[i], b, hiP, loP);
        TwoSum(q, loP, sum, err);
        if (err != 0.0) h[n++] = err;
        FastTwoSum(hiP, sum, q, err);
        if (err != 0.0) h[n++] = err;
    }
    if (q != 0.0 || n == 0) h[n++] = q;
    return n;
}

// h = e f, at most 2 elen flen components.
int MultiplyExpansions(int elen, const double* e, int flen, const double* f, double* h)
{
    double part[2 * LIFTED_TERMS];
    // Two buffers take turns as source and target, because ExpansionSum may not write over its
    // input.
    double acc[2][2 * LIFTED_TERMS];
    int accLen = 0, which = 0;
    for (int j = 0; j < flen; ++j) {
        const int partLen = ScaleExpansion(elen, e, f[j], part);
        accLen = ExpansionSum(accLen, acc[which], partLen, part, acc[1 - which]);
        which = 1 - which;
    }
    for (int i = 0; i < accLen; ++i) h[i] = acc[which][i];
    return accLen;
}

int Negate(int n, double* e)
{
    for (int i = 0; i < n; ++i) e[i] = -e[i];
    return n;
}

// Components do not overlap, so the last non-zero one outweighs all the smaller ones together:
// {-1, 2^53} is positive. The value returned is only an approximation of the determinant.
double SignOf(int n, const double* e)
{
    for (int i = n - 1; i >= 0; --i)
        if (e[i] != 0.0) return e[i];
    return 0.0;
}

// u1 v1 - u2 v2 of two-term differences, exactly.
int CrossOfDifferences(const double* u1, const double* v1, const double* u2, const double* v2, double* h)
{
    double p[8], q[8];
    const int pn = MultiplyExpansions(2, u1, 2, v1, p);
    const int qn = Negate(MultiplyExpansions(2, u2, 2, v2, q), q);
    return ExpansionSum(pn, p, qn, q, h);
}

double OrientExact(double ax, double ay, double bx, double by, double cx, double cy)
{
    double acx[2], acy[2], bcx[2], bcy[2], det[PRODUCT_TERMS];
    // The rounded difference goes to index 1 and its error to index 0, keeping the smallest-first
    // order.
    TwoDiff(ax, cx, acx[1], acx[0]);
    TwoDiff(ay, cy, acy[1], acy[0]);
    TwoDiff(bx, cx, bcx[1], bcx[0]);
    TwoDiff(by, cy, bcy[1], bcy[0]);
    return SignOf(CrossOfDifferences(acx, bcy, acy, bcx, det), det);
}

double InCircleExact(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy)
{
    double adx[2], ady[2], bdx[2], bdy[2], cdx[2], cdy[2];
    TwoDiff(ax, dx, adx[1], adx[0]);
    TwoDiff(ay, dy, ady[1], ady[0]);
    TwoDiff(bx, dx, bdx[1], bdx[0]);
    TwoDiff(by, dy, bdy[1], bdy[0]);
    TwoDiff(cx, dx, cdx[1], cdx[0]);
    TwoDiff(cy, dy, cdy[1], cdy[0]);
    // lift(u) cross(v, w) for the three rotations of a, b, c.
    auto term = [](const double* ux, const double* uy, const double* vx, const double* vy, const double* wx,
                   const double* wy, double* h) {
        double xx[8], yy[8], lift[PRODUCT_TERMS], cross[PRODUCT_TERMS];
        const int xn = MultiplyExpansions(2, ux, 2, ux, xx);
        const int yn = MultiplyExpansions(2, uy, 2, uy, yy);
        const int ln = ExpansionSum(xn, xx, yn, yy, lift);
        const int cn = CrossOfDifferences(vx, wy, vy, wx, cross);
        return MultiplyExpansions(ln, lift, cn, cross, h);
    };
    // 4096 doubles in all, kept off the stack and separate for each thread. Every call overwrites
    // them.
    static thread_local double ta[LIFTED_TERMS], tb[LIFTED_TERMS], tc[LIFTED_TERMS], ab[2 * LIFTED_TERMS],
        all[TOTAL_TERMS];
    // The cyclic order of a, b, c gives all three terms a plus sign; swapping two points in one of
    // them would flip that term.
    const int an = term(adx, ady, bdx, bdy, cdx, cdy, ta);
    const int bn = term(bdx, bdy, cdx, cdy, adx, ady, tb);
    const int cn = term(cdx, cdy, adx, ady, bdx, bdy, tc);
    const int abn = ExpansionSum(an, ta, bn, tb, ab);
    return SignOf(ExpansionSum(abn, ab, cn, tc, all), all);
}

} // namespace

double TinOrientCloser(double ax, double ay, double bx, double by, double cx, double cy)
{
    const double left = (ax - cx) * (by - cy);
    const double right = (ay - cy) * (bx - cx);
    // With opposite signs nothing cancels: left = 3 and right = -2 give 5. Two non-zero products
    // of the same sign can cancel down to rounding error, so they go on to the exact path.
    if ((left > 0 && right <= 0) || (left < 0 && right >= 0) || left == 0) return left - right;   // exact already
    return OrientExact(ax, ay, bx, by, cx, cy);
}

double TinInCircleCloser(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy)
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
    // The determinant with every product taken as its absolute value. It scales the error bound,
    // so heavy cancellation in det cannot hide the size of the rounding error.
    const double permanent = (std::fabs(bdxcdy) + std::fabs(cdxbdy)) * alift +
                             (std::fabs(cdxady) + std::fabs(adxcdy)) * blift +
                             (std::fabs(adxbdy) + std::fabs(bdxady)) * clift;
    const double bound = TIN_INCIRCLE_BOUND * permanent;
    // The comparisons are strict, so a det of 0 is never accepted here and points on the circle
    // are decided exactly.
    if (det > bound || -det > bound) return det;
    return InCircleExact(ax, ay, bx, by, cx, cy, dx, dy);
}
