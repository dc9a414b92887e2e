// The tower line's ground profile on a sloping square TIN: the ends take the TIN
// height on the TIN, move onto the profile's ends off it, and the extension
// reaches beyond them by the given share of the span.

#include "tools/TowerProfile.h"

#include "sections/LineProfile.h"
#include "sections/QdnSection.h"
#include "sections/SectionState.h"
#include "tests/sections/SectionTestTin.h"

#include <gtest/gtest.h>

#include <algorithm>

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
