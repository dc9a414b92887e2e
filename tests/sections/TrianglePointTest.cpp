// Plan position of a point against a triangle of point records: inside, on an
// edge, on a vertex, outside, degenerate triangles, both orientations, and the
// plane height written only for points not outside. Pure arithmetic.

#include "sections/TrianglePoint.h"

#include "app/DataStore.h"

#include <gtest/gtest.h>

namespace {

stRndPoint Point(double X, double Y, double Z)
{
    stRndPoint p{};
    p.X = X;
    p.Y = Y;
    p.Z = Z;
    return p;
}

// Triangle (0, 0, 10), (4, 0, 14), (0, 4, 18): the plane z = 10 + x + 2 y.
TEST(PointInTriangleZ, ResultByPosition)
{
    const stRndPoint a = Point(0, 0, 10), b = Point(4, 0, 14), c = Point(0, 4, 18);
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
    const stRndPoint a = Point(0, 0, 1), b = Point(2, 2, 2), c = Point(4, 4, 3), d = Point(0, 0, 5);
    double z = -1.0;
    EXPECT_EQ(PointInTriangleZ(&a, &b, &c, 1.0, 1.0, &z), TRI_POINT_OUTSIDE);   // collinear, point on it
    EXPECT_EQ(PointInTriangleZ(&a, &d, &b, 1.0, 1.0, &z), TRI_POINT_OUTSIDE);   // two corners in one place
    EXPECT_EQ(z, -1.0);
}

} // namespace
