// The tower line's ground profile on a sloping square TIN: the ends take the TIN
// height on the TIN, move onto the profile's ends off it, and the extension
// reaches beyond them by the given share of the span.

#include "tools/TowerProfile.h"
#include "tools/TowerView.h"

#include "sections/LineProfile.h"
#include "sections/QdnSection.h"
#include "sections/SectionState.h"
#include "tests/sections/SectionTestTin.h"
#include "tests/tools/compute/FarTin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

double Plane(double x, double y) { return 100.0 + 0.05 * x - 0.02 * y; }

// Smallest and largest distance along the profile over both sides.
void DistanceRange(double* lo, double* hi)
{
    const stQdnSection& q = g_QdnSection;
    *lo = 1e300, *hi = -1e300;
    for (const stQdnSide* s : {&q.right, &q.left})
        for (int32_t i = 1; i <= q.right.count; ++i) {
            *lo = std::min(*lo, s->distance[i]);
            *hi = std::max(*hi, s->distance[i]);
        }
}

} // namespace

TEST(TowerProfile, EndsSitOnTheTinOrMoveOntoTheProfile)
{
    LoadTestTin(SquareTin(100.0, Plane));
    struct Case {
        double s[2], e[2], r;
        double seatedS[2], seatedE[2];
        double from, to;   // distances the profile covers
    };
    const Case cases[] = {
        // Width 0: the profile runs exactly from S to E.
        {{10, 10}, {10, 90}, 0.0, {10, 10}, {10, 90}, 0.0, 80.0},
        // Extended by half the span at both ends, clipped by the TIN's edges.
        {{10, 20}, {10, 60}, 0.5, {10, 20}, {10, 60}, 0.0, 80.0},
        // S off the TIN moves onto the first profile point.
        {{10, -20}, {10, 50}, 0.0, {10, 0}, {10, 50}, 0.0, 50.0},
        // Both off: both move; the profile is the TIN's width.
        {{50, -10}, {50, 130}, 0.0, {50, 0}, {50, 100}, 0.0, 100.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.s[1] * 1000 + c.e[1] + c.r);
        g_LineEnds[0] = {c.s[0], c.s[1], 0, 0, 0};
        g_LineEnds[1] = {c.e[0], c.e[1], 0, 0, 0};
        ComputeTowerProfile(c.r);
        EXPECT_EQ(g_ProfileFromRnd, 0);
        const stLineEnd& s = g_LineEnds[0];
        const stLineEnd& e = g_LineEnds[1];
        EXPECT_NEAR(s.X, c.seatedS[0], 1e-6);
        EXPECT_NEAR(s.Y, c.seatedS[1], 1e-6);
        EXPECT_NEAR(e.X, c.seatedE[0], 1e-6);
        EXPECT_NEAR(e.Y, c.seatedE[1], 1e-6);
        EXPECT_NEAR(s.Z, Plane(s.X, s.Y), 1e-6);
        EXPECT_NEAR(e.Z, Plane(e.X, e.Y), 1e-6);
        ASSERT_GT(QdnPointCount(), 0);
        double lo = 0, hi = 0;
        DistanceRange(&lo, &hi);
        EXPECT_NEAR(lo, c.from, 1e-6);
        EXPECT_NEAR(hi, c.to, 1e-6);
    }
}

TEST(TowerProfile, WithoutATinTheRandomPointsGiveTheProfile)
{
    LoadTestTin(SquareTin(100.0, Plane));
    g_TriLineCount = 0;
    EnsureRndProfileDefaults();
    g_LineEnds[0] = {0, -10, 0, 0, 0};
    g_LineEnds[1] = {0, 110, 0, 0, 0};
    ComputeTowerProfile(0.0);
    EXPECT_EQ(g_ProfileFromRnd, 1);
    // The ends move onto the corner points on the line.
    EXPECT_NEAR(g_LineEnds[0].Y, 0.0, 1e-9);
    EXPECT_NEAR(g_LineEnds[0].Z, Plane(0, 0), 1e-9);
    EXPECT_NEAR(g_LineEnds[1].Y, 100.0, 1e-9);
    EXPECT_NEAR(g_LineEnds[1].Z, Plane(0, 100), 1e-9);
}

namespace {

// The catenary through (0, z1) and (h, z2) with parameter a: the vertex's plan
// distance from the first support found by bisection on z1 - z2.
double CatenaryVertex(double h, double z1, double z2, double a)
{
    const auto diff = [&](double dv) { return a * (std::cosh(dv / a) - std::cosh((h - dv) / a)) - (z1 - z2); };
    double lo = -10 * h, hi = 11 * h;   // diff rises with dv
    for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (lo + hi);
        (diff(mid) < 0 ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

} // namespace

// A rolling TIN at survey coordinates: the tower line's ends and every profile
// point carry the TIN's height, and the cable's lowest clearance over the profile
// is the one a sample-by-sample look at the TIN gives.
TEST(TowerProfile, FarCoordinatesGroundCableAndClearanceAgreeWithTheTin)
{
    const TestTin tin = JitteredGrid(12, 12, 10.0, 1.5, 7, Rolling, FAR_X, FAR_Y);
    LoadTestTin(tin);
    g_LineEnds[0] = {FAR_X + 15.3, FAR_Y + 22.7, 0, 0, 0};
    g_LineEnds[1] = {FAR_X + 104.1, FAR_Y + 88.9, 0, 0, 0};
    const double r = 0.05;
    const double sx = g_LineEnds[0].X + (g_LineEnds[0].X - g_LineEnds[1].X) * r;
    const double sy = g_LineEnds[0].Y + (g_LineEnds[0].Y - g_LineEnds[1].Y) * r;
    ComputeTowerProfile(r);
    const stLineEnd &s = g_LineEnds[0], &e = g_LineEnds[1];
    double z = 0;
    ASSERT_TRUE(TriangleHeight(tin, s.X, s.Y, &z));
    EXPECT_NEAR(s.Z, z, 1e-6);
    ASSERT_TRUE(TriangleHeight(tin, e.X, e.Y, &z));
    EXPECT_NEAR(e.Z, z, 1e-6);
    const stQdnSection& q = g_QdnSection;
    ASSERT_GT(q.right.count, 20);
    const bool segments = q.left.count == -q.right.count;
    for (const stQdnSide* side : {&q.right, &q.left}) {
        if (side == &q.left && !segments) break;
        for (int32_t i = 1; i <= q.right.count; ++i) {
            ASSERT_TRUE(TriangleHeight(tin, side->x[i], side->y[i], &z)) << i;
            EXPECT_NEAR(side->height[i], z, 1e-6) << i;
            EXPECT_NEAR(side->distance[i], std::hypot(side->x[i] - sx, side->y[i] - sy), 1e-6) << i;
        }
    }

    // The cable between posts 30 m and 25 m high.
    const double tS = s.Z + 30.0, tE = e.Z + 25.0, a = 300.0;
    CSagCurve cable;
    ASSERT_EQ(cable.Compute({s.X, s.Y, tS, e.X, e.Y, tE, a, 1.0}), 1);
    const double h = std::hypot(e.X - s.X, e.Y - s.Y);
    const double dv = CatenaryVertex(h, tS, tE, a);
    const double zv = tS - a * (std::cosh(dv / a) - 1.0);
    EXPECT_NEAR(cable.vertexZ, zv, 1e-6);
    EXPECT_NEAR(cable.vertexX, s.X + (e.X - s.X) * dv / h, 1e-6);
    EXPECT_NEAR(cable.vertexY, s.Y + (e.Y - s.Y) * dv / h, 1e-6);
    EXPECT_NEAR(cable.length, a * (std::sinh((h - dv) / a) + std::sinh(dv / a)), 1e-6);
    double best = 1e300, bestX = 0, bestY = 0, bestGround = 0;
    for (const stSagPoint& p : cable.points) {
        const double d = std::hypot(p.X - s.X, p.Y - s.Y);
        EXPECT_NEAR(p.Z, zv + a * (std::cosh((d - dv) / a) - 1.0), 1e-6);
        ASSERT_TRUE(TriangleHeight(tin, p.X, p.Y, &z));
        if (p.Z - z < best) best = p.Z - z, bestX = p.X, bestY = p.Y, bestGround = z;
    }
    const stTowerClearance low = TowerLowestClearance(cable.points, 25.0);
    ASSERT_TRUE(low.found);
    EXPECT_FALSE(low.below);
    EXPECT_NEAR(low.clearance, best, 1e-6);
    EXPECT_NEAR(low.ground, bestGround, 1e-6);
    EXPECT_NEAR(low.X, bestX, 1e-6);
    EXPECT_NEAR(low.Y, bestY, 1e-6);
}
