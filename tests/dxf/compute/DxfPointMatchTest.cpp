// Random points on a picked background-drawing range: the tolerance edges, the
// segment grid against every pair, the simple search and the changes made.

#include "dxf/DxfPointMatch.h"
#include "tests/support/DocumentArrays.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<stDxfVertex> Polyline(const std::vector<std::pair<double, double>>& xy)
{
    std::vector<stDxfVertex> v(1);
    for (size_t i = 0; i < xy.size(); ++i) {
        stDxfVertex r{};
        r.kind = i == 0 ? DXF_KIND_FIRST : DXF_KIND_CONTINUE;
        r.X = xy[i].first;
        r.Y = xy[i].second;
        v.push_back(r);
    }
    return v;
}

std::vector<stRndPoint> Points(const std::vector<std::pair<double, double>>& xy)
{
    std::vector<stRndPoint> p(xy.size() + 2);
    for (size_t i = 0; i < xy.size(); ++i) {
        p[i + 1].X = xy[i].first;
        p[i + 1].Y = xy[i].second;
    }
    return p;
}

} // namespace

TEST(DxfPointMatchTest, ToleranceEdges)
{
    // An L: (0, 0) -> (10, 0) -> (10, 10); tolerance 0.5 (exact in binary).
    const auto v = Polyline({{0, 0}, {10, 0}, {10, 10}});
    const struct {
        double X, Y;
        bool on;
    } cases[] = {
        {-0.5, -0.5, true},     // corner of a vertex box, further than tol in plan
        {-0.5001, 0, false},
        {5, 0.5, true},         // exactly tol from a segment
        {5, 0.5001, false},
        {10.5, 5, true},
        {4.3, -0.2, true},
        {11, 11, false},
        {5, 5, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsPointOnDxfRange(v.data(), 1, 3, c.X, c.Y, 0.5), c.on) << c.X << ", " << c.Y;
    // One record: its box only.
    const auto p = Points({{0.5, 0.5}, {0.6, 0}, {10, 0}});
    EXPECT_EQ(FindPointsOnDxfRange(p.data(), 3, v.data(), 1, 1, 0.5), (std::vector<int32_t>{1}));
}

// A random polyline against random points near it: the grid finds exactly the
// points that the test of every pair finds.
TEST(DxfPointMatchTest, GridFindsTheSamePointsAsEveryPair)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> step(-3, 3), spread(-200, 200);
    std::vector<std::pair<double, double>> line{{0, 0}};
    for (int i = 0; i < 200; ++i) line.emplace_back(line.back().first + step(rng), line.back().second + step(rng));
    const auto v = Polyline(line);
    std::vector<std::pair<double, double>> xy;
    std::uniform_int_distribution<size_t> pick(1, line.size() - 1);
    std::uniform_real_distribution<double> near(-0.3, 0.3);
    for (int i = 0; i < 20000; ++i) {
        if (i % 2) {
            xy.emplace_back(spread(rng) * 0.1, spread(rng) * 0.1);
        } else {
            const auto& a = line[pick(rng)];
            xy.emplace_back(a.first + near(rng), a.second + near(rng));
        }
    }
    const auto p = Points(xy);
    for (const double tol : {0.001, 0.5}) {
        const auto grid = FindPointsOnDxfRange(p.data(), 20000, v.data(), 1, 201, tol);
        EXPECT_EQ(grid, FindPointsOnDxfRangeAllPairs(p.data(), 20000, v.data(), 1, 201, tol)) << tol;
        EXPECT_FALSE(grid.empty());
    }
    // Short segments with a few long ones across the whole area, and a record
    // that is not finite (no grid then).
    auto mixed = line;
    mixed.insert(mixed.begin() + 50, {{-500, -500}, {500, 500}, {-500, 500}});
    const auto w = Polyline(mixed);
    const auto n = static_cast<int32_t>(mixed.size());
    EXPECT_EQ(FindPointsOnDxfRange(p.data(), 20000, w.data(), 1, n, 0.05),
              FindPointsOnDxfRangeAllPairs(p.data(), 20000, w.data(), 1, n, 0.05));
    auto bad = v;
    bad[7].X = std::nan("");
    EXPECT_EQ(FindPointsOnDxfRange(p.data(), 20000, bad.data(), 1, 201, 0.5),
              FindPointsOnDxfRangeAllPairs(p.data(), 20000, bad.data(), 1, 201, 0.5));
    // A part of the polyline.
    EXPECT_EQ(FindPointsOnDxfRange(p.data(), 20000, v.data(), 100, 150, 0.2),
              FindPointsOnDxfRangeAllPairs(p.data(), 20000, v.data(), 100, 150, 0.2));
}

class DxfPointChangeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetDocumentArrays(100);
        // Points numbered along the line (0, 0) -> (0, 30), one beside it, one far off.
        LoadTestPoints({{0, 30, 0, "E"}, {0, 20, 0, "M2"}, {0, 10, 0, "M1"}, {0, 0, 0, "S"}, {0.05, 15, 0, "B"},
                        {50, 50, 0, "FAR"}});
    }
    const std::vector<stDxfVertex> m_Line = Polyline({{0, 0}, {0, 30}});
};

TEST_F(DxfPointChangeTest, GeometricAndSimpleSearchAndCrossings)
{
    stDxfPointChange unused;
    unused.flag1 = 1;
    EXPECT_EQ(ChangePointsOnDxfPick(unused, {}, m_Line.data(), 2, 1, 2, 0.1, false), 5);
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(g_RndPoints[i].flag1, 1) << i;
    EXPECT_EQ(g_RndPoints[6].flag1, 0);

    // Simple search: the end's point (1) is numbered below the start's (4): 1..4.
    stDxfPointChange rename;
    rename.rename = true;
    std::strcpy(rename.name, "");
    EXPECT_EQ(ChangePointsOnDxfPick(rename, {}, m_Line.data(), 2, 1, 2, 0.1, true), 4);
    for (int i = 1; i <= 4; ++i) EXPECT_STREQ(g_RndPoints[i].name, "") << i;
    EXPECT_STREQ(g_RndPoints[5].name, "B");

    // Crossing points change without a pick, and count; stale indices are skipped.
    std::strcpy(rename.name, "CROSS");
    EXPECT_EQ(ChangePointsOnDxfPick(rename, {6, 99}, m_Line.data(), 2, 0, 0, 0.1, false), 1);
    EXPECT_STREQ(g_RndPoints[6].name, "CROSS");
    // No point at an end: the simple search changes nothing.
    const auto off = Polyline({{0, 0}, {0, 31}});
    EXPECT_EQ(ChangePointsOnDxfPick(rename, {}, off.data(), 2, 1, 2, 0.1, true), 0);
}
