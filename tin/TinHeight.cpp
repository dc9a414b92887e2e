/*
 * Finds the ground height at a plan position by testing it against the triangle on the right of
 * each TIN line, and intersects a segment with a single triangle in space. The height path runs
 * from the line search into the one-triangle test, which both decides containment and computes Z;
 * the segment test stands apart and uses the vector helpers. Outputs are written only on success,
 * so a return of 0 leaves the caller's old value in place.
 */
#include "tin/TinHeight.h"

#include "app/DataStore.h"
#include "app/EditPoint.h"
#include "sections/TrianglePoint.h"

#include <algorithm>
#include <cmath>

namespace {

struct Vec3 {
    double x, y, z;
};

Vec3 Sub(const stRndPoint& a, const stRndPoint& b) { return {a.X - b.X, a.Y - b.Y, a.Z - b.Z}; }
Vec3 Cross(const Vec3& a, const Vec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Norm(const Vec3& a) { return std::sqrt(Dot(a, a)); }

// Area of the 3D triangle a b c.
double Area3D(const Vec3& a, const Vec3& b, const Vec3& c)
{
    return Norm(Cross({b.x - a.x, b.y - a.y, b.z - a.z}, {c.x - a.x, c.y - a.y, c.z - a.z})) / 2.0;
}

bool Near(const stRndPoint& a, const stRndPoint& b)
{
    return std::fabs(a.X - b.X) < SEGMENT_TRIANGLE_VERTEX_TOL && std::fabs(a.Y - b.Y) < SEGMENT_TRIANGLE_VERTEX_TOL &&
           std::fabs(a.Z - b.Z) < SEGMENT_TRIANGLE_VERTEX_TOL;
}

// Strict comparisons: ranges that merely touch are not apart, so a segment ending in the plane of
// a level triangle is still tested.
bool RangesApart(double a1, double a2, double t1, double t2, double t3)
{
    return std::max(a1, a2) < std::min({t1, t2, t3}) || std::min(a1, a2) > std::max({t1, t2, t3});
}

bool Within(double v, double a, double b) { return v >= std::min(a, b) && v <= std::max(a, b); }

} // namespace

// ---- Height in one triangle ------------------------------------------------

int InterpolateTriangleZ(double X1, double Y1, double Z1, double X2, double Y2, double Z2, double X3, double Y3,
                         double Z3, double x, double y, double* z)
{
    // Each test is twice the signed area of the position with one side. Corners must run
    // counter-clockwise on the map (X north, Y east): (0,0), (0,1), (1,0) with position
    // (0.25,0.25) gives 0.25, 0.5 and 0.25. The reverse order fails for inside positions; a
    // position on a side gives 0 and passes.
    if ((Y1 - y) * (X2 - x) - (Y2 - y) * (X1 - x) < 0.0) return 0;
    if ((X3 - x) * (Y2 - y) - (Y3 - y) * (X2 - x) < 0.0) return 0;
    if ((Y3 - y) * (X1 - x) - (X3 - x) * (Y1 - y) < 0.0) return 0;
    const double d = TriangleDoubleArea(X1, Y1, X2, Y2, X3, Y3);
    // On a flat triangle all three side tests can be 0, so they alone would let it through to the
    // plane computation.
    if (d < TRI_MIN_DOUBLE_AREA) return 0;
    // The plane through the three points, exact at each of them and along a side
    // between two of the same height.
    *z = TrianglePlaneZ(X1, Y1, Z1, X2, Y2, Z2, X3, Y3, Z3, x, y);
    return -1;
}

// ---- Linear search over the lines ------------------------------------------

int TinFindTriangleZ(double x, double y, const stRndPoint* points, const stTriLine* lines, int32_t lineCount,
                     double* z, const stTriLineBox* boxes)
{
    if (!lines || !points || lineCount <= 0) return 0;
    // Lines count from 1, and boxes, when given, uses the same index. The first match wins: on a
    // side shared by two triangles the lower line number is returned.
    for (int32_t i = 1; i <= lineCount; ++i) {
        const stTriLine& l = lines[i];
        if (l.right == TRI_NO_SIDE || l.right == 0) continue;
        if (boxes) {
            const stTriLineBox& b = boxes[i];
            if (x < b.xMin || x > b.xMax || y < b.yMin || y > b.yMax) continue;
        }
        const stRndPoint& s = points[TriPoint(l.start)];
        const stRndPoint& e = points[TriPoint(l.end)];
        const stRndPoint& r = points[TriPoint(l.right)];
        if (!boxes && (x < std::min({s.X, e.X, r.X}) || x > std::max({s.X, e.X, r.X}) ||
                       y < std::min({s.Y, e.Y, r.Y}) || y > std::max({s.Y, e.Y, r.Y})))
            continue;
        if (InterpolateTriangleZ(s.X, s.Y, s.Z, e.X, e.Y, e.Z, r.X, r.Y, r.Z, x, y, z)) return i;
    }
    return 0;
}

int TinInterpolateZ(double x, double y)
{
    // Writes straight into the edit point; when no triangle is found its earlier Z stays, so the
    // result must be checked.
    return TinFindTriangleZ(x, y, g_RndPoints, g_TriLines, g_TriLineCount, &g_EditPoint.Z, nullptr);
}

// ---- Segment against a triangle --------------------------------------------

int IntersectSegmentTriangle(int planeOnly, const stRndPoint* T1, const stRndPoint* T2, const stRndPoint* T3,
                             const stRndPoint* S1, const stRndPoint* S2, stRndPoint* hit)
{
    if (!planeOnly) {
        if (RangesApart(S1->X, S2->X, T1->X, T2->X, T3->X) || RangesApart(S1->Y, S2->Y, T1->Y, T2->Y, T3->Y) ||
            RangesApart(S1->Z, S2->Z, T1->Z, T2->Z, T3->Z))
            return 0;
        // A segment that starts or ends at a corner of the triangle does not count as a hit.
        for (const stRndPoint* s : {S1, S2})
            if (Near(*s, *T1) || Near(*s, *T2) || Near(*s, *T3)) return 0;
    }
    const Vec3 n = Cross(Sub(*T2, *T1), Sub(*T3, *T1));
    const Vec3 dir = Sub(*S2, *S1);
    const double den = Dot(n, dir);
    // The normal is not normalised, so den grows with triangle area and segment length. A triangle
    // without area has a zero normal and also leaves here, before the division.
    if (std::fabs(den) < SEGMENT_TRIANGLE_PARALLEL_TOL) return 0;
    // Position along the segment, 0 at S1 and 1 at S2: Z from 0 to 10 against a level triangle at
    // Z 4 gives 0.4. With planeOnly set it may lie outside 0..1.
    const double t = Dot(n, Sub(*T1, *S1)) / den;
    const Vec3 p{S1->X + t * dir.x, S1->Y + t * dir.y, S1->Z + t * dir.z};
    if (!planeOnly) {
        if (!Within(p.x, S1->X, S2->X) || !Within(p.y, S1->Y, S2->Y) || !Within(p.z, S1->Z, S2->Z)) return 0;
        const Vec3 a{T1->X, T1->Y, T1->Z}, b{T2->X, T2->Y, T2->Z}, c{T3->X, T3->Y, T3->Z};
        // Inside the triangle the three part areas add up to the whole; outside they exceed it.
        // The tolerance absorbs rounding.
        const double parts = Area3D(p, a, b) + Area3D(p, b, c) + Area3D(p, c, a);
        if (parts - Area3D(a, b, c) > SEGMENT_TRIANGLE_AREA_TOL) return 0;
    }
    ClearRndPoint(hit);
    hit->X = p.x;
    hit->Y = p.y;
    hit->Z = p.z;
    return 1;
}
