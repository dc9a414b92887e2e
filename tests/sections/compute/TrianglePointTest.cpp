// Plan position of a point against a triangle of point records: inside, on an
// edge, on a vertex, outside, degenerate triangles, both orientations, and the
// plane height written only for points not outside; and a segment's crossing
// with the edge between two records. Pure arithmetic.

#include "sections/TrianglePoint.h"

#include "app/DataStore.h"

#include <gtest/gtest.h>

namespace {

// Triangle (0, 0, 10), (4, 0, 14), (0, 4, 18): the plane z = 10 + x + 2 y.
TEST(PointInTriangleZ, ResultByPosition)
{
    const stRndPoint a{0, 0, 10}, b{4, 0, 14}, c{0, 4, 18};
    struct Case {
        const char* name;
        double x, y;
        int result;
    };
    const Case cases[] = {
        {"inside", 1.0, 1.0, TRI_POINT_INSIDE},
        {"on edge a-b", 2.0, 0.0, TRI_POINT_ON_EDGE},
        {"on the slanted edge b-c", 2.0, 2.0, TRI_POINT_ON_EDGE},
        {"on vertex a", 0.0, 0.0, TRI_POINT_ON_VERTEX},
        {"on vertex c", 0.0, 4.0, TRI_POINT_ON_VERTEX},
        {"just outside a-b", 2.0, -1e-9, TRI_POINT_OUTSIDE},
        {"beyond the slanted edge", 2.5, 2.0, TRI_POINT_OUTSIDE},
        {"on the line of a-b beyond b", 5.0, 0.0, TRI_POINT_OUTSIDE},
    };
    for (const Case& c0 : cases) {
        SCOPED_TRACE(c0.name);
        for (const bool reversed : {false, true}) {
            SCOPED_TRACE(reversed ? "clockwise" : "counter-clockwise");
            double z = -1.0;
            const int r = reversed ? PointInTriangleZ(&a, &c, &b, c0.x, c0.y, &z)
                                   : PointInTriangleZ(&a, &b, &c, c0.x, c0.y, &z);
            EXPECT_EQ(r, c0.result);
            EXPECT_DOUBLE_EQ(z, r == TRI_POINT_OUTSIDE ? -1.0 : 10.0 + c0.x + 2.0 * c0.y);
        }
    }
    EXPECT_EQ(PointInTriangleZ(&a, &b, &c, 1.0, 1.0, nullptr), TRI_POINT_INSIDE);
}

TEST(PointInTriangleZ, NoPlanAreaIsOutside)
{
    const stRndPoint a{0, 0, 1}, b{2, 2, 2}, c{4, 4, 3}, d{0, 0, 5};
    double z = -1.0;
    EXPECT_EQ(PointInTriangleZ(&a, &b, &c, 1.0, 1.0, &z), TRI_POINT_OUTSIDE);   // collinear, point on it
    EXPECT_EQ(PointInTriangleZ(&a, &d, &b, 1.0, 1.0, &z), TRI_POINT_OUTSIDE);   // two corners in one place
    EXPECT_EQ(z, -1.0);
}

// Edge from (X 0, Y 0) to (X 4, Y 2): the line Y = X / 2. Segments are given
// and crossings returned as (Y, X).
TEST(IntersectSegmentWithEdge, CrossingByPosition)
{
    const stRndPoint e1{0, 0, 0}, e2{4, 2, 0};
    struct Case {
        const char* name;
        double a, b, c, d;   // start (Y, X), end (Y, X)
        int result;
        double y, x;
    };
    const Case cases[] = {
        {"across the middle", 2, 0, 0, 4, EDGE_CROSSED, 1, 2},
        {"through the second edge end", 4, 4, 0, 4, EDGE_CROSSED, 2, 4},
        {"through the first edge end", 1, -2, -1, 2, EDGE_CROSSED, 0, 0},
        {"ending on the edge", 3, 2, 1, 2, EDGE_CROSSED, 1, 2},
        {"past the second edge end", 5, 5, 0, 5, EDGE_NOT_CROSSED, 0, 0},
        {"before the first edge end", 1, -1, -2, -1, EDGE_NOT_CROSSED, 0, 0},
        {"strictly on one side", 3, 1, 4, 3, EDGE_NOT_CROSSED, 0, 0},
        {"along the edge's line", 0, 0, 2, 4, EDGE_NOT_CROSSED, 0, 0},
        {"crossing only when read as (X, Y)", 2, 1, 2, 3, EDGE_NOT_CROSSED, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        for (const bool reversed : {false, true}) {
            SCOPED_TRACE(reversed ? "segment reversed" : "segment as given");
            double y = -7.0, x = -7.0;
            const int r = reversed ? IntersectSegmentWithEdge(&e1, &e2, k.c, k.d, k.a, k.b, &y, &x)
                                   : IntersectSegmentWithEdge(&e1, &e2, k.a, k.b, k.c, k.d, &y, &x);
            EXPECT_EQ(r, k.result);
            EXPECT_DOUBLE_EQ(y, k.result == EDGE_CROSSED ? k.y : -7.0);
            EXPECT_DOUBLE_EQ(x, k.result == EDGE_CROSSED ? k.x : -7.0);
        }
    }
}

} // namespace
