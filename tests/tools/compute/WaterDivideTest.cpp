// The catchment search: on a plane, on flat ground, replacing and clearing the
// shown catchment, and the TIN left byte for byte as it was.

#include "app/DataStore.h"
#include "tests/tin/TestTin.h"
#include "tools/FlowLines.h"
#include "tools/WaterDivide.h"

#include <gtest/gtest.h>

#include <cmath>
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

TEST(WaterDivide, ShownCatchmentBelongsToTheLinesAndPlanItWasFoundOn)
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
        {"a point's height", [](TestTin& t) { t.points[5].Z += 1.0; }, true},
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
