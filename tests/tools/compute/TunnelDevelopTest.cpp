// Tunnel development on small hand-made point sets: the two-point cylinder and
// sphere, the polyline axis (straightening and unrolling), the coordinate
// backup with its restore, and the double-siding of the TIN. Pure computation
// on the arrays; no window.

#include "app/UnsavedParts.h"
#include "points/BlockDelete.h"
#include "tests/support/DocumentArrays.h"
#include "tools/TunnelDevelop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

std::vector<stRndPoint> Points(const std::vector<std::array<double, 3>>& xyz)
{
    std::vector<stRndPoint> pts(xyz.size() + 1, stRndPoint{});
    for (size_t i = 0; i < xyz.size(); ++i) pts[i + 1].X = xyz[i][0], pts[i + 1].Y = xyz[i][1], pts[i + 1].Z = xyz[i][2];
    return pts;
}

int32_t Count(const std::vector<stRndPoint>& pts) { return static_cast<int32_t>(pts.size()) - 1; }

std::vector<stTunnelAxisEntry> Axis(const std::vector<std::array<double, 3>>& xyz)
{
    std::vector<stTunnelAxisEntry> axis;
    for (const auto& p : xyz) axis.push_back({p[0], p[1], p[2], 0, 0, 0, 0});
    return axis;
}

const double P1[3] = {0, 0, 0}, P2[3] = {10, 0, 0};

} // namespace

TEST(TunnelCylinder, UnrollsAboutTheBaseLine)
{
    struct Case {
        const char* name;
        double x, y, z;
        bool flip;
        double X, Y, Z;
    } cases[] = {
        {"straight above the axis stays", 5, 0, 3, false, 5, 0, 3},
        {"beside the axis: a quarter turn", 5, 3, 0, false, 5, 0.5, 3},
        {"flipped", 5, 3, 0, true, 5, -0.5, 3},
        {"below: half a turn, either side", 2, 0, -4, false, 2, 1, 4},
        {"behind the first base point", -3, -2, 0, false, -3, -0.5, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto pts = Points({{c.x, c.y, c.z}});
        ASSERT_EQ(DevelopTunnelCylinder(pts.data(), 1, P1, P2, 1.0, c.flip), TUNNEL_DONE);
        EXPECT_NEAR(pts[1].X, c.X, 1e-12);
        EXPECT_NEAR(c.Y == 1 ? std::fabs(pts[1].Y) : pts[1].Y, c.Y, 1e-12);
        EXPECT_NEAR(pts[1].Z, c.Z, 1e-12);
        EXPECT_EQ(pts[1].flag1, 0);
    }
}

TEST(TunnelCylinder, PointsOnTheAxisAndADegenerateAxis)
{
    auto pts = Points({{4, 0, 0}, {7, 0, 0}, {1, 1, 1}});
    pts[2].flag1 = 1;   // a flag already set stays
    ASSERT_EQ(DevelopTunnelCylinder(pts.data(), 3, P1, P2, 15.7, false), TUNNEL_DONE);
    EXPECT_EQ(pts[1].flag1, TUNNEL_INVALID_MARK);
    EXPECT_EQ(pts[2].flag1, 1);
    EXPECT_EQ(pts[1].X, 4.0);
    EXPECT_EQ(pts[2].X, 7.0);
    EXPECT_EQ(pts[3].flag1, 0);

    // Base points above each other develop nothing, in both two-point developments.
    const double high[3] = {0, 0, 5};
    auto same = Points({{1, 2, 3}});
    EXPECT_EQ(DevelopTunnelCylinder(same.data(), 1, P1, high, 1, false), TUNNEL_DEGENERATE);
    EXPECT_EQ(DevelopTunnelSphere(same.data(), 1, P1, high, 1, false, 1), TUNNEL_DEGENERATE);
    EXPECT_EQ(same[1].X, 1.0);
}

TEST(TunnelSphere, TwoAnglesOffTheAxis)
{
    auto pts = Points({{5, 5, 0}, {5, 0, 5}});
    ASSERT_EQ(DevelopTunnelSphere(pts.data(), 2, P1, P2, 2.0, false, 10.0), TUNNEL_DONE);
    EXPECT_NEAR(pts[1].Y, M_PI / 4 * 2.0, 1e-12);   // 45 degrees to the side
    EXPECT_NEAR(pts[1].X, 0.0, 1e-12);
    EXPECT_NEAR(pts[1].Z, 5.0, 1e-12);
    EXPECT_NEAR(pts[2].X, M_PI / 4 * 10.0, 1e-12);  // 45 degrees up
    EXPECT_NEAR(pts[2].Y, 0.0, 1e-12);
    auto flipped = Points({{5, 5, 0}});
    DevelopTunnelSphere(flipped.data(), 1, P1, P2, 2.0, true, 10.0);
    EXPECT_NEAR(flipped[1].Y, -M_PI / 2, 1e-12);
}

TEST(TunnelAlongAxis, CornerPointIsStraightenedThenUnrolled)
{
    const auto axis = Axis({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    for (bool flip : {false, true}) {
        SCOPED_TRACE(flip ? "flipped" : "plain");
        auto pts = Points({{11, 5, 0}});
        ASSERT_EQ(DevelopTunnelAlongAxis(pts.data(), 1, axis.data(), 3, 4.0, flip), TUNNEL_DONE);
        // Straightened to (10 + 60/11, -1), then -W/2 to the side and 1 above the axis.
        EXPECT_NEAR(pts[1].X, 10 + 60.0 / 11, 1e-9);
        EXPECT_NEAR(pts[1].Y, flip ? 2.0 : -2.0, 1e-9);
        EXPECT_NEAR(pts[1].Z, 1.0, 1e-9);
    }
}

TEST(TunnelAlongAxis, AStraightAxisDevelopsAsTheTwoPointCylinder)
{
    const auto axis = Axis({{0, 0, 0}, {4, 0, 0}, {10, 0, 0}});
    const std::vector<std::array<double, 3>> xyz = {{1, 2, 3}, {5, -1, 0.5}, {9, 0.5, -2}, {12, 1, 1}, {3, 0, 0}};
    auto along = Points(xyz), two = Points(xyz);
    ASSERT_EQ(DevelopTunnelAlongAxis(along.data(), Count(along), axis.data(), 3, 15.7, false), TUNNEL_DONE);
    ASSERT_EQ(DevelopTunnelCylinder(two.data(), Count(two), P1, P2, 15.7, false), TUNNEL_DONE);
    for (int32_t i = 1; i <= Count(two); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(along[i].X, two[i].X, 1e-9);
        EXPECT_NEAR(along[i].Y, two[i].Y, 1e-9);
        EXPECT_NEAR(along[i].Z, two[i].Z, 1e-9);
        EXPECT_EQ(along[i].flag1, two[i].flag1);
    }
    EXPECT_EQ(along[5].flag1, TUNNEL_INVALID_MARK);   // on the axis

    // Fewer than two entries, or a first segment of no length: nothing moves.
    auto pts = Points({{1, 2, 3}});
    EXPECT_EQ(DevelopTunnelAlongAxis(pts.data(), 1, axis.data(), 1, 1, false), TUNNEL_DEGENERATE);
    const auto still = Axis({{1, 1, 0}, {1, 1, 5}, {3, 1, 0}});
    EXPECT_EQ(DevelopTunnelAlongAxis(pts.data(), 1, still.data(), 3, 1, false), TUNNEL_DEGENERATE);
    EXPECT_EQ(pts[1].X, 1.0);
}

TEST(TunnelAlongAxis, ACurvedAxisUnrollsToItsChordLengths)
{
    // A quarter circle of radius 100 in 200 entries; points 3 m outside every
    // 7th inner entry, at the axis' elevation.
    const double step = M_PI / 2 / 199, chord = 2 * 100 * std::sin(step / 2);
    std::vector<std::array<double, 3>> arc, xyz;
    for (int k = 0; k < 200; ++k) arc.push_back({100 * std::cos(k * step), 100 * std::sin(k * step), 0});
    for (int k = 7; k < 199; k += 7) xyz.push_back({arc[k][0] * 1.03, arc[k][1] * 1.03, 0});
    const auto axis = Axis(arc);
    auto pts = Points(xyz);
    ASSERT_EQ(DevelopTunnelAlongAxis(pts.data(), Count(pts), axis.data(), 200, M_PI, false), TUNNEL_DONE);
    // The straightened axis runs from entry 0 along the first chord; a point
    // outside the bend lies to its right: a quarter turn of W = pi.
    const double ux = arc[1][0] - arc[0][0], uy = arc[1][1] - arc[0][1], ul = std::hypot(ux, uy);
    const double u[2] = {ux / ul, uy / ul}, n[2] = {-u[1], u[0]};
    for (int32_t i = 1; i <= Count(pts); ++i) {
        SCOPED_TRACE(i);
        const double dx = pts[i].X - arc[0][0], dy = pts[i].Y - arc[0][1];
        EXPECT_NEAR(dx * u[0] + dy * u[1], i * 7 * chord, 1e-9);
        EXPECT_NEAR(dx * n[0] + dy * n[1], -M_PI / 2, 1e-9);
        EXPECT_NEAR(pts[i].Z, 3 * std::cos(step / 2), 1e-9);   // measured square to the chord
    }
}

class TunnelBackupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetDocumentArrays(100, 100);
        LoadTestPoints({{5, 3, 0, "a"}, {5, 0, 3, "b"}});
    }
    void TearDown() override
    {
        FreeTunnelBackup();
        FreeDocumentArrays();
    }
};

TEST_F(TunnelBackupTest, RestoreAfterPointsWereAdded)
{
    stTunnelRequest r;
    std::copy(P1, P1 + 3, r.p1);
    std::copy(P2, P2 + 3, r.p2);
    r.width = 1;
    ASSERT_EQ(DevelopTunnelPoints(r), TUNNEL_DONE);
    EXPECT_EQ(g_TunnelUnfolded, 1);
    EXPECT_NEAR(g_RndPoints[1].Y, 0.5, 1e-12);
    EXPECT_EQ(DevelopTunnelPoints(r), TUNNEL_ALREADY);   // a second development does nothing
    EXPECT_NEAR(g_RndPoints[1].Y, 0.5, 1e-12);
    LoadTestPoints({{5, 0.5, 3, "a"}, {5, 0, 3, "b"}, {7, 7, 7, "added"}});
    EXPECT_EQ(RestoreTunnelBackup(), 1);
    EXPECT_EQ(g_RndPoints[1].Y, 3.0);
    EXPECT_EQ(g_RndPoints[1].Z, 0.0);
    EXPECT_EQ(g_RndPoints[3].X, 7.0);   // the added point stays as it is
    EXPECT_FALSE(TunnelBackupHeld());
    EXPECT_EQ(g_TunnelUnfolded, 0);
    EXPECT_EQ(RestoreTunnelBackup(), -1);

    // Points deleted while developed: the records left are not those of the
    // backup, and none takes another's coordinates.
    ASSERT_EQ(DevelopTunnelPoints(r), TUNNEL_DONE);
    LoadTestPoints({{5, 0, 3, "b"}});
    const stRndPoint b = g_RndPoints[1];
    EXPECT_EQ(RestoreTunnelBackup(), 0);
    EXPECT_EQ(g_RndPoints[1].X, b.X);
    EXPECT_EQ(g_RndPoints[1].Y, b.Y);
    EXPECT_EQ(g_RndPoints[1].Z, b.Z);
    EXPECT_FALSE(TunnelBackupHeld());
    EXPECT_EQ(g_TunnelUnfolded, 0);

    // A development that cannot happen leaves no backup behind.
    LoadTestPoints({{5, 3, 0, "a"}, {5, 0, 3, "b"}});
    r.p2[0] = 0;
    EXPECT_EQ(DevelopTunnelPoints(r), TUNNEL_DEGENERATE);
    EXPECT_FALSE(TunnelBackupHeld());
    EXPECT_EQ(g_TunnelUnfolded, 0);
}

TEST_F(TunnelBackupTest, DoubleSidingTwice)
{
    g_TriLineCount = 3;
    g_TriLines[1] = {1, 2, TRI_NO_SIDE, 0, 0};
    g_TriLines[2] = {2, -1, 0, TRI_NO_SIDE, 7};
    g_TriLines[3] = {1, 2, 5, 6, 0};
    MarkUnmodified(DATA_PARTS_ALL);
    ASSERT_EQ(DoubleSideTinLines(), DOUBLE_SIDE_DONE);
    ASSERT_EQ(g_TriLineCount, 6);
    // The TIN changed: unsaved, so that quitting asks about it.
    EXPECT_EQ(ModifiedParts(), static_cast<uint32_t>(DATA_PART_TIN));
    EXPECT_EQ(g_TriLines[3].start, 2);
    EXPECT_EQ(g_TriLines[3].end, -1);
    EXPECT_EQ(g_TriLines[4].start, -1);
    EXPECT_EQ(g_TriLines[4].end, 2);
    EXPECT_EQ(g_TriLines[4].flag, 7);
    EXPECT_EQ(g_TriLines[6].left, 5);

    // Two points under many lines: taken as double-sided already.
    g_TriLineCount = 11;
    for (int k = 1; k <= 11; ++k) g_TriLines[k] = {1, 2, 0, 0, 0};
    MarkUnmodified(DATA_PARTS_ALL);
    EXPECT_EQ(DoubleSideTinLines(), DOUBLE_SIDE_ALREADY);
    EXPECT_EQ(g_TriLineCount, 11);
    EXPECT_EQ(ModifiedParts(), 0u);
}

// A tunnel of radius 5 rising 8 m over 100 m, at survey coordinates: points put
// on its wall at known places along the axis and angles around it unroll to
// those places, to arcs of 5 x angle (W = 5 pi) and to 5 above the axis, in the
// two-point development and along a polyline axis through the same line alike
// (an entry part-way changes nothing: the sheet stands on one base throughout).
TEST(TunnelAlongAxis, AnInclinedTunnelUnrollsToItsArcsAtSurveyCoordinates)
{
    const double p1[3] = {4000000.0, 500000.0, 50.0}, p2[3] = {4000080.0, 500060.0, 58.0};
    const double R = 5.0;
    // The frame written out here: axis a, horizontal left side s, up v square to a.
    const double g[3] = {80.0, 60.0, 8.0}, gl = std::sqrt(80.0 * 80.0 + 60.0 * 60.0 + 8.0 * 8.0);
    const double a[3] = {g[0] / gl, g[1] / gl, g[2] / gl};
    const double s[3] = {-0.6, 0.8, 0.0};
    const double v[3] = {a[1] * s[2] - a[2] * s[1], a[2] * s[0] - a[0] * s[2], a[0] * s[1] - a[1] * s[0]};
    ASSERT_GT(v[2], 0.0);
    struct Place {
        double t, angle;
    };
    std::vector<Place> places;
    for (double t : {3.0, 37.5, 61.25, 96.0})
        for (double angle : {0.0, 0.7, -1.3, 2.9, -M_PI / 2}) places.push_back({t, angle});
    std::vector<std::array<double, 3>> xyz;
    for (const Place& p : places) {
        const double c = std::cos(p.angle), sn = std::sin(p.angle);
        xyz.push_back({p1[0] + p.t * a[0] + R * (sn * s[0] + c * v[0]), p1[1] + p.t * a[1] + R * (sn * s[1] + c * v[1]),
                       p1[2] + p.t * a[2] + R * (sn * s[2] + c * v[2])});
    }
    const auto axis = Axis({{p1[0], p1[1], p1[2]},
                            {p1[0] + 0.4 * g[0], p1[1] + 0.4 * g[1], p1[2] + 0.4 * g[2]},
                            {p2[0], p2[1], p2[2]}});
    auto two = Points(xyz), along = Points(xyz);
    ASSERT_EQ(DevelopTunnelCylinder(two.data(), Count(two), p1, p2, R * M_PI, false), TUNNEL_DONE);
    ASSERT_EQ(DevelopTunnelAlongAxis(along.data(), Count(along), axis.data(), 3, R * M_PI, false), TUNNEL_DONE);
    for (const auto* developed : {&two, &along}) {
        SCOPED_TRACE(developed == &two ? "two points" : "polyline axis");
        for (size_t i = 0; i < places.size(); ++i) {
            SCOPED_TRACE(i);
            const stRndPoint& q = (*developed)[i + 1];
            const double arc = R * places[i].angle;
            EXPECT_NEAR(q.X, p1[0] + places[i].t * a[0] + arc * s[0], 1e-6);
            EXPECT_NEAR(q.Y, p1[1] + places[i].t * a[1] + arc * s[1], 1e-6);
            EXPECT_NEAR(q.Z, p1[2] + R, 1e-6);
        }
    }
}
