#pragma once
// Height of the TIN under a plan point by a linear search over the lines, the
// plane height inside one triangle, and where a 3D segment meets a triangle.
// For many queries build a CTriMeshSearch (tin/TriMeshSearch.h) instead.

#include <cstdint>

struct stRndPoint;
struct stTriLine;

// Plan box of a line's right triangle, prepared by the caller for
// TinFindTriangleZ; one per line number, record 0 not used.
struct stTriLineBox {
    double xMax, yMax, xMin, yMin;
};
static_assert(sizeof(stTriLineBox) == 32);

constexpr double TRI_MIN_DOUBLE_AREA = 1e-12;   // smaller doubled areas are no triangle

// Doubled plan area of the triangle (X1, Y1), (X2, Y2), (X3, Y3) given in TIN order
// (start, end, right apex): positive when it turns the TIN's way, counter-clockwise
// on the map. The triangle holds heights only from TRI_MIN_DOUBLE_AREA up.
inline double TriangleDoubleArea(double X1, double Y1, double X2, double Y2, double X3, double Y3)
{
    return (X3 - X1) * (Y2 - Y1) - (X2 - X1) * (Y3 - Y1);
}

// Height at (x, y) of the triangle (X1, Y1, Z1), (X2, Y2, Z2), (X3, Y3, Z3) given in
// TIN order (start, end, right apex: counter-clockwise on the map). Points on an
// edge or a vertex are inside; the height is TrianglePlaneZ's (a corner's own at a
// corner, exact along a side between equal heights). -1 with z when inside, 0 (z
// untouched) when outside, when the triangle is given the other way round or when
// its doubled area is below TRI_MIN_DOUBLE_AREA.
int InterpolateTriangleZ(double X1, double Y1, double Z1, double X2, double Y2, double Z2, double X3, double Y3,
                         double Z3, double x, double y, double* z);

// The first line 1..lineCount whose right triangle (point indices read through
// their absolute values) holds (x, y), with z; 0 when none (z untouched). With
// boxes a line is tried only inside its box, without them only inside the plan
// range of its three points. A line whose right apex is no point number is skipped.
int TinFindTriangleZ(double x, double y, const stRndPoint* points, const stTriLine* lines, int32_t lineCount,
                     double* z, const stTriLineBox* boxes);

// TinFindTriangleZ on the document's TIN without boxes; the height goes into
// g_EditPoint.Z.
int TinInterpolateZ(double x, double y);

// Where the segment S1 -> S2 meets triangle T1 T2 T3 (X, Y, Z of the records). The
// record hit is cleared and receives X, Y, Z. planeOnly: any point of the segment's
// line in the triangle's plane. Otherwise the hit must lie within the segment's box
// and inside the triangle (the three part areas may exceed its area by at most
// SEGMENT_TRIANGLE_AREA_TOL); boxes apart, or S1 or S2 on a vertex (each coordinate
// within SEGMENT_TRIANGLE_VERTEX_TOL), give no hit. 1 with the hit, 0 without;
// a segment parallel to the plane never hits.
constexpr double SEGMENT_TRIANGLE_VERTEX_TOL = 0.001;
constexpr double SEGMENT_TRIANGLE_AREA_TOL = 0.001;
constexpr double SEGMENT_TRIANGLE_PARALLEL_TOL = 1e-6;
int IntersectSegmentTriangle(int planeOnly, const stRndPoint* T1, const stRndPoint* T2, const stRndPoint* T3,
                             const stRndPoint* S1, const stRndPoint* S2, stRndPoint* hit);
