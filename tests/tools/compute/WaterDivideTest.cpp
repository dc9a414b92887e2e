// The catchment search: on a plane, on flat ground, replacing and clearing the
// shown catchment, and the TIN left byte for byte as it was.

#include "app/DataStore.h"
#include "tests/tin/TestTin.h"
#include "tests/tools/compute/FarTin.h"
#include "tools/FlowLines.h"
#include "tools/WaterDivide.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <cstring>
#include <utility>

namespace {

// Line joining points a and b (either direction).
int32_t LineOf(const TestTin& t, int32_t a, int32_t b)
{
    for (int32_t i = 1; i <= t.LineCount(); ++i)
        if ((t.lines[i].start == a && t.lines[i].end == b) || (t.lines[i].start == b && t.lines[i].end == a))
            return i;
    return 0;
}

// Point number of grid node (i, j) of JitteredGrid(nx, ...): rows of nx + 1 along Y? Found by position.
int32_t Node(const TestTin& t, double x, double y)
{
    for (int32_t i = 1; i <= t.PointCount(); ++i)
        if (std::fabs(t.points[i].X - x) < 1e-9 && std::fabs(t.points[i].Y - y) < 1e-9)
            return i;
    return 0;
}

// Plan centroid of the right-side triangle of a line.
void Centroid(const TestTin& t, int32_t line, double* x, double* y)
{
    const stTriLine& l = t.lines[line];
    *x = (t.points[l.start].X + t.points[l.end].X + t.points[l.right].X) / 3.0;
    *y = (t.points[l.start].Y + t.points[l.end].Y + t.points[l.right].Y) / 3.0;
}

// The scene's document TIN set to a test TIN for the scope.
struct DocTin {
    explicit DocTin(TestTin& t)
        : pts(g_RndPoints), pc(g_RndCount), lines(g_TriLines), lc(g_TriLineCount)
    {
        g_RndPoints = t.points.data();
        g_RndCount = t.PointCount();
        g_TriLines = t.lines.data();
        g_TriLineCount = t.LineCount();
    }
    ~DocTin()
    {
        g_RndPoints = pts;
        g_RndCount = pc;
        g_TriLines = lines;
        g_TriLineCount = lc;
        TraceWaterDivide(-1, -1);
    }
    stRndPoint* pts;
    int32_t pc;
    stTriLine* lines;
    int32_t lc;
};

}  // namespace

TEST(WaterDivide, PlaneMarksTheUpslopeStripAndNothingDownslope)
{
    // Falling towards X = 0 only; the clicked line lies across the slope at X = 50
    // between Y = 40 and Y = 50. The whole strip upslope of it drains into it;
    // water never runs uphill, so nothing beyond the clicked line's own column of
    // triangles downslope is taken (row edges run parallel to the descent and
    // count as draining along the region).
    const TestTin t = JitteredGrid(10, 10, 10.0, 0.0, 9, [](double x, double) { return 0.5 * x; });
    CFlowTin tin;
    ASSERT_TRUE(tin.Build(t.points.data(), t.PointCount(), t.lines.data(), t.LineCount()));
    const int32_t clicked = LineOf(t, Node(t, 50, 40), Node(t, 50, 50));
    ASSERT_GT(clicked, 0);
    std::vector<uint8_t> marks;
    const int32_t count = FindCatchment(tin, clicked, &marks);
    ASSERT_EQ(marks.size(), static_cast<size_t>(t.LineCount()) + 1);
    int32_t marked = 0;
    for (int32_t i = 1; i <= t.LineCount(); ++i) {
        double x, y;
        Centroid(t, i, &x, &y);
        SCOPED_TRACE(testing::Message() << "line " << i << " at " << x << ", " << y);
        marked += marks[i];
        if (x > 50.0 && y > 40.0 && y < 50.0)
            EXPECT_EQ(marks[i], 1);
        if (x < 40.0)
            EXPECT_EQ(marks[i], 0);
    }
    EXPECT_EQ(marked, count);
}

TEST(WaterDivide, FlatGroundTakesEveryLine)
{
    const TestTin t = JitteredGrid(5, 5, 10.0, 1.0, 4, [](double, double) { return 7.0; });
    CFlowTin tin;
    ASSERT_TRUE(tin.Build(t.points.data(), t.PointCount(), t.lines.data(), t.LineCount()));
    std::vector<uint8_t> marks;
    EXPECT_EQ(FindCatchment(tin, 3, &marks), t.LineCount());
    EXPECT_EQ(FindCatchment(tin, 0, &marks), 0);
    EXPECT_TRUE(marks.empty());
}

TEST(WaterDivide, SearchReplacesClearsAndLeavesTheTinAsItWas)
{
    TestTin t = JitteredGrid(6, 6, 10.0, 1.0, 8, [](double x, double y) { return 0.5 * x + 0.1 * y; });
    t.lines[2].flag = 0x12345;                 // whatever the TIN keeps in its flag words stays
    const std::vector<stTriLine> before(t.lines.begin(), t.lines.end());
    const std::vector<stRndPoint> pointsBefore(t.points.begin(), t.points.end());
    DocTin doc(t);
    TraceWaterDivide(LineOf(t, Node(t, 0, 20), Node(t, 0, 30)), 0);
    const std::vector<uint8_t> first = g_WaterDivideMarks;
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(g_WaterDivideLineCount, t.LineCount());
    // A second search replaces the first catchment; it does not add to it.
    TraceWaterDivide(LineOf(t, Node(t, 0, 40), Node(t, 0, 50)), 0);
    ASSERT_EQ(g_WaterDivideMarks.size(), first.size());
    EXPECT_NE(g_WaterDivideMarks, first);
    TraceWaterDivide(0, 0);                    // no line: the shown catchment stays
    EXPECT_FALSE(g_WaterDivideMarks.empty());
    EXPECT_EQ(std::memcmp(before.data(), t.lines.data(), before.size() * sizeof(stTriLine)), 0);
    EXPECT_EQ(std::memcmp(pointsBefore.data(), t.points.data(), pointsBefore.size() * sizeof(stRndPoint)), 0);
    bool outlineKept = false;
    for (int32_t i = 1; i <= t.LineCount(); ++i)
        outlineKept |= t.lines[i].left == TRI_NO_SIDE;
    EXPECT_TRUE(outlineKept);
    TraceWaterDivide(-1, -1);
    EXPECT_TRUE(g_WaterDivideMarks.empty());
    EXPECT_EQ(g_WaterDivideLineCount, 0);
    TraceWaterDivide(-1, -1);                  // nothing shown: nothing changes
    EXPECT_TRUE(g_WaterDivideMarks.empty());
}

TEST(WaterDivide, ShownCatchmentBelongsToTheLinesAndPointsItWasFoundOn)
{
    // Every change keeps the line and point counts: the array and count alone
    // cannot tell the catchment's TIN from the changed one.
    struct Case {
        const char* name;
        void (*change)(TestTin& t);
        bool shown;
    };
    const Case cases[] = {
        {"unchanged", [](TestTin&) {}, true},
        {"a point's height", [](TestTin& t) { t.points[5].Z += 1.0; }, false},   // the slopes drain elsewhere
        {"two lines swapped", [](TestTin& t) { std::swap(t.lines[1], t.lines[2]); }, false},
        {"a line flipped",
         [](TestTin& t) {
             std::swap(t.lines[3].start, t.lines[3].end);
             std::swap(t.lines[3].left, t.lines[3].right);
         },
         false},
        {"a point moved in plan", [](TestTin& t) { t.points[5].X += 0.25; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestTin t = JitteredGrid(6, 6, 10.0, 1.0, 8, [](double x, double y) { return 0.5 * x + 0.1 * y; });
        DocTin doc(t);
        TraceWaterDivide(LineOf(t, Node(t, 0, 20), Node(t, 0, 30)), 0);
        ASSERT_NE(WaterDivideMarks(t.lines.data(), t.LineCount(), t.points.data(), t.PointCount()), nullptr);
        c.change(t);
        EXPECT_EQ(WaterDivideMarks(t.lines.data(), t.LineCount(), t.points.data(), t.PointCount()) != nullptr,
                  c.shown);
    }
}

namespace {

// The index of the test TIN's triangle holding (x, y), trying hint first; -1 off the TIN.
int TriangleAt(const TestTin& t, double x, double y, int hint)
{
    const auto holds = [&](int k) {
        const auto& tri = t.triangles[static_cast<size_t>(k)];
        const stRndPoint &a = t.points[tri[0]], &b = t.points[tri[1]], &c = t.points[tri[2]];
        const double bx = b.X - a.X, by = b.Y - a.Y, cx = c.X - a.X, cy = c.Y - a.Y, px = x - a.X, py = y - a.Y;
        const double det = bx * cy - by * cx;
        const double u = (px * cy - py * cx) / det, v = (bx * py - by * px) / det;
        return u >= 0 && v >= 0 && u + v <= 1;
    };
    if (hint >= 0 && holds(hint)) return hint;
    for (int k = 0; k < static_cast<int>(t.triangles.size()); ++k)
        if (holds(k)) return k;
    return -1;
}

// The triangles a brute-force steepest descent from (x, y) passes: steps of 2 cm
// down the slope of the triangle under the current place, until it leaves the
// TIN or stops falling (a pit, where it only circles).
std::vector<int> DescentTriangles(const TestTin& t, double x, double y)
{
    std::vector<int> passed;
    int k = TriangleAt(t, x, y, -1);
    double lowest = 1e300;
    int notLower = 0;
    for (int step = 0; step < 40000 && k >= 0 && notLower < 200; ++step) {
        if (passed.empty() || passed.back() != k) passed.push_back(k);
        const auto& tri = t.triangles[static_cast<size_t>(k)];
        const stRndPoint &a = t.points[tri[0]], &b = t.points[tri[1]], &c = t.points[tri[2]];
        const double bx = b.X - a.X, by = b.Y - a.Y, cx = c.X - a.X, cy = c.Y - a.Y;
        const double det = bx * cy - by * cx;
        const double gx = ((b.Z - a.Z) * cy - (c.Z - a.Z) * by) / det;
        const double gy = (bx * (c.Z - a.Z) - cx * (b.Z - a.Z)) / det;
        const double g = std::hypot(gx, gy);
        if (g < 1e-12) break;
        const double z = a.Z + gx * (x - a.X) + gy * (y - a.Y);
        notLower = z < lowest - 1e-6 ? 0 : notLower + 1;
        lowest = std::min(lowest, z);
        x -= 0.02 * gx / g, y -= 0.02 * gy / g;
        k = TriangleAt(t, x, y, k);
    }
    return passed;
}

} // namespace

// On a rolling TIN at survey coordinates: every triangle whose water, followed
// by a brute-force steepest descent from its centre, reaches the clicked line's
// triangle lies inside the catchment, and the catchment leaves out some of the TIN.
TEST(WaterDivide, FarCoordinatesCatchmentHoldsTheBasinABruteForceDescentFinds)
{
    const TestTin t = JitteredGrid(8, 8, 10.0, 1.5, 5, Rolling, FAR_X, FAR_Y);
    CFlowTin tin;
    ASSERT_TRUE(tin.Build(t.points.data(), t.PointCount(), t.lines.data(), t.LineCount()));
    const size_t n = t.triangles.size();
    std::vector<std::vector<int>> paths(n);
    std::vector<int> reached(n, 0);
    for (size_t k = 0; k < n; ++k) {
        const auto& tri = t.triangles[k];
        const double x = (t.points[tri[0]].X + t.points[tri[1]].X + t.points[tri[2]].X) / 3.0;
        const double y = (t.points[tri[0]].Y + t.points[tri[1]].Y + t.points[tri[2]].Y) / 3.0;
        paths[k] = DescentTriangles(t, x, y);
        std::sort(paths[k].begin(), paths[k].end());
        paths[k].erase(std::unique(paths[k].begin(), paths[k].end()), paths[k].end());
        for (int passed : paths[k]) ++reached[static_cast<size_t>(passed)];
    }
    // The triangle most descents pass, and a line that has it on its right.
    const int clicked = static_cast<int>(std::max_element(reached.begin(), reached.end()) - reached.begin());
    ASSERT_GT(reached[static_cast<size_t>(clicked)], 5);
    const auto key = [](int32_t a, int32_t b, int32_t c) {
        std::array<int32_t, 3> k{a, b, c};
        std::sort(k.begin(), k.end());
        return k;
    };
    std::map<std::array<int32_t, 3>, int> triangleOf;
    for (size_t k = 0; k < n; ++k) triangleOf[key(t.triangles[k][0], t.triangles[k][1], t.triangles[k][2])] = static_cast<int>(k);
    std::vector<int> lineTriangle(static_cast<size_t>(t.LineCount()) + 1, -1);
    int32_t line = 0;
    for (int32_t i = 1; i <= t.LineCount(); ++i) {
        const stTriLine& l = t.lines[i];
        if (l.right == TRI_NO_SIDE) continue;
        lineTriangle[static_cast<size_t>(i)] = triangleOf[key(l.start, l.end, l.right)];
        if (!line && lineTriangle[static_cast<size_t>(i)] == clicked) line = i;
    }
    ASSERT_GT(line, 0);
    std::vector<uint8_t> marks;
    ASSERT_GT(FindCatchment(tin, line, &marks), 0);
    std::vector<char> inside(n, 0);
    for (int32_t i = 1; i <= t.LineCount(); ++i)
        if (marks[static_cast<size_t>(i)] && lineTriangle[static_cast<size_t>(i)] >= 0)
            inside[static_cast<size_t>(lineTriangle[static_cast<size_t>(i)])] = 1;
    size_t basin = 0, outside = 0;
    for (size_t k = 0; k < n; ++k) {
        const bool drains = std::find(paths[k].begin(), paths[k].end(), clicked) != paths[k].end();
        basin += drains;
        outside += !inside[k];
        if (drains) EXPECT_TRUE(inside[k]) << "triangle " << k;
    }
    EXPECT_GT(basin, 5u);
    EXPECT_GT(outside, 0u);
}
