// Plan geometry helpers with the shared result codes.

#include "PlaneGeometry.h"

#include "StartValues.h"
#include "platform/base/CString.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr double PLANE_PI = 3.141592653589793;
constexpr double UNIT_NORMAL_TOL = 1e-6;

double Length(double dx, double dy) { return std::sqrt(dx * dx + dy * dy); }

// True when (x, y) lies on the segment: within tol of an end, or inside the
// segment's closed range on its dominant axis (x when |dx| >= |dy|).
bool OnSegment(double x1, double y1, double x2, double y2, double x, double y, double tol)
{
    if (ArePointsCoincident(x, y, x1, y1, tol) || ArePointsCoincident(x, y, x2, y2, tol)) return true;
    if (std::fabs(x2 - x1) >= std::fabs(y2 - y1)) return x >= std::min(x1, x2) && x <= std::max(x1, x2);
    return y >= std::min(y1, y2) && y <= std::max(y1, y2);
}

// True when the bounding boxes of the two segments are more than tol apart on an axis.
bool BoxesApart(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                double tol)
{
    return std::min(x3, x4) > std::max(x1, x2) + tol || std::min(x1, x2) > std::max(x3, x4) + tol ||
           std::min(y3, y4) > std::max(y1, y2) + tol || std::min(y1, y2) > std::max(y3, y4) + tol;
}

// Position class of v against the range a..b on one axis (axis-parallel segments).
int AxisPositionClass(double v, double a, double b, double tol)
{
    if (std::min(a, b) + tol < v && v < std::max(a, b) - tol) return SEG_POS_INSIDE;
    if (std::fabs(v - a) <= tol || std::fabs(v - b) <= tol) return SEG_POS_END;
    return SEG_POS_OUTSIDE;
}

// Sides of the test line X = x in the point-in-polygon walk.
enum class Side { Lesser, Greater };

} // namespace

// ---- Points and lines -------------------------------------------------------

int ArePointsCoincident(double x1, double y1, double x2, double y2, double tol)
{
    const double dx = std::fabs(x1 - x2);
    if (dx > tol) return GEO_DONE;
    const double dy = std::fabs(y1 - y2);
    if (dy > tol) return GEO_DONE;
    if (dx + dy <= tol || std::sqrt(dx * dx + dy * dy) <= tol) return GEO_COINCIDENT;
    return GEO_DONE;
}

int IntersectLines(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                   double* x, double* y)
{
    const double l = (y4 - y3) * (x2 - x1);
    const double m = (x4 - x3) * (y2 - y1);
    if (std::fabs(l - m) < GEO_LENGTH_TOL) return GEO_DEGENERATE;
    *y = ((x3 - x1) * (y4 - y3) * (y2 - y1) + l * y1 - m * y3) / (l - m);
    *x = ((y1 - y3) * (x4 - x3) * (x2 - x1) - m * x1 + l * x3) / (l - m);
    return GEO_DONE;
}

int IntersectSegments(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                      int linesOnly, double tol, double axisTol, double* x, double* y, int* miss)
{
    *x = x3;
    *y = y3;
    *miss = 1;
    if (ArePointsCoincident(x1, y1, x2, y2, tol)) return GEO_DEGENERATE;
    if (ArePointsCoincident(x3, y3, x4, y4, tol)) return GEO_DEGENERATE;
    if (!linesOnly && BoxesApart(x1, y1, x2, y2, x3, y3, x4, y4, tol)) return GEO_DONE;

    const bool vertical1 = std::fabs(x2 - x1) <= axisTol;
    const bool vertical2 = std::fabs(x4 - x3) <= axisTol;
    const bool flat1 = std::fabs(y2 - y1) <= axisTol;
    const bool flat2 = std::fabs(y4 - y3) <= axisTol;
    if ((vertical1 && vertical2) || (flat1 && flat2)) return GEO_DONE;   // parallel along an axis
    if (vertical1 && flat2) {
        *x = x1;
        *y = y3;
    } else if (flat1 && vertical2) {
        *x = x3;
        *y = y1;
    } else if (IntersectLines(x1, y1, x2, y2, x3, y3, x4, y4, x, y) != GEO_DONE) {
        return GEO_PARALLEL_SUBSTEP;
    }
    *miss = 0;
    if (linesOnly) return GEO_DONE;
    const bool onBoth = OnSegment(x1, y1, x2, y2, *x, *y, tol) && OnSegment(x3, y3, x4, y4, *x, *y, tol);
    *miss = onBoth ? 0 : 1;
    return GEO_DONE;
}

int DistPointToLine(double x1, double y1, double x2, double y2, double px, double py, double* dist,
                    double* footX, double* footY)
{
    *dist = 0.0;
    *footX = px;
    *footY = py;
    const double len = Length(x2 - x1, y2 - y1);
    if (len <= GEO_LENGTH_TOL) return GEO_DEGENERATE;
    const double ux = (x2 - x1) / len;
    const double uy = (y2 - y1) / len;
    *dist = std::fabs((py - y1) * ux - (px - x1) * uy);
    const double t = (py - y1) * uy + (px - x1) * ux;
    *footX = x1 + t * ux;
    *footY = y1 + t * uy;
    return GEO_DONE;
}

int DistPointToSegment(double x1, double y1, double x2, double y2, double px, double py, double tol,
                       double* dist, double* footX, double* footY, int* posClass)
{
    *dist = 0.0;
    *footX = px;
    *footY = py;
    *posClass = SEG_POS_OUTSIDE;
    if (ArePointsCoincident(x1, y1, x2, y2, tol)) return GEO_DEGENERATE;

    if (std::fabs(x2 - x1) <= GEO_LENGTH_TOL) {
        *dist = std::fabs(px - x1);
        *footX = x1;
        *footY = py;
        *posClass = AxisPositionClass(py, y1, y2, tol);
    } else if (std::fabs(y2 - y1) <= GEO_LENGTH_TOL) {
        *dist = std::fabs(py - y1);
        *footX = px;
        *footY = y1;
        *posClass = AxisPositionClass(px, x1, x2, tol);
    } else {
        if (DistPointToLine(x1, y1, x2, y2, px, py, dist, footX, footY) != GEO_DONE) return GEO_PARALLEL_SUBSTEP;
        if (ArePointsCoincident(*footX, *footY, x1, y1, tol) || ArePointsCoincident(*footX, *footY, x2, y2, tol)) {
            *posClass = SEG_POS_END;
        } else {
            const bool byX = std::fabs(x2 - x1) >= std::fabs(y2 - y1);
            const double v = byX ? *footX : *footY;
            const double a = byX ? x1 : y1;
            const double b = byX ? x2 : y2;
            *posClass = (v >= std::min(a, b) && v <= std::max(a, b)) ? SEG_POS_INSIDE : SEG_POS_OUTSIDE;
        }
    }
    if (*dist <= tol) {
        *dist = 0.0;
        *footX = px;
        *footY = py;
        return GEO_COINCIDENT;
    }
    return GEO_DONE;
}

// The cross product (x2 - x1)(py - y1) - (y2 - y1)(px - x1) over the line's length
// is s; axis-parallel lines give s from the coordinate directly.
int ClassifyPointSide(double x1, double y1, double x2, double y2, double px, double py, double band, int* side)
{
    *side = SIDE_ON;
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    double s;
    if (std::fabs(dx) <= GEO_LENGTH_TOL && std::fabs(dy) <= GEO_LENGTH_TOL) {
        return GEO_DEGENERATE;
    } else if (std::fabs(dx) <= GEO_LENGTH_TOL) {
        s = dy > 0.0 ? x1 - px : px - x1;
    } else if (std::fabs(dy) <= GEO_LENGTH_TOL) {
        s = dx > 0.0 ? py - y1 : y1 - py;
    } else {
        const double len = Length(dx, dy);
        if (len < GEO_SIDE_MIN_LENGTH) return GEO_DEGENERATE;
        s = (dx * (py - y1) - dy * (px - x1)) / len;
    }
    if (s > band) *side = SIDE_LEFT;
    else if (s < -band) *side = SIDE_RIGHT;
    return GEO_DONE;
}

int CalcTurnAngle(double x1, double y1, double x2, double y2, double x3, double y3, double tol,
                  double* signedAngle, double* fullAngle)
{
    *signedAngle = 0.0;
    *fullAngle = 0.0;
    const double a2 = (x3 - x2) * (x3 - x2) + (y3 - y2) * (y3 - y2);
    const double b2 = (x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1);
    if (tol * tol >= a2 || tol * tol >= b2) return GEO_DEGENERATE;
    const double q = std::sqrt(a2 * b2);
    if (2.0 * q <= GEO_LENGTH_TOL) return GEO_DEGENERATE;

    const double c2 = (x3 - x1) * (x3 - x1) + (y3 - y1) * (y3 - y1);
    const double cosA = std::clamp((b2 + a2 - c2) / (2.0 * q), -1.0, 1.0);
    double angle;
    if (std::fabs(std::fabs(cosA) - 1.0) > GEO_LENGTH_TOL)
        angle = (PLANE_PI / 2.0 - std::atan(cosA / std::sqrt(1.0 - cosA * cosA))) * g_RadToDeg;
    else
        angle = cosA > 0.0 ? 0.0 : 180.0;

    // The side of the turn from the legs' differences: products of survey
    // coordinates would lose the sign of a leg due north or east far from the origin.
    const double v = (y2 - y1) * (x3 - x1) - (x2 - x1) * (y3 - y1);
    if (v / std::sqrt(b2) < 0.0) {
        *signedAngle = -angle;
        *fullAngle = 360.0 - angle;
    } else {
        *signedAngle = angle;
        *fullAngle = angle;
    }
    return GEO_DONE;
}

int OffsetSegment(double x1, double y1, double x2, double y2, double distance, double tol, double* nx1,
                  double* ny1, double* nx2, double* ny2)
{
    *nx1 = x1;
    *ny1 = y1;
    *nx2 = x2;
    *ny2 = y2;
    if (ArePointsCoincident(x1, y1, x2, y2, tol)) return GEO_DEGENERATE;
    if (std::fabs(x1 - x2) <= tol) {
        *nx1 = *nx2 = (y1 >= y2) ? x1 - distance : x1 + distance;
    } else if (std::fabs(y1 - y2) <= tol) {
        *ny1 = *ny2 = (x1 >= x2) ? y1 + distance : y1 - distance;
    } else {
        const double len = Length(x2 - x1, y2 - y1);
        const double sx = (y2 - y1) / len * distance;
        const double sy = -(x2 - x1) / len * distance;
        *nx1 = x1 + sx;
        *ny1 = y1 + sy;
        *nx2 = x2 + sx;
        *ny2 = y2 + sy;
    }
    return GEO_DONE;
}

int OffsetCorner(double ax, double ay, double bx, double by, double cx, double cy, double distance, double tol,
                 double* x, double* y)
{
    double s1x, s1y, e1x, e1y, s2x, s2y, e2x, e2y;
    OffsetSegment(ax, ay, bx, by, distance, tol, &s1x, &s1y, &e1x, &e1y);
    OffsetSegment(bx, by, cx, cy, distance, tol, &s2x, &s2y, &e2x, &e2y);
    *x = e1x;
    *y = e1y;
    return IntersectLines(s1x, s1y, e1x, e1y, s2x, s2y, e2x, e2y, x, y);
}

void OffsetPolyline(const double* xs, const double* ys, int n, double distance, double tol, double* outX,
                    double* outY)
{
    if (n < 1) return;
    if (n == 1) {
        outX[0] = xs[0];
        outY[0] = ys[0];
        return;
    }
    double ex, ey;
    OffsetSegment(xs[0], ys[0], xs[1], ys[1], distance, tol, &outX[0], &outY[0], &ex, &ey);
    for (int k = 1; k + 1 < n; ++k)
        OffsetCorner(xs[k - 1], ys[k - 1], xs[k], ys[k], xs[k + 1], ys[k + 1], distance, tol, &outX[k], &outY[k]);
    double sx, sy;
    OffsetSegment(xs[n - 2], ys[n - 2], xs[n - 1], ys[n - 1], distance, tol, &sx, &sy, &outX[n - 1], &outY[n - 1]);
}

// ---- Areas and circles --------------------------------------------------------

int CalcTriangleArea2D(double x1, double y1, double x2, double y2, double px, double py, double tol,
                       double* area)
{
    *area = 0.0;
    const double base = Length(x2 - x1, y2 - y1);
    if (base <= tol) return GEO_DEGENERATE;
    double dist, footX, footY;
    int posClass;
    if (DistPointToSegment(x1, y1, x2, y2, px, py, tol, &dist, &footX, &footY, &posClass) == GEO_COINCIDENT)
        return GEO_DEGENERATE;
    *area = dist * base / 2.0;
    return GEO_DONE;
}

// Collinearity is tested on the slopes of P1P2 and P2P3; a vertical leg has no
// slope, so two vertical legs count as collinear and one never does. A zero
// determinant left by rounding also counts as collinear.
int CalcCircleFrom3Points(double x1, double y1, double x2, double y2, double x3, double y3, double tol,
                          double* centreX, double* centreY, double* radius)
{
    *centreX = 0.0;
    *centreY = 0.0;
    *radius = 0.0;
    if (Length(x2 - x1, y2 - y1) <= tol || Length(x3 - x2, y3 - y2) <= tol || Length(x3 - x1, y3 - y1) <= tol)
        return CIRCLE_COINCIDENT;

    const bool vertical12 = x2 == x1;
    const bool vertical23 = x3 == x2;
    if (vertical12 || vertical23) {
        if (vertical12 && vertical23) return CIRCLE_COLLINEAR;
    } else if (std::fabs((y2 - y1) / (x2 - x1) - (y3 - y2) / (x3 - x2)) <= GEO_LENGTH_TOL) {
        return CIRCLE_COLLINEAR;
    }

    // The circle is worked out about the first point and moved back there: the
    // squares of survey coordinates (a northing of 10,000,000 m) would leave
    // nothing of a small circle's radius but rounding.
    const double ox = x1, oy = y1;
    x1 = 0.0;
    y1 = 0.0;
    x2 -= ox;
    y2 -= oy;
    x3 -= ox;
    y3 -= oy;
    const double v = x1 * x1 - x2 * x2 + y1 * y1 - y2 * y2;
    const double w = x2 * x2 - x3 * x3 + y2 * y2 - y3 * y3;
    const double A = (y2 - y3) * (x1 - x2) - (x2 - x3) * (y1 - y2);
    if (A == 0.0) return CIRCLE_COLLINEAR;
    const double E = ((x2 - x3) * v - w * (x1 - x2)) / A;
    const double D = (w * (y1 - y2) - (y2 - y3) * v) / A;
    const double F = -(D * x1 + E * y1 + x1 * x1 + y1 * y1);
    const double C = D * D + E * E - 4.0 * F;
    if (C < 0.0) return CIRCLE_NO_REAL;
    *centreX = ox - D / 2.0;
    *centreY = oy - E / 2.0;
    *radius = std::sqrt(C) / 2.0;
    return CIRCLE_DONE;
}

int SumTrapezoidArea(const double* a, const double* b, int count, double* accumulator, int* flag)
{
    // The b values are taken from the first one, so that far from the origin the
    // terms stay the size of the ring's own area. A ring closed on its first
    // point gets nothing back; a polyline left open the strip the shift took.
    const double b0 = count > 0 ? b[0] : 0.0;
    double sum = 0.0;
    for (int j = 1; j < count; ++j) sum += (a[j] - a[j - 1]) * ((b[j - 1] - b0) + (b[j] - b0)) / 2.0;
    if (count > 1 && a[count - 1] != a[0]) sum += (a[count - 1] - a[0]) * b0;
    *accumulator += sum;
    if (*accumulator > 0.0) *flag = 0;
    *accumulator = std::fabs(*accumulator);
    return GEO_DONE;
}

// ---- Polygons -------------------------------------------------------------------

// Crossings of the ring with the line X = x, walked once round from the first
// vertex off that line:
//   1. The walk starts at a vertex with xs != x, remembering its side; a vertex on
//      the line starts it only when the next vertex leaves the line, with the side
//      opposite to that next vertex, so that leaving counts as a crossing.
//   2. A vertex strictly on the other side closes a crossing on the edge into it;
//      its y there is r. Within 1e-6 of the edge's line, or r == y, the crossing
//      is a boundary hit; else it is above (r > y) or below (r < y).
//   3. Inside when both counts are odd; else on the boundary after a hit (or, with
//      checkVerticalEdges, on an edge lying along X = x); else outside.
// A ring lying wholly on the line has no starting vertex: only step 3's edge test
// applies.
int TestPointInPolygon(const double* xs, const double* ys, int count, double x, double y,
                       int checkVerticalEdges)
{
    int start = -1;
    Side side = Side::Lesser;
    for (int s = 0; s < count && start < 0; ++s) {
        if (xs[s] > x) {
            start = s;
            side = Side::Greater;
        } else if (xs[s] < x) {
            start = s;
            side = Side::Lesser;
        } else if (s + 1 < count && xs[s + 1] != x) {
            start = s;
            side = xs[s + 1] < x ? Side::Greater : Side::Lesser;
        }
    }

    int above = 0;
    int below = 0;
    bool boundaryHit = false;
    if (start >= 0 && count >= 2) {
        int j = start;
        do {
            j = (j + 1 < count) ? j + 1 : 1;
            const bool greater = xs[j] > x;
            const bool lesser = xs[j] < x;
            if ((side == Side::Lesser && greater) || (side == Side::Greater && lesser)) {
                const double ex = xs[j] - xs[j - 1];
                const double ey = ys[j] - ys[j - 1];
                const double r = ys[j - 1] + (x - xs[j - 1]) / ex * ey;
                const double distToLine = std::fabs(ex * (y - ys[j - 1]) - ey * (x - xs[j - 1])) / Length(ex, ey);
                if (distToLine < GEO_LENGTH_TOL || r == y) boundaryHit = true;
                else if (r > y) ++above;
                else ++below;
                side = greater ? Side::Greater : Side::Lesser;
            }
        } while (j != start && !(start == 0 && j == count - 1));
    }

    if (above % 2 == 1 && below % 2 == 1) return POLY_INSIDE;
    if (boundaryHit) return POLY_BOUNDARY;
    if (checkVerticalEdges) {
        for (int j = 1; j < count; ++j) {
            if (std::fabs(xs[j - 1] - x) <= GEO_LENGTH_TOL && std::fabs(xs[j] - x) <= GEO_LENGTH_TOL &&
                y >= std::min(ys[j - 1], ys[j]) && y <= std::max(ys[j - 1], ys[j]))
                return POLY_BOUNDARY;
        }
    }
    return POLY_OUTSIDE;
}

int IntersectSegmentWithPolyline(const double* xs, const double* ys, int count, double x1, double y1,
                                 double x2, double y2, double* firstX, double* firstY, double* lastX,
                                 double* lastY)
{
    *firstX = *firstY = *lastX = *lastY = 0.0;
    const auto tooShort = [](double dx, double dy) {
        return std::fabs(dx) <= GEO_LENGTH_TOL && std::fabs(dy) <= GEO_LENGTH_TOL && Length(dx, dy) <= GEO_LENGTH_TOL;
    };
    const double sdx = x2 - x1;
    const double sdy = y2 - y1;
    int n = 0;
    for (int j = 0; j < count; ++j) {
        const double ex1 = xs[j], ey1 = ys[j], ex2 = xs[j + 1], ey2 = ys[j + 1];
        const double edx = ex2 - ex1;
        const double edy = ey2 - ey1;
        if (tooShort(sdx, sdy) || tooShort(edx, edy)) continue;
        if (BoxesApart(x1, y1, x2, y2, ex1, ey1, ex2, ey2, GEO_LENGTH_TOL)) continue;
        const bool segVertical = std::fabs(sdx) <= GEO_LENGTH_TOL;
        const bool segFlat = std::fabs(sdy) <= GEO_LENGTH_TOL;
        const bool edgeVertical = std::fabs(edx) <= GEO_LENGTH_TOL;
        const bool edgeFlat = std::fabs(edy) <= GEO_LENGTH_TOL;
        if ((segVertical && edgeVertical) || (segFlat && edgeFlat)) continue;

        double cx, cy;
        if (segVertical && edgeFlat) {
            cx = x1;
            cy = ey1;
        } else if (segFlat && edgeVertical) {
            cx = ex1;
            cy = y1;
        } else if (IntersectLines(x1, y1, x2, y2, ex1, ey1, ex2, ey2, &cx, &cy) != GEO_DONE) {
            continue;
        }
        if (!OnSegment(x1, y1, x2, y2, cx, cy, GEO_LENGTH_TOL) || !OnSegment(ex1, ey1, ex2, ey2, cx, cy, GEO_LENGTH_TOL))
            continue;
        if (n == 0) {
            *firstX = cx;
            *firstY = cy;
        } else {
            *lastX = cx;
            *lastY = cy;
        }
        ++n;
    }
    return n;
}

// ---- Planes -----------------------------------------------------------------------

int CalcTrianglePlane(const double x[3], const double y[3], const double z[3], double tol, double collinearTol,
                      double* a, double* b, double* c, double* d)
{
    const double ux = x[1] - x[0], uy = y[1] - y[0], uz = z[1] - z[0];
    const double vx = x[2] - x[0], vy = y[2] - y[0], vz = z[2] - z[0];
    const double lenU = std::sqrt(ux * ux + uy * uy + uz * uz);
    const double lenV = std::sqrt(vx * vx + vy * vy + vz * vz);
    if (lenU < tol || lenV < tol) return GEO_DEGENERATE;
    if (lenU * lenV - std::fabs(ux * vx + uy * vy + uz * vz) < collinearTol) return GEO_DEGENERATE;

    const double nx = y[0] * (z[1] - z[2]) + y[1] * (z[2] - z[0]) + y[2] * (z[0] - z[1]);
    const double ny = x[0] * (z[2] - z[1]) + x[1] * (z[0] - z[2]) + x[2] * (z[1] - z[0]);
    const double nz = x[0] * (y[1] - y[2]) + x[1] * (y[2] - y[0]) + x[2] * (y[0] - y[1]);
    const double e = x[0] * (y[2] * z[1] - y[1] * z[2]) + x[1] * (y[0] * z[2] - y[2] * z[0]) +
                     x[2] * (y[1] * z[0] - y[0] * z[1]);
    const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
    *a = nx / len;
    *b = ny / len;
    *c = nz / len;
    *d = e / len;
    return GEO_DONE;
}

int IntersectLineWithPlane(const double p1[3], const double p2[3], const double plane[4], double tol,
                           double parallelTol, double point[3])
{
    point[0] = point[1] = point[2] = 0.0;
    const double a = plane[0], b = plane[1], c = plane[2], d = plane[3];
    if (a * a + b * b + c * c - 1.0 > UNIT_NORMAL_TOL) return GEO_NOT_UNIT_NORMAL;
    const double dx = p2[0] - p1[0], dy = p2[1] - p1[1], dz = p2[2] - p1[2];
    const double len = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (len < tol) return GEO_DEGENERATE;
    const double ux = dx / len, uy = dy / len, uz = dz / len;
    const double k = a * ux + b * uy + c * uz;
    if (std::fabs(k) < parallelTol) return GEO_PARALLEL_PLANE;
    const double t = -(a * p1[0] + b * p1[1] + c * p1[2] + d) / k;
    point[0] = p1[0] + t * ux;
    point[1] = p1[1] + t * uy;
    point[2] = p1[2] + t * uz;
    return GEO_DONE;
}

// ---- Degrees ------------------------------------------------------------------------

// d.mmss is read from the value printed with four decimals, its whole degrees
// included, so a value printed as 36.0000 reads as 36 degrees even when it lies a
// rounding step below 36.
void ConvertDegDms(double value, int mode, double* result)
{
    *result = value;
    const double v = std::fabs(value);
    double out;
    if (mode == DMS_FROM_DEGREES) {
        double deg = std::floor(v);
        const double f = v - deg;
        double min = std::floor(f * 60.0);
        double sec = std::floor((f - min / 60.0) * 3600.0 + 0.5);
        if (sec >= 60.0) {
            sec -= 60.0;
            min += 1.0;
            if (min >= 60.0) {
                min -= 60.0;
                deg += 1.0;
            }
        }
        out = deg + min * 0.01 + sec * 0.0001;
    } else if (mode == DMS_TO_DEGREES) {
        char text[64];
        std::snprintf(text, sizeof(text), "%10.4f", v);
        const char* point = std::strchr(text, '.');
        if (!point) return;
        const double deg = std::floor(std::strtod(text, nullptr));   // not file data: the text printed above
        const int min = (point[1] - '0') * 10 + (point[2] - '0');
        const int sec = (point[3] - '0') * 10 + (point[4] - '0');
        out = deg + min / 60.0 + sec / 3600.0;
    } else {
        return;
    }
    *result = value < 0.0 ? -out : out;
}

bool IsDmsAngle(double dms)
{
    if (!std::isfinite(dms)) return false;
    // The digits as written: 12.5960 is the double 12.59599..., whose seconds
    // computed in binary would pass for 59.99.
    char text[400];
    std::snprintf(text, sizeof(text), "%.8f", std::fabs(dms));
    const char* point = std::strchr(text, '.');
    if (!point) return false;
    const int min = (point[1] - '0') * 10 + (point[2] - '0');
    const int sec = (point[3] - '0') * 10 + (point[4] - '0');
    return IsDmsPart(min) && IsDmsPart(sec);
}

double WholeSecondsDms(double dms)
{
    // Through degrees and back: whole seconds, carried.
    double degrees = 0.0, whole = 0.0;
    ConvertDegDms(dms, DMS_TO_DEGREES, &degrees);
    ConvertDegDms(degrees, DMS_FROM_DEGREES, &whole);
    return whole;
}

std::string DmsPartsText(double dms, char separator)
{
    const double whole = WholeSecondsDms(dms);
    std::string t = StringPrintf("%.4f", whole == 0.0 ? 0.0 : whole);
    const size_t point = t.find('.');
    if (point == std::string::npos) return t;
    t[point] = separator;
    t.insert(t.size() - 2, 1, separator);
    return t;
}

double DirectionDms(double degrees)
{
    double d = std::fmod(degrees, 360.0);
    if (d < 0.0) d += 360.0;
    double dms = 0.0;
    ConvertDegDms(d, DMS_FROM_DEGREES, &dms);
    return dms >= 360.0 ? 0.0 : dms;
}
