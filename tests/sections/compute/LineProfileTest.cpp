// Profiles along a line: the sub-segments of a TIN (one triangle, an edge on the
// line, heights against the TIN's own height search, the line grid giving the
// same pieces), the walk across a gap in the TIN and along a piece stored either
// way, and the random-point profile with its ordering options.

#include "sections/LineProfile.h"
#include "sections/QdnSection.h"
#include "tests/support/DocumentArrays.h"
#include "tests/sections/SectionTestTin.h"
#include "tin/TinHeight.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace {

double Plane(double x, double y) { return 100.0 + 0.05 * x - 0.02 * y; }

int32_t Collect(const TestTin& t, double x1, double y1, double x2, double y2, std::vector<stProfileSegment>* s,
                const CTinLineGrid* grid = nullptr)
{
    return CollectTinProfileSegments(x1, y1, x2, y2, t.points.data(), t.PointCount(), t.lines.data(), t.LineCount(),
                                     s, grid);
}

// The triangle (0, 0), (0, 10), (10, 5) on z = 10 + X.
TestTin OneTriangle()
{
    TestTin one;
    one.AddPoint(0, 0, 10), one.AddPoint(0, 10, 10), one.AddPoint(10, 5, 20);
    one.AddTriangle(1, 2, 3);
    one.MakeLines();
    return one;
}

TEST(LineProfile, OneTriangleAndAnEdgeOnTheLine)
{
    LoadTestTin(OneTriangle());
    CalcTinProfile(2, -5, 2, 15, PROFILE_SEGMENT_MODE, 0);
    const stQdnSection& r = g_QdnSection;
    ASSERT_EQ(r.right.count, 2);
    EXPECT_EQ(r.left.count, -2);
    // Entry 1 runs from the farther end to the nearer one after the swap of sides;
    // across the triangle at X = 2 from Y = 1 to Y = 9, height 12.
    EXPECT_NEAR(std::min(r.left.distance[1], r.right.distance[1]), 6.0, 1e-9);
    EXPECT_NEAR(std::max(r.left.distance[1], r.right.distance[1]), 14.0, 1e-9);
    EXPECT_NEAR(r.right.height[1], 12.0, 1e-9);
    EXPECT_NEAR(r.left.height[1], 12.0, 1e-9);

    TestTin square = SquareTin(10.0, Plane);
    std::vector<stProfileSegment> s;
    ASSERT_EQ(Collect(square, -1, -1, 11, 11, &s), 1) << "the diagonal is met once";
    EXPECT_NEAR(std::hypot(s[1].entryX - s[1].exitX, s[1].entryY - s[1].exitY), std::hypot(10.0, 10.0), 1e-9);
}

TEST(LineProfile, HeightsFollowTheTinAndTheGridChangesNothing)
{
    const TestTin t = JitteredGrid(30, 30, 10.0, 2.0, 5, [](double x, double y) {
        return 50.0 + 3.0 * std::sin(x / 40.0) * std::cos(y / 25.0);
    });
    CTinLineGrid grid;
    ASSERT_TRUE(grid.Build(t.points.data(), t.PointCount(), t.lines.data(), t.LineCount()));
    const double lines[][4] = {{5, 3, 290, 287}, {150, -20, 150, 320}, {-10, 100, 310, 120}, {40, 40, 41, 44}};
    for (const auto& l : lines) {
        SCOPED_TRACE(l[0] + l[1] + l[2] + l[3]);
        std::vector<stProfileSegment> plain, gridded;
        const int32_t n = Collect(t, l[0], l[1], l[2], l[3], &plain);
        ASSERT_GT(n, 0);
        ASSERT_EQ(Collect(t, l[0], l[1], l[2], l[3], &gridded, &grid), n);
        EXPECT_EQ(std::memcmp(&plain[1], &gridded[1], sizeof(stProfileSegment) * static_cast<size_t>(n)), 0);
        double covered = 0.0;
        for (int32_t i = 1; i <= n; ++i) {
            const stProfileSegment& s = plain[static_cast<size_t>(i)];
            for (const auto& [x, y, z] : {std::array{s.entryX, s.entryY, s.entryZ}, std::array{s.exitX, s.exitY, s.exitZ}}) {
                double found = 0.0;
                ASSERT_NE(TinFindTriangleZ(x, y, t.points.data(), t.lines.data(), t.LineCount(), &found, nullptr), 0);
                EXPECT_NEAR(z, found, 1e-7);
            }
            covered += std::hypot(s.exitX - s.entryX, s.exitY - s.entryY);
        }
        // The pieces tile the part of the line inside the TIN (the square 0..300).
        double t0 = 0.0, t1 = 1.0;
        for (int axis = 0; axis < 2; ++axis) {
            const double p = l[axis], d = l[axis + 2] - l[axis];
            if (d == 0.0) continue;
            const double a = (0.0 - p) / d, b = (300.0 - p) / d;
            t0 = std::max(t0, std::min(a, b));
            t1 = std::min(t1, std::max(a, b));
        }
        EXPECT_NEAR(covered, (t1 - t0) * std::hypot(l[2] - l[0], l[3] - l[1]), 1e-6);
    }
}

TEST(LineProfile, WalkModeBridgesAGapInTheTin)
{
    // Three 10 m cells along Y; the middle one has no triangles.
    TestTin t;
    for (int j = 0; j <= 3; ++j) {
        t.AddPoint(0, 10.0 * j, Plane(0, 10.0 * j));
        t.AddPoint(10, 10.0 * j, Plane(10, 10.0 * j));
    }
    auto at = [](int i, int j) { return 1 + 2 * j + i; };
    for (const int j : {0, 2}) {
        t.AddTriangle(at(0, j), at(0, j + 1), at(1, j + 1));
        t.AddTriangle(at(0, j), at(1, j + 1), at(1, j));
    }
    t.MakeLines();
    LoadTestTin(t);
    // Either way along the line; the record's centre height at the start (a
    // section's centre) is the start written already, none has it written first,
    // whichever way the first piece is stored. Without a height at the start the
    // walk starts from the piece nearest it in plan, heights weighed or not.
    struct Case {
        const char* name;
        double y1, y2;
        bool startHeight;
        int weight;
        std::vector<double> ys;
    };
    const Case cases[] = {
        {"towards +Y, the start's height", 1, 29, true, 1, {4, 10, 20, 24, 29}},
        {"towards +Y, no height", 1, 29, false, 0, {1, 4, 10, 20, 24, 29}},
        {"towards +Y, no height, heights weighed", 1, 29, false, 1, {1, 4, 10, 20, 24, 29}},
        {"towards -Y, the start's height", 29, 1, true, 1, {24, 20, 10, 4, 1}},
        {"towards -Y, no height", 29, 1, false, 0, {29, 24, 20, 10, 4, 1}},
        {"towards -Y, no height, heights weighed", 29, 1, false, 1, {29, 24, 20, 10, 4, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_QdnSection.groundHeight = c.startHeight ? Plane(4, c.y1) : QDN_NO_HEIGHT;
        CalcTinProfile(4, c.y1, 4, c.y2, PROFILE_WALK_MODE, c.weight);
        const stQdnSide& r = g_QdnSection.right;
        ASSERT_EQ(r.count, static_cast<int32_t>(c.ys.size()));
        for (int32_t i = 1; i <= r.count; ++i) {
            const double y = c.ys[static_cast<size_t>(i - 1)];
            EXPECT_NEAR(r.y[i], y, 1e-9) << i;
            EXPECT_NEAR(r.distance[i], std::fabs(y - c.y1), 1e-9) << i;
            EXPECT_NEAR(r.height[i], Plane(4, y), 1e-9) << i;
        }
    }
}

TEST(LineProfile, WalkModeRunsFromTheStartWhateverWayAPieceIsStored)
{
    // One triangle: a line inside it gives one piece, stored in the order of the
    // triangle's corners, so one of the two directions has it the other way round.
    // A piece that is a whole chain is walked from its end nearer the start.
    LoadTestTin(OneTriangle());
    struct Case {
        const char* name;
        double y1, y2;
    };
    const Case cases[] = {{"towards +Y", 3.0, 7.0}, {"towards -Y", 7.0, 3.0}};
    for (const Case& c : cases) {
        for (const int weight : {0, 1}) {
            SCOPED_TRACE(testing::Message() << c.name << ", height weight " << weight);
            g_QdnSection.groundHeight = QDN_NO_HEIGHT;   // no starting height: the start is written
            CalcTinProfile(2, c.y1, 2, c.y2, PROFILE_WALK_MODE, weight);
            const stQdnSide& r = g_QdnSection.right;
            ASSERT_EQ(r.count, 2);
            EXPECT_NEAR(r.distance[1], 0.0, 1e-9);
            EXPECT_NEAR(r.y[1], c.y1, 1e-9);
            EXPECT_NEAR(r.distance[2], 4.0, 1e-9);
            EXPECT_NEAR(r.y[2], c.y2, 1e-9);
            EXPECT_NEAR(r.height[2], 12.0, 1e-9);
        }
    }
}

TEST(LineProfile, RandomPointProfileOrderingOptions)
{
    struct Case {
        const char* name;
        int32_t useHeight, connectAll;
        std::vector<double> along;   // distances in profile order
    };
    const Case cases[] = {
        {"plane distance", 0, 0, {0, 1, 3, 4}},
        {"height counts, far end early", 1, 0, {0, 3, 4}},
        {"height counts, all joined", 1, 1, {0, 3, 1, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetDocumentArrays();
        // Along X from (0, 0); one point outside the band, one excluded.
        LoadTestPoints({{4, 0.1, 0, "D"},
                        {1, -0.2, 20, "B"},
                        {0, 0, 0, "A"},
                        {3, 0.3, 0, "C"},
                        {2, 0.6, 0, "OFF"},
                        {2.5, 0, 0, "X", 1}});
        g_ExtractWidth = 1.0;
        g_RndProfileUseHeight = c.useHeight;
        g_RndProfileConnectAll = c.connectAll;
        CalcRndProfile(0, 0, 10, 0);
        const stQdnSide& r = g_QdnSection.right;
        ASSERT_EQ(r.count, static_cast<int32_t>(c.along.size()));
        for (int32_t i = 1; i <= r.count; ++i) EXPECT_DOUBLE_EQ(r.distance[i], c.along[i - 1]) << i;
        EXPECT_EQ(r.x[0], 10.0);
    }
}

} // namespace
