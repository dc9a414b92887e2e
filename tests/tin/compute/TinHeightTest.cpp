// Height of the TIN by the linear search over the lines, the plane height in one
// triangle, and the meeting of a 3D segment with a triangle. Pure arithmetic on
// hand-made TINs; TinInterpolateZ on the document's arrays.

#include "tin/TinHeight.h"

#include "app/DataStore.h"
#include "app/EditPoint.h"
#include "tests/tin/TestTin.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Feeds tables of points, triangles and segments with known answers to the height and intersection
// routines and compares results within EPS. Output variables start at a value no hit would give,
// so a miss must be seen to leave them untouched. The first tests pass their own vectors to the
// routines. The TinInterpolateZ test instead fills the global document arrays, so it has to size
// them, copy the TIN in, set the counts and release everything afterwards.
constexpr double EPS = 1e-9;

// 2 x 2 square, z = 10 + X + Y.
TestTin PlanarSquare()
{
    return SquareTin(2.0, [](double x, double y) { return 10.0 + x + y; });
}

TEST(InterpolateTriangleZ, InsideOnBoundaryAndRejected)
{
    // TIN order (start, end, right apex) is counter-clockwise on the map: X up, Y right.
    struct Case {
        const char* name;
        double t[9];
        double x, y;
        int result;
        double z;
    };
    // A result of -1 means the point was taken, 0 that it was rejected. The last row has legs of
    // 1e-6 and 9e-7, a doubled area of 9e-13, so it is refused although the point is one of its
    // corners.
    const Case cases[] = {
        {"inside", {0, 0, 1, 0, 4, 1, 4, 0, 1}, 1.0, 1.0, -1, 1.0},
        {"on an edge", {0, 0, 0, 0, 4, 4, 4, 0, 0}, 0.0, 2.0, -1, 2.0},
        {"on a vertex", {0, 0, 5, 0, 4, 1, 4, 0, 1}, 0.0, 0.0, -1, 5.0},
        {"outside", {0, 0, 1, 0, 4, 1, 4, 0, 1}, 3.0, 3.0, 0, -7.0},
        {"clockwise order", {0, 0, 1, 4, 0, 1, 0, 4, 1}, 1.0, 1.0, 0, -7.0},
        {"doubled area below 1e-12", {0, 0, 1, 0, 1e-6, 1, 9e-7, 0, 1}, 0.0, 0.0, 0, -7.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double z = -7.0;
        EXPECT_EQ(InterpolateTriangleZ(c.t[0], c.t[1], c.t[2], c.t[3], c.t[4], c.t[5], c.t[6], c.t[7], c.t[8], c.x,
                                       c.y, &z),
                  c.result);
        EXPECT_NEAR(z, c.z, EPS);
    }
}

TEST(TinFindTriangleZ, PlanarSquare)
{
    const TestTin tin = PlanarSquare();
    const HeightCase cases[] = {
        {"inside", 1.5, 0.5, true, 12.0},
        {"on the diagonal", 1.0, 1.0, true, 12.0},
        {"on a corner", 2.0, 2.0, true, 14.0},
        {"outside", 3.0, 3.0, false, -1.0},
    };
    for (const HeightCase& c : cases) {
        SCOPED_TRACE(c.name);
        double z = -1.0;
        const int line = TinFindTriangleZ(c.x, c.y, tin.points.data(), tin.lines.data(), tin.LineCount(), &z, nullptr);
        EXPECT_EQ(line != 0, c.found);
        EXPECT_NEAR(z, c.z, EPS);
        if (line) {   // the first line in array order whose triangle holds the point
            // Lines count from 1 because 0 is the answer for "not found". On the diagonal more
            // than one triangle holds the point, so the earlier lines must be shown to reject it.
            for (int i = 1; i < line; ++i) {
                const stTriLine& l = tin.lines[i];
                if (l.right == TRI_NO_SIDE) continue;
                const stRndPoint &s = tin.points[l.start], &e = tin.points[l.end], &r = tin.points[l.right];
                double unused;
                EXPECT_EQ(InterpolateTriangleZ(s.X, s.Y, s.Z, e.X, e.Y, e.Z, r.X, r.Y, r.Z, c.x, c.y, &unused), 0);
            }
        }
    }
    double z = -1.0;
    // No lines, or a null line array with a count of 5, must both give 0 without writing z.
    EXPECT_EQ(TinFindTriangleZ(1.0, 1.0, tin.points.data(), tin.lines.data(), 0, &z, nullptr), 0);
    EXPECT_EQ(TinFindTriangleZ(1.0, 1.0, tin.points.data(), nullptr, 5, &z, nullptr), 0);
    EXPECT_EQ(z, -1.0);
}

TEST(TinFindTriangleZ, BoxesDecideWhichLinesAreTried)
{
    TestTin tin = PlanarSquare();
    tin.lines[1].start = -tin.lines[1].start;   // a hole mark: still read through its absolute value
    // These bounds span the whole square, upper limits first, so at first no line is ruled out by
    // its box.
    std::vector<stTriLineBox> boxes(tin.lines.size(), stTriLineBox{2, 2, 0, 0});
    double z = 0.0;
    const int line = TinFindTriangleZ(1.5, 0.5, tin.points.data(), tin.lines.data(), tin.LineCount(), &z, boxes.data());
    ASSERT_NE(line, 0);
    EXPECT_NEAR(z, 12.0, EPS);
    boxes[line] = stTriLineBox{-1, -1, -2, -2};   // that line's box no longer holds the point
    const int next = TinFindTriangleZ(1.5, 0.5, tin.points.data(), tin.lines.data(), tin.LineCount(), &z, boxes.data());
    // The same height must now come from a later line, which shows that a failed box skips one
    // line and does not end the search.
    EXPECT_GT(next, line);
    EXPECT_NEAR(z, 12.0, EPS);
}

TEST(TinInterpolateZ, WritesTheEditPoint)
{
    TestTin tin = PlanarSquare();
    InitDocumentData();
    // The arrays must be sized before the copies below, which move whole vectors including the
    // unused slot 0.
    ASSERT_EQ(ResizeRndArray(tin.PointCount() + 2), 0);
    ASSERT_EQ(ResizeTriLineArray(tin.LineCount() + 2), 0);
    std::memcpy(g_RndPoints, tin.points.data(), tin.points.size() * sizeof(stRndPoint));
    std::memcpy(g_TriLines, tin.lines.data(), tin.lines.size() * sizeof(stTriLine));
    g_RndCount = tin.PointCount();
    g_TriLineCount = tin.LineCount();
    g_EditPoint.Z = -1.0;
    EXPECT_NE(TinInterpolateZ(0.5, 1.5), 0);
    EXPECT_NEAR(g_EditPoint.Z, 12.0, EPS);
    // A miss keeps the 12.0 written by the hit at (0.5, 1.5), where 10 + 0.5 + 1.5 = 12.
    EXPECT_EQ(TinInterpolateZ(-1.0, 1.0), 0);
    EXPECT_NEAR(g_EditPoint.Z, 12.0, EPS);
    FreeDocumentArrays();
    g_RndCount = g_TriLineCount = 0;
}

TEST(IntersectSegmentTriangle, HitsAndMisses)
{
    // The plane z = 1 over the triangle (0,0), (4,0), (0,4).
    const stRndPoint t1{0, 0, 1}, t2{4, 0, 1}, t3{0, 4, 1};
    struct Case {
        const char* name;
        int planeOnly;
        stRndPoint s1, s2;   // X, Y, Z
        int result;
        double x, y, z;
    };
    // The slanted segment climbs from z 0 to 2, so it meets z = 1 halfway, at (1, 1). The start
    // near a vertex is about 0.00087 from (0, 0, 1); the segment does cross the plane inside the
    // triangle, yet the expected answer is no hit. A segment lying in the plane has no single
    // meeting point and fails even with planeOnly set.
    const Case cases[] = {
        {"vertical through the triangle", 0, {1, 1, 0}, {1, 1, 5}, 1, 1, 1, 1},
        {"slanted through the triangle", 0, {0.5, 0.5, 0}, {1.5, 1.5, 2}, 1, 1, 1, 1},
        {"line misses the triangle", 0, {3, 3, 0}, {3, 3, 5}, 0, 0, 0, 0},
        {"plane only: outside the triangle", 1, {3, 3, 0}, {3, 3, 5}, 1, 3, 3, 1},
        {"segment ends above the plane", 0, {1, 1, 2}, {1, 1, 5}, 0, 0, 0, 0},
        {"plane only: the line beyond the segment", 1, {1, 1, 2}, {1, 1, 5}, 1, 1, 1, 1},
        {"starts within 0.001 of a vertex", 0, {0.0005, 0.0005, 1.0005}, {1, 1, -3}, 0, 0, 0, 0},
        {"in the plane of the triangle", 1, {1, 1, 1}, {2, 1, 1}, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stRndPoint hit{-9, -9, -9};
        std::strcpy(hit.name, "OLD");
        const int r = IntersectSegmentTriangle(c.planeOnly, &t1, &t2, &t3, &c.s1, &c.s2, &hit);
        EXPECT_EQ(r, c.result);
        if (r) {
            EXPECT_NEAR(hit.X, c.x, EPS);
            EXPECT_NEAR(hit.Y, c.y, EPS);
            EXPECT_NEAR(hit.Z, c.z, EPS);
            EXPECT_EQ(hit.name[0], '\0');   // nothing of the old record stays
        } else {
            EXPECT_EQ(hit.X, -9.0);
        }
    }
}

} // namespace
