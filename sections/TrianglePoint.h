#pragma once
// Plan position of a point against a triangle of random-point records, and the
// height of the triangle's plane there. The search grid of the TIN and the
// section drawing test millions of points with it, so the test itself is inline.
// Also the crossing of a plan segment with the edge between two records.

#include <cstdint>

struct stRndPoint;

// Results of PointInTriangleZ.
constexpr int TRI_POINT_OUTSIDE = 1;      // outside, or the triangle has no plan area
constexpr int TRI_POINT_INSIDE = 2;
constexpr int TRI_POINT_ON_EDGE = 3;
constexpr int TRI_POINT_ON_VERTEX = 4;    // on two edges; a tiny triangle may report 5
constexpr double TRI_POINT_SIDE_TOL = 1e-14;   // |cross product| at most this counts as on the edge

// The test on bare coordinates (x northing, y easting, as the records hold them).
// For each edge P -> Q the cross product (Qx - Px)(y - Py) - (Qy - Py)(x - Px) is
// negative, positive or, within TRI_POINT_SIDE_TOL, zero. The point is inside when
// no two edges disagree in sign (a zero agrees with both), so either orientation of
// the triangle works; each zero edge is an edge the point lies on. A triangle whose
// doubled area is exactly 0 is outside whatever the point.
inline int ClassifyPointInTriangle(double ax, double ay, double bx, double by, double cx, double cy, double x,
                                   double y)
{
    const double ab = (bx - ax) * (y - ay) - (by - ay) * (x - ax);
    const double bc = (cx - bx) * (y - by) - (cy - by) * (x - bx);
    const double ca = (ax - cx) * (y - cy) - (ay - cy) * (x - cx);
    const bool neg = ab < -TRI_POINT_SIDE_TOL || bc < -TRI_POINT_SIDE_TOL || ca < -TRI_POINT_SIDE_TOL;
    const bool pos = ab > TRI_POINT_SIDE_TOL || bc > TRI_POINT_SIDE_TOL || ca > TRI_POINT_SIDE_TOL;
    if (neg && pos) return TRI_POINT_OUTSIDE;
    if ((bx - ax) * (cy - ay) - (by - ay) * (cx - ax) == 0.0) return TRI_POINT_OUTSIDE;
    return TRI_POINT_INSIDE + (ab >= -TRI_POINT_SIDE_TOL && ab <= TRI_POINT_SIDE_TOL) +
           (bc >= -TRI_POINT_SIDE_TOL && bc <= TRI_POINT_SIDE_TOL) +
           (ca >= -TRI_POINT_SIDE_TOL && ca <= TRI_POINT_SIDE_TOL);
}

// Height at (x, y) of the triangle (ax, ay, az), (bx, by, bz), (cx, cy, cz) where
// ClassifyPointInTriangle puts (x, y) on one of its sides or corners: at a corner
// (on two sides) that corner's height, on a side whose ends have the same height
// that height; plane, the plane's height there, otherwise.
inline double HeightOnTriangleSides(double ax, double ay, double az, double bx, double by, double bz, double cx,
                                    double cy, double cz, double x, double y, double plane)
{
    // The side values as ClassifyPointInTriangle works them out.
    const auto on = [x, y](double px, double py, double qx, double qy) {
        const double s = (qx - px) * (y - py) - (qy - py) * (x - px);
        return s >= -TRI_POINT_SIDE_TOL && s <= TRI_POINT_SIDE_TOL;
    };
    const bool onAB = on(ax, ay, bx, by), onBC = on(bx, by, cx, cy), onCA = on(cx, cy, ax, ay);
    if (onBC && onCA) return cz;
    if (onAB && onBC) return bz;
    if (onCA && onAB) return az;
    if (onAB && az == bz) return az;
    if (onBC && bz == cz) return bz;
    if (onCA && cz == az) return cz;
    return plane;
}

// Height at (x, y) of the plane through (ax, ay, az), (bx, by, bz), (cx, cy, cz);
// the triangle must have plan area; where is what ClassifyPointInTriangle says of
// (x, y) against it. The plane is reckoned from the first corner, which makes it
// exact there only: at the other corners, and along a side whose ends have the
// same height, it would miss the surveyed height in the last place (200.25 as
// 200.24999999999997). So a point on a side or a corner takes its height from
// HeightOnTriangleSides: a corner's own, or that of a side between two equal
// heights, which the plane has all along that side's line. A point strictly
// inside, as nearly every point is, takes the plane's height after one branch:
// the search grid asks this for millions of points.
inline double TrianglePlaneZ(double ax, double ay, double az, double bx, double by, double bz, double cx,
                             double cy, double cz, double x, double y, int where)
{
    const double d = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
    const double gx = ((bz - az) * (cy - ay) - (cz - az) * (by - ay)) / d;
    const double gy = ((bx - ax) * (cz - az) - (cx - ax) * (bz - az)) / d;
    const double plane = az + gx * (x - ax) + gy * (y - ay);
    if (where < TRI_POINT_ON_EDGE) return plane;
    return HeightOnTriangleSides(ax, ay, az, bx, by, bz, cx, cy, cz, x, y, plane);
}

// The same for a point the caller has not classified.
inline double TrianglePlaneZ(double ax, double ay, double az, double bx, double by, double bz, double cx,
                             double cy, double cz, double x, double y)
{
    return TrianglePlaneZ(ax, ay, az, bx, by, bz, cx, cy, cz, x, y,
                          ClassifyPointInTriangle(ax, ay, bx, by, cx, cy, x, y));
}

// ClassifyPointInTriangle on the records' X and Y; unless the point is outside, z
// (when given) receives the height of the plane through the three records there.
int PointInTriangleZ(const stRndPoint* a, const stRndPoint* b, const stRndPoint* c, double x, double y,
                     double* z);

// Results of IntersectSegmentWithEdge.
constexpr int EDGE_CROSSED = 0;
constexpr int EDGE_NOT_CROSSED = 1;

// Crossing of the segment (a, b) -> (c, d) with the edge a -> b between two
// records. The segment's coordinates come in the order (Y, X) against the
// records' X and Y, and so does the crossing (*first = Y, *second = X). Both
// segment ends are measured against the edge's line: none when they lie strictly
// on the same side, or when the segment runs along the line (their measures
// within 1e-14 of each other). The crossing must lie on the edge, both ends
// included. EDGE_CROSSED with the point, else EDGE_NOT_CROSSED and the outputs
// untouched.
int IntersectSegmentWithEdge(const stRndPoint* edge1, const stRndPoint* edge2, double a, double b, double c,
                             double d, double* first, double* second);
