// Owner flags on TINs made by CalcTin, the marking of bad triangles and the
// orientation repair, on triangles planted so that all three of their lines see
// them from the left (owned by no line), as a faulty merge leaves them. The
// reports are read without windows.

#include "app/EditState.h"
#include "app/StartValues.h"
#include "platform/kernel/TestSwitches.h"
#include "tests/support/Utf8.h"
#include "tests/tin/TinArraysFixture.h"
#include "tests/tin/UnownedTriangles.h"
#include "tin/LineTriangleIndex.h"
#include "tin/TinCheck.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <iterator>
#include <vector>

namespace {

class TinCheckTest : public TinReportedTest {};

TEST_F(TinCheckTest, EveryTriangleOfATinHasExactlyOneOwner)
{
    const std::function<void()> loads[] = {
        [this] { MakeTin(SquareOutline(100), UniformSites(1000, 0.5, 99.5, 31)); },
        [this] { MakeTin(SquareOutline(31), LatticeSites(30)); },
        [this] { MakeTin(CombOutline(), UniformSites(1000, 0.3, 99.7, 32)); },
    };
    for (size_t c = 0; c < std::size(loads); ++c) {
        SCOPED_TRACE(c);
        loads[c]();
        int32_t owners = 0;
        EXPECT_EQ(OwnedTriangles(&owners), TriangleSet());
        EXPECT_EQ(owners, static_cast<int32_t>(TriangleSet().size()));
    }
}

TEST_F(TinCheckTest, MarkingNamesTheFirstBadLineAndLeavesTheViewAndTheUserAlone)
{
    reports.ClearMessageBoxes();
    MakeTin(SquareOutline(100), UniformSites(300, 0.5, 99.5, 33));
    g_View3D = 1;
    g_ViewCenterX = g_ViewCenterY = -1;
    int32_t first = -5;
    EXPECT_EQ(MarkBadTriangles(&first), 0);
    EXPECT_EQ(first, 0);

    std::vector<int32_t> used;
    const std::vector<int32_t> planted = PlantUnownedTriangle(used);
    ASSERT_EQ(planted.size(), 3u);
    EXPECT_EQ(MarkBadTriangles(&first), 3);
    EXPECT_EQ(first, *std::min_element(planted.begin(), planted.end()));
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(g_View3D, 1);
    EXPECT_EQ(g_ViewCenterX, -1);
    EXPECT_EQ(g_ViewCenterY, -1);
}

TEST_F(TinCheckTest, OrientationRepairTurnsLinesBackForFivePassesThenMarksWhatIsLeft)
{
    struct Case {
        const char* name;
        int planted;
        uint8_t quiet;
        bool repaired;
        size_t boxes;
    };
    for (const Case c : {Case{"one triangle", 1, 0, true, 0}, Case{"six triangles", 6, 0, false, 1},
                         Case{"six triangles, quiet", 6, 1, false, 0}}) {
        SCOPED_TRACE(c.name);
        reports.ClearMessageBoxes();
        MakeTin(SquareOutline(100), UniformSites(400, 0.5, 99.5, 34));
        const TriangleSetT triangles = TriangleSet();
        std::vector<int32_t> used;
        for (int i = 0; i < c.planted; ++i) ASSERT_EQ(PlantUnownedTriangle(used).size(), 3u);
        g_PickPointA = g_PickPointB = 0;

        EXPECT_EQ(RepairTinOrientation(c.quiet), c.repaired);
        ASSERT_EQ(BoxTexts().size(), c.boxes);
        if (c.boxes) {
            EXPECT_EQ(BoxTexts()[0], U8(u8"三角網発生に問題があります\n再計算が必要です"));
            EXPECT_EQ(reports.MessageBoxes()[0].type, static_cast<UINT>(MB_OK | MB_ICONQUESTION));
        }
        EXPECT_EQ(TriangleSet(), triangles);
        int32_t owners = 0, negated = 0;
        const TriangleSetT owned = OwnedTriangles(&owners);
        for (int32_t i = 1; i <= g_TriLineCount; ++i) negated += g_TriLines[i].start < 0;
        if (c.repaired) {
            EXPECT_EQ(owned, triangles);
            EXPECT_EQ(CheckTinLines(), "");
        } else {
            EXPECT_EQ(owned.size() + 1, triangles.size());   // five turned back, one left
        }
        EXPECT_EQ(negated, c.repaired ? 0 : 3);
        EXPECT_EQ(g_PickPointA, 0);
        EXPECT_EQ(g_PickPointB, 0);
    }
}

} // namespace

// A unit square in two triangles, checked on the points and on other
// coordinates alike: a triangle turned over or flat is counted once however many
// of its lines see it, hole marks are read through, and apexes that name no
// point (and the left copy of a merged surface's right apex) are passed over.
TEST(TurnedTriangles, CountedOnceAndNamedByTheFirstLineThatSeesThem)
{
    struct Case {
        const char* what;
        double x2, y2;                      // point 2; the others at (0, 0), (1, 1), (0, 1)
        std::vector<stTriLine> lines;
        int32_t count;
        std::array<int32_t, 3> first;
    };
    const std::vector<stTriLine> square = {
        {1, 3, 4, 2, 0}, {3, 2, TRI_NO_SIDE, 1, 0}, {2, 1, TRI_NO_SIDE, 3, 0}, {4, 3, TRI_NO_SIDE, 1, 0},
        {1, 4, TRI_NO_SIDE, 3, 0}};
    std::vector<stTriLine> holes = square;
    for (stTriLine& l : holes) l.start = -l.start, l.end = -l.end, l.right = -l.right;
    std::vector<stTriLine> odd = square;
    odd[0].left = 2;          // a merged surface's line without a left triangle
    odd[1].right = 99;        // beyond the points
    odd[2].right = 0;         // not yet found
    const Case cases[] = {
        {"the square", 1, 0, square, 0, {0, 0, 0}},
        {"hole marks", 1, 0, holes, 0, {0, 0, 0}},
        {"apexes that name no triangle", 1, 0, odd, 0, {0, 0, 0}},
        {"point 2 across the diagonal", 0.4, 0.6, square, 1, {1, 3, 2}},
        {"point 2 on the diagonal", 0.5, 0.5, square, 1, {1, 3, 2}},
        {"turned, with hole marks", 0.4, 0.6, holes, 1, {1, 3, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stRndPoint points[5] = {};
        const double at[5][2] = {{0, 0}, {0, 0}, {c.x2, c.y2}, {1, 1}, {0, 1}};
        std::vector<double> xy;
        for (int k = 0; k < 5; ++k) {
            points[k].X = at[k][0];
            points[k].Y = at[k][1];
            xy.push_back(at[k][0]);
            xy.push_back(at[k][1]);
        }
        std::vector<stTriLine> lines = {stTriLine{}};
        lines.insert(lines.end(), c.lines.begin(), c.lines.end());
        const int32_t count = static_cast<int32_t>(c.lines.size());
        for (const stTurnedTriangles& found : {FindTurnedTriangles(points, 4, lines.data(), count),
                                               FindTurnedTriangles(xy.data(), 4, lines.data(), count)}) {
            EXPECT_EQ(found.count, c.count);
            EXPECT_EQ((std::array<int32_t, 3>{found.first[0], found.first[1], found.first[2]}), c.first);
        }
    }
}


// A point moved in the unit square of two triangles turns only triangles it is a
// corner of: the lines at it see them, and the change of their turned count is
// the change of the whole TIN's, with a triangle elsewhere turned already or not.
TEST(TurnedTriangles, TheLinesAtAMovedPointTellTheChangeOfTheWholeTin)
{
    const std::vector<stTriLine> lines = {
        stTriLine{}, {1, 3, 4, 2, 0}, {3, 2, TRI_NO_SIDE, 1, 0}, {2, 1, TRI_NO_SIDE, 3, 0},
        {-4, -3, TRI_NO_SIDE, -1, 0}, {1, 4, TRI_NO_SIDE, 3, 0}};
    const int32_t count = static_cast<int32_t>(lines.size()) - 1;
    struct Case {
        const char* what;
        double x2, y2;       // point 2 before the move; the others at (0, 0), (1, 1), (0, 1)
        int32_t moved;
        double x, y;         // where it goes
        std::vector<int32_t> linesAt;
        int32_t change;
    };
    const Case cases[] = {
        {"point 4 across the diagonal", 1, 0, 4, 0.6, 0.4, {1, 4, 5}, 1},
        {"point 4 across, point 2 turned already", 0.4, 0.6, 4, 0.6, 0.4, {1, 4, 5}, 1},
        {"point 2 back the right way", 0.4, 0.6, 2, 1, 0, {1, 2, 3}, -1},
        {"point 1 within its triangles", 1, 0, 1, 0.1, 0.2, {1, 2, 3, 4, 5}, 0},
        {"point 3 past both corners", 1, 0, 3, -1, -1, {1, 2, 3, 4, 5}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stRndPoint points[5] = {};
        const double at[5][2] = {{0, 0}, {0, 0}, {c.x2, c.y2}, {1, 1}, {0, 1}};
        for (int k = 0; k < 5; ++k) {
            points[k].X = at[k][0];
            points[k].Y = at[k][1];
        }
        const std::vector<int32_t> around = LinesAtPoint(lines.data(), count, c.moved);
        EXPECT_EQ(around, c.linesAt);
        const int32_t wholeBefore = FindTurnedTriangles(points, 4, lines.data(), count).count;
        const int32_t aroundBefore = FindTurnedTriangles(points, 4, lines.data(), around).count;
        points[c.moved].X = c.x;
        points[c.moved].Y = c.y;
        const int32_t whole = FindTurnedTriangles(points, 4, lines.data(), count).count - wholeBefore;
        EXPECT_EQ(whole, c.change);
        EXPECT_EQ(FindTurnedTriangles(points, 4, lines.data(), around).count - aroundBefore, c.change);
    }
}
