// The tower window's arithmetic on profiles written straight into the profile
// store: the merged ground line, heights along the line in both store forms,
// the label steps, the cable and chord clearance tests, the overlay's lowest
// clearance and the report text.

#include "tools/TowerView.h"

#include "sections/QdnSection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

struct stEntry {
    double c, z;
};

// Polyline-form profile along plan X (northing) from X = 0: entry i at chainage c.
void Polyline(std::initializer_list<stEntry> entries)
{
    stQdnSection& q = g_QdnSection;
    q.left.count = 0;
    q.right.count = 0;
    for (const stEntry& e : entries) {
        const int32_t i = ++q.right.count;
        q.right.distance[i] = e.c, q.right.height[i] = e.z, q.right.x[i] = e.c, q.right.y[i] = 0;
    }
}

// Segment-form profile: each entry a piece from a to b.
void Segments(std::initializer_list<std::pair<stEntry, stEntry>> pieces)
{
    stQdnSection& q = g_QdnSection;
    q.right.count = 0;
    for (const auto& [a, b] : pieces) {
        const int32_t i = ++q.right.count;
        q.right.distance[i] = a.c, q.right.height[i] = a.z, q.right.x[i] = a.c, q.right.y[i] = 0;
        q.left.distance[i] = b.c, q.left.height[i] = b.z, q.left.x[i] = b.c, q.left.y[i] = 0;
    }
    q.left.count = -q.right.count;
}

// The cable of posts of height post over flat ground at 0, supports at chainage 0 and span.
CSagCurve FlatCable(double span, double post, double a, double step = 1.0)
{
    CSagCurve c;
    c.Compute({0, 0, post, span, 0, post, a, step});
    return c;
}

} // namespace

TEST(TowerView, GroundLineSortsAndMergesNearChainages)
{
    // Segment pieces out of order; two points 0.0005 apart appear once.
    Segments({{{10, 3}, {20, 4}}, {{0, 1}, {10.0005, 2}}});
    const std::vector<stGroundPoint> g = TowerGroundLine();
    ASSERT_EQ(g.size(), 3u);
    EXPECT_EQ(g[0].c, 0);
    EXPECT_NEAR(g[1].c, 10, 0.001);
    EXPECT_EQ(g[2].c, 20);
}

TEST(TowerView, ProfileHeightAlongTheLine)
{
    struct Case {
        const char* name;
        bool segments;
        double X, start, z;
    };
    const Case cases[] = {
        {"between polyline entries", false, 15, -1, 2.5},
        {"extrapolated before the first", false, -10, -1, -2},
        {"extrapolated past the last", false, 30, -1, 4},
        {"the highest enclosing piece", true, 5, -1, 7},
        {"no piece encloses it: unchanged", true, 50, -7, -7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.segments)
            Segments({{{0, 0}, {10, 2}}, {{10, 4}, {0, 10}}});
        else
            Polyline({{0, 0}, {10, 2}, {20, 3}});
        double z = c.start;
        ProfileHeightAt(c.X, 0, &z);
        EXPECT_NEAR(z, c.z, 1e-12);
    }
}

TEST(TowerView, LabelStepsLeaveAtMostNineteenLabels)
{
    struct Case {
        double metres, grid, step;
    } const cases[] = {
        {15, 1, 1}, {30, 1, 2}, {90, 1, 5}, {950, 1, 50}, {951, 1, 0}, {30, 2.5, 2.5}, {100, 0.0005, 0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(TowerLabelStep(c.metres, c.grid), c.step) << c.metres << " " << c.grid;
}

TEST(TowerView, CableOverFlatGroundTouchesWithShortPosts)
{
    // 100 m span, coefficient 100: the cable hangs 12.76 m below the tops.
    Polyline({{-50, 0}, {0, 0}, {100, 0}, {150, 0}});
    const std::vector<stGroundPoint> ground = TowerGroundLine();
    EXPECT_TRUE(TowerCableTouchesGround(ground, FlatCable(100, 10, 100).points));
    EXPECT_FALSE(TowerCableTouchesGround(ground, FlatCable(100, 15, 100).points));
    // A single ground point poking above a cable piece is found by the second test.
    const std::vector<stGroundPoint> spike = {{0, 0}, {50.5, 14}, {100, 0}};
    EXPECT_TRUE(TowerCableTouchesGround(spike, FlatCable(100, 15, 100).points));
}

TEST(TowerView, ARidgeAboveThePostTopsTurnsTheChord)
{
    const std::vector<stGroundPoint> ridge = {{0, 0}, {50, 12}, {100, 0}};
    EXPECT_TRUE(TowerChordTouchesGround(ridge, 0, 10, 100, 10));
    EXPECT_FALSE(TowerChordTouchesGround(ridge, 0, 15, 100, 15));
    // The posts' own chainages do not count, nor does the order of the posts.
    EXPECT_FALSE(TowerChordTouchesGround({{0, 50}, {100, 50}}, 0, 10, 100, 10));
    EXPECT_TRUE(TowerChordTouchesGround(ridge, 100, 10, 0, 10));
}

TEST(TowerView, LowestClearanceAndItsLabel)
{
    Polyline({{-50, 0}, {0, 0}, {100, 0}, {150, 0}});
    struct Case {
        double post;
        bool below;
        const char* label;
    } const cases[] = {
        {16.01, false, "LH=+3.25"},   // 16.01 - 12.76
        {10, true, ""},               // under the ground: no label
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.post);
        const stTowerClearance low = TowerLowestClearance(FlatCable(100, c.post, 100).points, c.post);
        ASSERT_TRUE(low.found);
        EXPECT_EQ(low.below, c.below);
        EXPECT_NEAR(low.X, 50, 1e-9);   // at the vertex
        EXPECT_EQ(std::string(TowerClearanceLabel(low).GetString()), c.label);
    }
    // Samples beyond the profile's reach in segment form give nothing.
    Segments({{{200, 0}, {300, 0}}});
    EXPECT_FALSE(TowerLowestClearance(FlatCable(100, 15, 100).points, 15).found);
}

TEST(TowerView, OverlayStepGrowsWithTheSpan)
{
    const struct {
        double span, step;
    } cases[] = {{99, 1}, {199, 1}, {250, 2}, {1000, 10}};
    for (const auto& c : cases) EXPECT_EQ(TowerOverlayStep(c.span), c.step) << c.span;
}

TEST(TowerView, ReportBlocksEndInCrLf)
{
    stTowerReport r{};
    r.sX = 1, r.sY = 2, r.sZ = 3, r.sTop = 13;
    r.eX = 4, r.eY = 5, r.eZ = 6, r.eTop = 16;
    r.span = 100, r.coefficient = 100, r.length = 104.22;
    r.points = {{1.5, 2.5, 12}};
    const std::string text = TowerReportText(r).GetString();
    EXPECT_EQ(text.rfind("[ S 地点 ]\r\n    X : 1.000\r\n    Y : 2.000\r\n    Z : 3.000 (", 0), 0u);
    EXPECT_NE(text.find("    H : 10.000\r\n\r\n[ E "), std::string::npos);
    EXPECT_NE(text.find("]\r\n    100.000 m\r\n\r\n"), std::string::npos);
    EXPECT_NE(text.find("]\r\n    3.000 %\r\n\r\n"), std::string::npos);
    EXPECT_NE(text.find(" : 104.220 m\r\n\r\n"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 29), "]\r\n    1.500  2.500  12.000\r\n");
}

// The gradient block says what the window's P says: "---" for towers less than a
// centimetre apart in plan, and a fall that rounds to nothing unsigned.
TEST(TowerView, ReportGradientIsTheWindowsGradient)
{
    const struct {
        const char* name;
        double span, sZ, eZ;
        const char* block;
    } cases[] = {
        {"rise over the span", 100, 3, 6, "]\r\n    3.000 %\r\n\r\n"},
        {"towers at one place", 0, 3, 6, "]\r\n    --- %\r\n\r\n"},
        {"a hair apart", 0.005, 3, 3.001, "]\r\n    --- %\r\n\r\n"},
        {"a fall that rounds to nothing", 100, 3, 3 - 1e-7, "]\r\n    0.000 %\r\n\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stTowerReport r{};
        r.sZ = c.sZ, r.eZ = c.eZ, r.span = c.span;
        const std::string text = TowerReportText(r).GetString();
        EXPECT_NE(text.find(c.block), std::string::npos) << text;
    }
}

// Values a hair below zero (a tower at the origin of the plane grid, a cable
// point on the axis, a top a hair below the base) printed "-0.000" in the
// report: every number of it now prints as the window does, without the sign
// of a value that rounds to zero.
TEST(TowerView, ReportPrintsNoNegativeZero)
{
    const double hair = -1e-7;
    stTowerReport r{};
    r.sX = hair, r.sY = hair, r.sZ = 3, r.sTop = 3 + hair;
    r.eX = hair, r.eY = hair, r.eZ = hair, r.eTop = 2 * hair;
    r.span = 0, r.coefficient = hair, r.length = hair;
    r.points = {{hair, hair, hair}};
    const std::string text = TowerReportText(r).GetString();
    EXPECT_EQ(text.find("-0.000"), std::string::npos) << text;
    EXPECT_NE(text.find("    X : 0.000\r\n    Y : 0.000\r\n    Z : 3.000 ("), std::string::npos) << text;
    EXPECT_NE(text.find("    H : 0.000\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 28), "]\r\n    0.000  0.000  0.000\r\n");
    // A real negative value keeps its sign.
    r.sX = -12.3456;
    EXPECT_NE(std::string(TowerReportText(r).GetString()).find("    X : -12.346\r\n"), std::string::npos);
}
