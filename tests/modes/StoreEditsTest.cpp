// The store edits of the point tools on the document's arrays: deleting unused
// points with the TIN and the outline renumbered, the rectangle selection and
// what each tool does with it, the base-line pick, parallel points and the
// outline offset. Questions are answered by the headless user; no frame.

#include "app/StoreEdits.h"

#include "app/DataStore.h"
#include "app/DocumentFiles.h"
#include "app/EditState.h"
#include "app/PointHeight.h"
#include "app/StartValues.h"
#include "modes/AppendPoint.h"
#include "app/EditPoint.h"
#include "app/PickLists.h"
#include "platform/testkit/HeadlessUi.h"
#include "points/VisiblePoints.h"
#include "resources/ProgramResources.h"
#include "tests/support/DocumentArrays.h"
#include "tests/support/PlanView.h"
#include "tests/support/Utf8.h"
#include "ui/PointInputSettings.h"
#include "viewer/SilentRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

class StoreEdits : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTerravaResources();
        FreeDocumentArrays();
        g_RndCapacity = 200;
        g_TriLineCapacity = 100;
        InitDocumentData();
        g_VisiblePointCount = 0;
        g_RndCount = g_TriLineCount = 0;
        g_EditOp = g_RndEditMode = g_TriEditMode = 0;
        g_PickPointA = g_PickPointB = 0;
        std::memset(g_PickList, 0, sizeof(g_PickList));
        std::memset(g_PickList2, 0, sizeof(g_PickList2));
        std::memset(g_NewPointName, 0, sizeof(g_NewPointName));
        g_NewPointFlag1 = g_NewPointFlag3 = 0;
        // A plan view of 200 x 200 pixels, 10 pixels a metre, centred on (5, 5):
        // the world point (X, Y) shows at (100 + 10 (Y - 5), 100 - 10 (X - 5)).
        LoadPlanView(200, 200, 10, 5, 5);
    }
    void TearDown() override
    {
        FreeDocumentArrays();
        g_RndCount = g_TriLineCount = 0;
        g_EditOp = g_RndEditMode = g_TriEditMode = 0;
        g_SilentRun = 0;
        for (int vk : {VK_INSERT, VK_DELETE, 0x20, int('C')}) ui.SetKeyDown(vk, false);
    }
    static void Load(const std::vector<stTestPoint>& points) { LoadTestPoints(points); }
    static CPoint Pixel(double X, double Y) { return PlanPixel(X, Y); }
    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> texts;
        for (const MessageBoxRecord& r : ui.MessageBoxes()) texts.push_back(r.text);
        return texts;
    }

    HeadlessUi ui;
};

// ---- Unused points ------------------------------------------------------------------------------

// The square (0,0)-(10,10) as outline 2-4-6-8 (counter-clockwise on the map),
// its centre 7, four triangles around it with one hole line; unused points
// between them: 1 invalid inside, 3 valid outside, 5 valid inside, 9 invalid
// outside, 10 valid inside.
class UnusedPoints : public StoreEdits {
protected:
    void SetUp() override
    {
        StoreEdits::SetUp();
        Load({{5, 2, 1, "a", 1},
              {0, 0, 2, "A", 0},
              {20, 20, 3, "b", 0},
              {0, 10, 4, "B", 0},
              {3, 3, 5, "c", 0},
              {10, 10, 6, "C", 1},
              {5, 5, 7, "M", 0},
              {10, 0, 8, "D", 0},
              {-5, -5, 9, "d", 1},
              {6, 6, 10, "e", 0}});
        const std::vector<int32_t> outline = {4, 2, 4, 6, 8, 2, 0};
        std::copy(outline.begin(), outline.end(), g_BndList);
        for (int32_t k : {2, 4, 6, 8}) g_RndPoints[k].state = RND_STATE_OUTLINE;
        const stTriLine lines[] = {{2, 4, TRI_NO_SIDE, 7, 0}, {4, 6, TRI_NO_SIDE, 7, 0}, {6, 8, TRI_NO_SIDE, 7, 0},
                                   {8, 2, TRI_NO_SIDE, 7, 0}, {7, 2, 8, 4, 0},          {7, 4, 2, 6, 0},
                                   {-7, -6, -4, -8, 0},       {7, 8, 6, 2, 0}};
        std::copy(std::begin(lines), std::end(lines), g_TriLines + 1);
        g_TriLineCount = 8;
        WriteTriLineEndRecord(g_TriLines, 8);
        g_RndValid = -1;
    }
    // The coordinates each line field and outline entry names, with the signs
    // and TRI_NO_SIDE: "x,y" per field.
    static std::vector<std::string> Geometry()
    {
        auto name = [](int32_t v) {
            if (v == TRI_NO_SIDE) return std::string("none");
            const stRndPoint& p = g_RndPoints[TriPoint(v)];
            return std::string(v < 0 ? "-" : "+") + std::to_string(p.X) + "," + std::to_string(p.Y);
        };
        std::vector<std::string> g;
        for (int32_t i = 1; i <= g_TriLineCount; ++i) {
            const stTriLine& l = g_TriLines[i];
            g.push_back(name(l.start) + " " + name(l.end) + " " + name(l.left) + " " + name(l.right));
        }
        for (int32_t i = 1; i <= g_BndList[0] + 1; ++i) g.push_back("outline " + name(g_BndList[i]));
        return g;
    }
    static std::string Names()
    {
        std::string s;
        for (int32_t k = 1; k <= g_RndCount; ++k) s += g_RndPoints[k].name;
        return s;
    }
};

TEST_F(UnusedPoints, AnswersDecideWhichUnusedPointsGo)
{
    struct Case {
        const char* name;
        bool outline;
        int silent;
        std::vector<int> answers;
        std::string question;
        std::string kept;   // names of the points afterwards, in order
    };
    const std::string outsideToo = U8(u8"外周外の点も削除しますか ?");
    const std::string unused = U8(u8"未使用点を削除します。");
    const Case cases[] = {
        {"outline, No: invalid ones only", true, 0, {IDNO}, outsideToo, "AbBcCMDe"},
        {"outline, Yes: valid ones outside too", true, 0, {IDYES}, outsideToo, "ABcCMDe"},
        {"outline, Cancel: nothing", true, 0, {IDCANCEL}, outsideToo, "aAbBcCMDde"},
        {"no outline, Yes: invalid ones only", false, 0, {IDYES}, unused, "AbBcCMDe"},
        {"no outline, No: nothing", false, 0, {IDNO}, unused, "aAbBcCMDde"},
        {"silent run: no question, outside too", true, 1, {}, "", "ABcCMDe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        if (!c.outline) {
            g_BndList[0] = 2;
            g_BndList[3] = g_BndList[4] = 0;
        }
        g_SilentRun = c.silent;
        const std::vector<std::string> before = Geometry();
        ui.ClearMessageBoxes();
        ui.AnswerMessageBoxes(c.answers);
        DeleteUnusedPoints();
        EXPECT_EQ(Boxes(), c.question.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.question});
        EXPECT_EQ(Names(), c.kept);
        EXPECT_EQ(g_RndPoints[g_RndCount + 1].clipCode, RND_END_MARK);
        EXPECT_EQ(Geometry(), before);   // the TIN and the outline name the same places
        TearDown();
    }
}

TEST_F(UnusedPoints, RenumbersTheOutlineAndTinAndRecomputesTheRange)
{
    ui.AnswerMessageBoxes({IDYES});
    DeleteUnusedPoints();
    ASSERT_EQ(g_RndCount, 7);   // A b→gone: A B c C M D e
    EXPECT_EQ(std::vector<int32_t>(g_BndList, g_BndList + 7), (std::vector<int32_t>{4, 1, 2, 4, 6, 1, 0}));
    EXPECT_EQ(g_TriLines[7].start, -5);   // the hole line keeps its signs
    EXPECT_EQ(g_TriLines[7].left, -2);
    EXPECT_EQ(g_TriLines[1].left, TRI_NO_SIDE);
    EXPECT_EQ(g_RndZMin, 2);
    EXPECT_EQ(g_RndZMax, 10);
}

// The range afterwards is that of the points in use, as reading the file
// makes it: an outline corner kept without a height gives it no 0.
TEST_F(UnusedPoints, TheRangeLeavesOutAKeptPointWithoutAHeight)
{
    g_RndPoints[2].Z = 0, g_RndPoints[2].flag1 = 1;   // corner A read without a height
    ui.AnswerMessageBoxes({IDYES});
    DeleteUnusedPoints();
    ASSERT_EQ(g_RndCount, 7);
    EXPECT_EQ(g_RndZMin, 4);
    EXPECT_EQ(g_RndZMax, 10);
}

TEST_F(UnusedPoints, NothingLeftMeansNoPointsLoaded)
{
    Load({{0, 0, 1, "x", 1}, {1, 1, 2, "y", 1}});
    g_BndList[0] = 0;
    g_TriLineCount = 0;
    ui.AnswerMessageBoxes({IDYES});
    DeleteUnusedPoints();
    EXPECT_EQ(g_RndCount, 0);
    EXPECT_EQ(g_RndValid, 0);
    EXPECT_EQ(g_RndPoints[1].clipCode, RND_END_MARK);
}

TEST_F(UnusedPoints, ALargelyEmptyArrayShrinks)
{
    ASSERT_EQ(ResizeRndArray(400100), 0);
    g_RndCapacity = 400100;
    ui.AnswerMessageBoxes({IDNO});
    DeleteUnusedPoints();
    EXPECT_EQ(g_RndCount, 8);
    EXPECT_EQ(g_RndCapacity, 8 + RND_SHRINK_SPARE);
    EXPECT_EQ(Names(), "AbBcCMDe");
}

TEST_F(UnusedPoints, DeleteOnePointMovesTheRestDown)
{
    DeleteRandomPointAt(3);
    EXPECT_EQ(g_RndCount, 9);
    EXPECT_EQ(Names(), "aABcCMDde");
    EXPECT_EQ(g_RndPoints[10].clipCode, RND_END_MARK);
    DeleteRandomPointAt(0);
    DeleteRandomPointAt(10);
    EXPECT_EQ(g_RndCount, 9);
}

// ---- Rectangle selection --------------------------------------------------------------------------

// Points 1-4 at the corners of the square (2,2)-(8,8), 1 an outline point, 2
// kept out with a height; point 5 outside at (20, 20). The rectangle around
// the square holds 1-4.
class RectSelection : public StoreEdits {
protected:
    void SetUp() override
    {
        StoreEdits::SetUp();
        Load({{2, 2, 1, "p1", 0}, {2, 8, 1, "p2", 1}, {8, 8, 1, "p3", 0}, {8, 2, 1, "p4", 0}, {20, 20, 1, "p5", 0}});
        g_RndPoints[1].state = RND_STATE_OUTLINE;
        rect = CRect(Pixel(9, 1), Pixel(1, 9));
    }
    static std::vector<int> Flags()
    {
        std::vector<int> f;
        for (int32_t k = 1; k <= 5; ++k) f.push_back(g_RndPoints[k].flag1);
        return f;
    }
    // The validity tool over the rectangle with key held (0: none), its
    // message boxes answered as given; the points it selected.
    int32_t SelectHolding(int key, const std::vector<int>& answers)
    {
        g_RndEditMode = 5;
        if (key) ui.SetKeyDown(key, true);
        ui.ClearMessageBoxes();
        ui.AnswerMessageBoxes(answers);
        const int32_t selected = SelectPointsInRect(rect.left, rect.top, rect.right, rect.bottom);
        if (key) ui.SetKeyDown(key, false);
        return selected;
    }
    CRect rect;
};

TEST_F(RectSelection, TheValidityToolFollowsTheKeysHeld)
{
    g_RndEditMode = 5;
    struct Case {
        const char* name;
        int key;
        std::vector<int> answers;
        size_t questions;
        std::vector<int> flags;
        std::string name1, name5;
    };
    const Case cases[] = {
        {"Insert: all valid, no question", VK_INSERT, {}, 0, {0, 0, 0, 0, 0}, "p1", "p5"},
        {"Delete: invalid but the outline point", VK_DELETE, {}, 0, {0, 1, 1, 1, 0}, "p1", "p5"},
        {"no key, Yes: inverted but the outline point", 0, {IDYES}, 1, {0, 0, 1, 1, 0}, "p1", "p5"},
        {"no key, No: nothing", 0, {IDNO}, 1, {0, 1, 0, 0, 0}, "p1", "p5"},
        {"a letter: the name only", 'C', {}, 0, {0, 1, 0, 0, 0}, "_C", "p5"},
        {"the space bar: empty names", 0x20, {}, 0, {0, 1, 0, 0, 0}, "", "p5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        EXPECT_EQ(SelectHolding(c.key, c.answers), 4);
        EXPECT_EQ(ui.MessageBoxes().size(), c.questions);
        EXPECT_EQ(Flags(), c.flags);
        EXPECT_STREQ(g_RndPoints[1].name, c.name1.c_str());
        EXPECT_STREQ(g_RndPoints[5].name, c.name5.c_str());
        for (int32_t k = 1; k <= 5; ++k) EXPECT_EQ(g_RndPoints[k].state & RND_STATE_MARKED, 0) << k;
    }
}

// A point without a height (flag 1, Z 0) is not taken into the TIN by the
// Insert key or the toggle; one message counts it.
TEST_F(RectSelection, TheValidityToolKeepsAPointWithoutHeightOut)
{
    const struct {
        const char* name;
        int key;
        std::vector<int> answers;
        std::vector<int> flags;
    } cases[] = {{"Insert", VK_INSERT, {}, {0, 1, 0, 0, 0}}, {"no key, Yes", 0, {IDYES}, {0, 1, 1, 1, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        g_RndPoints[2].Z = 0;
        EXPECT_EQ(SelectHolding(c.key, c.answers), 4);
        EXPECT_EQ(Flags(), c.flags);
        ASSERT_EQ(ui.MessageBoxes().size(), c.answers.size() + 1);
        EXPECT_EQ(ui.MessageBoxes().back().text.rfind(U8(u8"標高のない点 1 点 (例: 点 2)"), 0), 0u);
    }
}

TEST_F(RectSelection, HoleToolsMarkTheLinesBetweenSelectedPoints)
{
    const stTriLine lines[] = {{1, 2, TRI_NO_SIDE, 3, 0}, {3, 1, 4, 2, 0}, {3, 5, TRI_NO_SIDE, 1, 0}};
    std::copy(std::begin(lines), std::end(lines), g_TriLines + 1);
    g_TriLineCount = 3;
    g_TriEditMode = 53;
    g_DataModified = 0;
    ui.AnswerMessageBoxes({IDYES});
    EXPECT_EQ(SelectPointsInRect(rect.right, rect.bottom, rect.left, rect.top), 4);   // corners in any order
    EXPECT_EQ(ui.MessageBoxes().back().text, U8(u8"選択範囲を中抜登録します"));
    EXPECT_EQ(ui.MessageBoxes().back().caption, U8(u8"確認"));
    EXPECT_EQ(g_TriLines[1].start, -1);
    EXPECT_EQ(g_TriLines[1].left, TRI_NO_SIDE);
    EXPECT_EQ(g_TriLines[2].left, -4);
    EXPECT_EQ(g_TriLines[3].start, 3);   // point 5 lies outside
    EXPECT_EQ(g_DataModified, -1);

    g_TriEditMode = 54;
    g_DataModified = 0;
    ui.AnswerMessageBoxes({IDNO});
    SelectPointsInRect(rect.left, rect.top, rect.right, rect.bottom);
    EXPECT_EQ(g_TriLines[1].start, -1);   // No keeps the holes
    EXPECT_EQ(g_DataModified, -1);        // but the data count as changed
    ui.AnswerMessageBoxes({IDYES});
    SelectPointsInRect(rect.left, rect.top, rect.right, rect.bottom);
    EXPECT_EQ(g_TriLines[1].start, 1);
    EXPECT_EQ(g_TriLines[2].left, 4);

    // The hole line tool takes no rectangles; an empty rectangle finds nothing.
    g_EditOp = 4;
    g_TriEditMode = 5;
    EXPECT_EQ(SelectPointsInRect(rect.left, rect.top, rect.right, rect.bottom), 0);
    g_EditOp = 0;
    g_TriEditMode = 53;
    const CPoint empty = Pixel(15, 15);
    EXPECT_EQ(SelectPointsInRect(empty.x, empty.y, empty.x + 3, empty.y + 3), 0);
}

TEST_F(RectSelection, TheBoundaryOfTheMarkedLinesClosesIntoARing)
{
    // A square 1-2-3-4 around its centre 5: four outer lines (no triangle on
    // their left) and four spokes.
    Load({{0, 0, 0, "", 0}, {0, 10, 0, "", 0}, {10, 10, 0, "", 0}, {10, 0, 0, "", 0}, {5, 5, 0, "", 0}});
    const int32_t fan[][4] = {{1, 5, 2, 4}, {1, 2, 999999999, 5}, {2, 5, 3, 1}, {2, 3, 999999999, 5},
                              {3, 5, 4, 2}, {3, 4, 999999999, 5}, {4, 5, 1, 3}, {4, 1, 999999999, 5}};
    EXPECT_EQ(ChainSelectionBoundary(fan, 8), 4);
    EXPECT_EQ(std::vector<int32_t>(g_PickList, g_PickList + 7), (std::vector<int32_t>{4, 1, 2, 3, 4, 1, 0}));
    for (int32_t k = 1; k <= 4; ++k) EXPECT_NE(g_RndPoints[k].state & RND_STATE_PICK1, 0) << k;
    EXPECT_EQ(g_RndPoints[5].state & RND_STATE_PICK1, 0);
    // Without one outer line the boundary does not close.
    const int32_t open[][4] = {{1, 5, 2, 4}, {1, 2, 999999999, 5}, {2, 5, 3, 1}, {2, 3, 999999999, 5},
                               {3, 5, 4, 2}, {3, 4, 999999999, 5}, {4, 5, 1, 3}};
    EXPECT_EQ(ChainSelectionBoundary(open, 7), 0);
    EXPECT_EQ(g_PickList[0], 0);
    EXPECT_EQ(g_RndPoints[1].state & RND_STATE_PICK1, 0);
}

// ---- Base line and parallel points ------------------------------------------------------------------

// The bent base line P1 (0,0) -> P2 (10,0) -> P3 (10,10): north, then east;
// elevations 1, 2, 3.
class ParallelPoints : public StoreEdits {
protected:
    void SetUp() override
    {
        StoreEdits::SetUp();
        Load({{0, 0, 1, "P1", 0}, {10, 0, 2, "P2", 0}, {10, 10, 3, "P3", 0}});
        const std::vector<int32_t> base = {3, 1, 2, 3, 0};
        std::copy(base.begin(), base.end(), g_PickList2);
        std::strcpy(g_NewPointName, "NEW");
        g_NewPointFlag3 = 3;
    }
    // X, Y, Z of the new points (after the three base points).
    static std::vector<std::array<double, 3>> Added()
    {
        std::vector<std::array<double, 3>> v;
        for (int32_t k = 4; k <= g_RndCount; ++k) v.push_back({g_RndPoints[k].X, g_RndPoints[k].Y, g_RndPoints[k].Z});
        return v;
    }
    static void ExpectPoints(const std::vector<std::array<double, 3>>& expected)
    {
        const auto got = Added();
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i)
            for (int j = 0; j < 3; ++j) EXPECT_NEAR(got[i][j], expected[i][j], 1e-9) << i << " " << j;
    }
};

TEST_F(ParallelPoints, TheBaseLineIsPickedAndTakenBackByClicks)
{
    Load({{0, 0, 1, "P1", 0}, {10, 0, 2, "P2", 0}, {10, 10, 3, "P3", 0}});
    g_PickList2[0] = 0;
    const CPoint p1 = Pixel(0, 0), p2 = Pixel(10, 0);
    PickPolylinePoint(0, p1.x + 2, p1.y + 1);
    PickPolylinePoint(0, p2.x, p2.y);
    EXPECT_EQ(std::vector<int32_t>(g_PickList2, g_PickList2 + 4), (std::vector<int32_t>{2, 1, 2, 0}));
    EXPECT_EQ(g_PickPointA, 1);
    EXPECT_NE(g_RndPoints[2].state & RND_STATE_PICK2, 0);
    PickPolylinePoint(0, p1.x, p1.y);             // not the last: nothing
    PickPolylinePoint(MK_SHIFT, p2.x, p2.y);      // Shift: nothing
    EXPECT_EQ(g_PickList2[0], 2);
    PickPolylinePoint(0, p2.x, p2.y);             // the last again: taken back
    EXPECT_EQ(std::vector<int32_t>(g_PickList2, g_PickList2 + 3), (std::vector<int32_t>{1, 1, 0}));
    EXPECT_EQ(g_RndPoints[2].state & RND_STATE_PICK2, 0);
    EXPECT_EQ(g_DataModified, -1);
}

TEST_F(ParallelPoints, OffsetVerticesMeetAtTheMitrePoint)
{
    // Offset +1 to the right: the first leg (north) moves east to Y = 1, the
    // second (east) moves south to X = 9; they meet at (9, 1).
    const double cornerX = 10 - 1, cornerY = 0 + 1;
    ui.AnswerMessageBoxes({IDYES});
    EXPECT_TRUE(AddParallelPoints(1.0, PARALLEL_ENDS_ONLY, 0, 0, PARALLEL_Z_DIFFERENCE, 0.5, 0, 0, 0));
    ExpectPoints({{0, 1, 1.5}, {cornerX, cornerY, 2.5}, {9, 10, 3.5}});
    EXPECT_EQ(std::vector<int32_t>(g_PickList, g_PickList + 5), (std::vector<int32_t>{3, 4, 5, 6, 0}));
    EXPECT_STREQ(g_RndPoints[5].name, "NEW");
    EXPECT_EQ(g_RndPoints[5].flag3, 3);
    EXPECT_EQ(g_TakeBackCount, -3);
    EXPECT_EQ(ui.MessageBoxes().back().text, U8(u8"よろしいですか"));
}

TEST_F(ParallelPoints, MethodsSidesAndElevations)
{
    struct Case {
        const char* name;
        double offset;
        int method, divisions;
        double spacing;
        int zMethod;
        double dz, z, slope;
        int both;
        std::vector<std::array<double, 3>> points;
    };
    const Case cases[] = {
        {"both sides", 1, PARALLEL_ENDS_ONLY, 0, 0, PARALLEL_Z_GIVEN, 0, 7, 0, 1,
         {{0, 1, 7}, {9, 1, 7}, {9, 10, 7}, {0, -1, 7}, {11, -1, 7}, {11, 10, 7}}},
        {"on the base line, 4 divisions", 0, PARALLEL_DIVISIONS, 4, 0, PARALLEL_Z_DIFFERENCE, 0, 0, 0, 0,
         {{4, 0, 1.4}, {8, 0, 1.8}, {10, 2, 2.2}, {10, 6, 2.6}}},
        {"spacing 4 on the offset line, gradient", -2, PARALLEL_SPACING, 0, 4, PARALLEL_Z_SLOPE, 0, 0, 50, 0,
         {{0, -2, 2}, {12, -2, 3}, {12, 10, 4}, {4, -2, 2 + 4.0 / 12}, {8, -2, 2 + 8.0 / 12},
          {12, 2, 3 + 4.0 / 12}, {12, 6, 3 + 8.0 / 12}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        ui.AnswerMessageBoxes({IDYES});
        EXPECT_TRUE(AddParallelPoints(c.offset, c.method, c.divisions, c.spacing, c.zMethod, c.dz, c.z, c.slope, c.both));
        ExpectPoints(c.points);
    }
}

// A base point without a height has none to build on: a height by difference
// or gradient from it is refused naming the point, nothing made. By the TIN
// rule, where the TIN gives no height the points made from it have none (out
// of the TIN) and the question says how many; a given height makes them all.
TEST_F(ParallelPoints, ABasePointWithoutAHeightGivesNoHeightToBuildOn)
{
    g_RndPoints[2].Z = 0, g_RndPoints[2].flag1 = 1;
    for (const int zMethod : {PARALLEL_Z_DIFFERENCE, PARALLEL_Z_SLOPE}) {
        SCOPED_TRACE(zMethod);
        ui.ClearMessageBoxes();
        EXPECT_FALSE(AddParallelPoints(1.0, PARALLEL_ENDS_ONLY, 0, 0, zMethod, 0.5, 0, 10, 0));
        EXPECT_EQ(g_RndCount, 3);
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_EQ(ui.MessageBoxes().front().text,
                  U8(u8"点 2 (P2) には標高がありません。\n比高差・勾配では新しい点の標高を求められません。"
                     u8"指定標高 か 三角網から計算 で指定してください。"));
    }
    ui.ClearMessageBoxes();
    ui.AnswerMessageBoxes({IDYES});
    EXPECT_TRUE(AddParallelPoints(1.0, PARALLEL_ENDS_ONLY, 0, 0, PARALLEL_Z_TIN, 0.5, 0, 0, 0));
    ExpectPoints({{0, 1, 1.5}, {9, 1, 0}, {9, 10, 3.5}});
    EXPECT_EQ(g_RndPoints[4].flag1, 0);
    EXPECT_TRUE(RndPointWithoutHeight(g_RndPoints[5]));
    EXPECT_EQ(ui.MessageBoxes().back().text,
              U8(u8"三角網の外の 1 点は標高なしで作りました (三角網には入りません)。\nよろしいですか"));
    ui.AnswerMessageBoxes({IDYES});
    EXPECT_TRUE(AddParallelPoints(-1.0, PARALLEL_ENDS_ONLY, 0, 0, PARALLEL_Z_GIVEN, 0, 7, 0, 0));
    ASSERT_EQ(g_RndCount, 9);
    for (int32_t k = 7; k <= 9; ++k) EXPECT_EQ(g_RndPoints[k].Z, 7.0) << k;
}

TEST_F(ParallelPoints, NoTakesThePointsAwayAndNothingToAddAsksNothing)
{
    g_PickPointB = 2;
    ui.AnswerMessageBoxes({IDNO});
    EXPECT_FALSE(AddParallelPoints(1.0, PARALLEL_ENDS_ONLY, 0, 0, PARALLEL_Z_DIFFERENCE, 0, 0, 0, 0));
    EXPECT_EQ(g_RndCount, 3);
    EXPECT_EQ(g_RndPoints[4].clipCode, RND_END_MARK);   // the end mark moved back
    EXPECT_EQ(g_PickList[0], 0);
    EXPECT_EQ(g_PickPointB, 0);
    EXPECT_EQ(g_TakeBackCount, 0);

    ui.ClearMessageBoxes();
    EXPECT_FALSE(AddParallelPoints(0.0, PARALLEL_ENDS_ONLY, 0, 0, PARALLEL_Z_DIFFERENCE, 0, 0, 0, 0));
    EXPECT_TRUE(ui.MessageBoxes().empty());
    EXPECT_EQ(g_RndCount, 3);
}

TEST_F(ParallelPoints, TooManyPointsAreRefusedBeforeAnyIsMade)
{
    g_RndPoints[3].Y = 1e5;   // a base line of 100 km at 1 mm
    EXPECT_FALSE(AddParallelPoints(0.0, PARALLEL_SPACING, 0, 0.001, PARALLEL_Z_DIFFERENCE, 0, 0, 0, 0));
    EXPECT_EQ(ui.MessageBoxes().back().text, U8(u8"ランダムデータのメモリ確保に失敗しました。"));
    EXPECT_EQ(g_RndCount, 3);
}

// ---- Appends ---------------------------------------------------------------------------------------

TEST_F(StoreEdits, AnEditPointIsRefusedOnTopOfAnotherAndGetsTheTinHeight)
{
    // One triangle 1-2-3 with heights 10 + X + Y.
    Load({{0, 0, 10, ""}, {0, 10, 20, ""}, {10, 0, 20, ""}});
    const stTriLine lines[] = {{1, 2, TRI_NO_SIDE, 3, 0}, {2, 3, TRI_NO_SIDE, 1, 0}, {3, 1, TRI_NO_SIDE, 2, 0}};
    std::copy(std::begin(lines), std::end(lines), g_TriLines + 1);
    g_TriLineCount = 3;
    g_EditPoint = stRndPoint{};
    g_EditPoint.X = 0.2;   // 2 pixels from point 1
    g_EditPoint.Y = 0.1;
    EXPECT_EQ(AppendEditPoint(), 0);
    EXPECT_EQ(g_RndPoints[4].clipCode, RND_END_MARK);
    g_EditPoint.X = 2;
    g_EditPoint.Y = 3;
    EXPECT_EQ(AppendEditPoint(), 4);
    EXPECT_NEAR(g_RndPoints[4].Z, 15, 1e-9);
    EXPECT_EQ(g_RndCount, 3);   // the caller counts it
    g_EditPoint.Z = 7;
    EXPECT_EQ(AppendRandomPoint(), 4);   // as it is
    EXPECT_EQ(g_RndPoints[4].Z, 7);
    EXPECT_EQ(g_RndPoints[5].clipCode, RND_END_MARK);
    g_TriLineCount = 0;
}

// ---- Outline offset ----------------------------------------------------------------------------------

TEST_F(StoreEdits, TheOutlineGrowsOutwardByTheDistance)
{
    Load({{0, 0, 0, "", 0}, {0, 10, 0, "", 0}, {10, 10, 0, "", 0}, {10, 0, 0, "", 0}});
    const std::vector<int32_t> outline = {4, 1, 2, 3, 4, 1, 0};
    std::copy(outline.begin(), outline.end(), g_BndList);
    std::vector<stRndPoint> out(OFFSET_OUTLINE_ROOM);
    ASSERT_EQ(OffsetOutlinePolygon(1.0, out.data()), 4);
    // Output i - 1 is the corner at vertex i + 1: (0,10), (10,10), (10,0), (0,0) grown by 1.
    const double expected[][2] = {{-1, 11}, {11, 11}, {11, -1}, {-1, -1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(out[static_cast<size_t>(i)].X, expected[i][0], 1e-9) << i;
        EXPECT_NEAR(out[static_cast<size_t>(i)].Y, expected[i][1], 1e-9) << i;
        EXPECT_EQ(out[static_cast<size_t>(i)].clipCode, 0);
    }
    EXPECT_EQ(out[4].clipCode, RND_END_MARK);
    EXPECT_EQ(OffsetOutlinePolygon(-1.0, out.data()), 4);   // the sign of d does not matter
    EXPECT_NEAR(out[0].X, -1, 1e-9);

    struct Refusal {
        const char* name;
        int32_t entries;
    };
    for (const Refusal& r : {Refusal{"two entries", 2}, Refusal{"200001 entries", 200001}}) {
        SCOPED_TRACE(r.name);
        g_BndList[0] = r.entries;
        EXPECT_EQ(OffsetOutlinePolygon(1.0, out.data()), -1);
    }
    g_BndList[0] = 4;
    EXPECT_EQ(OffsetOutlinePolygon(1.0, nullptr), -1);
    g_RndCount = 0;
    EXPECT_EQ(OffsetOutlinePolygon(1.0, out.data()), -1);
}

} // namespace
