/*
 * Applies the header's inline triangle arithmetic to point records, and finds segment-edge
 * crossings from signed side measures; neither function keeps state.
 */
#include "sections/TrianglePoint.h"

#include "app/DataStore.h"

#include <cmath>

int PointInTriangleZ(const stRndPoint* a, const stRndPoint* b, const stRndPoint* c, double x, double y,
                     double* z)
{
    const int result = ClassifyPointInTriangle(a->X, a->Y, b->X, b->Y, c->X, c->Y, x, y);
    // Outside also covers a triangle without plan area, whose zero doubled area would be the
    // plane's divisor.
    if (result != TRI_POINT_OUTSIDE && z)
        *z = TrianglePlaneZ(a->X, a->Y, a->Z, b->X, b->Y, b->Z, c->X, c->Y, c->Z, x, y, result);
    return result;
}

int IntersectSegmentWithEdge(const stRndPoint* edge1, const stRndPoint* edge2, double a, double b, double c,
                             double d, double* first, double* second)
{
    const double ex = edge2->X - edge1->X, ey = edge2->Y - edge1->Y;
    // Signed measures of the segment ends against the edge's line (segment X is b, d).
    const double s0 = ex * (a - edge1->Y) - ey * (b - edge1->X);
    const double s1 = ex * (c - edge1->Y) - ey * (d - edge1->X);
    if (s0 * s1 > 0.0 || std::fabs(s0 - s1) < TRI_POINT_SIDE_TOL) return EDGE_NOT_CROSSED;
    // The measures differ in sign or one is zero, so t stays within 0 to 1: 3 and -1 give 0.75.
    const double t = s0 / (s0 - s1);
    const double y = a + t * (c - a), x = b + t * (d - b);
    // Projection scaled by the edge's length: 0 at edge1, the squared length at edge2, so no root
    // is needed.
    const double along = (x - edge1->X) * ex + (y - edge1->Y) * ey;
    if (along < 0.0 || along > ex * ex + ey * ey) return EDGE_NOT_CROSSED;
    *first = y;
    *second = x;
    return EDGE_CROSSED;
}
