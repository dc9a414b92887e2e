// Holes on the TIN: which lines a ring marks by lines and by triangles, cutting
// the TIN away inside a ring, the questions of releasing and inverting, the
// round trip back to the TIN the holes started from, and the hole-edge marks.
// Rings follow TIN edges, as the hole tools pick them. Headless.

#include "app/StartValues.h"
#include "app/PickLists.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Utf8.h"
#include "tests/tin/TinDocFixture.h"
#include "tin/Tin.h"
#include "tin/HoleText.h"
#include "tin/TinCheck.h"
#include "tin/TinHoles.h"
#include "ui/Progress.h"

#include <algorithm>
#include <cmath>

namespace {

class TinHolesTest : public TinDocTest {
protected:
    // The TIN of the case and the ring of its region in g_PickList; its size.
    int32_t Prepare(int which)
    {
        switch (which) {
        case 0:
            MakeTin(SquareOutline(31), LatticeSites(30));
            ring = RegionRing([](double x, double y) { return x > 8 && x < 20 && y > 9 && y < 21; });
            break;
        case 1:   // concave: a notch one cell wide and three deep
            MakeTin(SquareOutline(31), LatticeSites(30));
            ring = RegionRing([](double x, double y) {
                return x > 8 && x < 20 && y > 9 && y < 21 && !(x > 14 && x < 15 && y > 17);
            });
            break;
        default:
            MakeTin(SquareOutline(100), UniformSites(600, 0.5, 99.5, 41));
            ring = RegionRing([](double x, double y) { return std::hypot(x - 45, y - 55) < 20; });
            break;
        }
        EXPECT_GE(ring.size(), 5u);
        SetPickList(ring);
        return ring[0] + 1;
    }
    bool OnRing(int32_t k) const { return std::find(ring.begin() + 1, ring.end(), k) != ring.end(); }
    bool In(int32_t k) const { return InsideRing(ring, g_RndPoints[k].X, g_RndPoints[k].Y) && !OnRing(k); }
    bool RingEdge(int32_t a, int32_t b) const
    {
        for (size_t i = 1; i + 1 < ring.size(); ++i)
            if ((ring[i] == a && ring[i + 1] == b) || (ring[i] == b && ring[i + 1] == a)) return true;
        return false;
    }
    bool MidpointIn(int32_t a, int32_t b) const
    {
        return InsideRing(ring, (g_RndPoints[a].X + g_RndPoints[b].X) / 2, (g_RndPoints[a].Y + g_RndPoints[b].Y) / 2);
    }

    std::vector<int32_t> ring;
    TestTempDir dir;
};

const char* const kRings[] = {"lattice, square ring", "lattice, ring with a notch", "random points, round ring"};

bool Marked(const stTriLine& l) { return l.start < 0; }

// A marked line has every number negative but TRI_NO_SIDE; an unmarked one none.
bool SignsAgree(const stTriLine& l)
{
    const bool neg = l.start < 0;
    return (l.end < 0) == neg && (l.right < 0) == neg && (l.left == TRI_NO_SIDE || (l.left < 0) == neg);
}

TEST_F(TinHolesTest, MarkingByLinesTakesTheLinesInsideTheRingAndItsEdges)
{
    for (int which = 0; which < 3; ++which) {
        SCOPED_TRACE(kRings[which]);
        const int32_t size = Prepare(which);
        MarkLinesInSelectionPolygon(size, 0);
        int32_t marked = 0;
        for (int32_t i = 1; i <= g_TriLineCount; ++i) {
            const stTriLine& l = g_TriLines[i];
            const int32_t s = TriPoint(l.start), e = TriPoint(l.end);
            ASSERT_TRUE(SignsAgree(l)) << i;
            marked += Marked(l);
            if (RingEdge(s, e)) EXPECT_TRUE(Marked(l)) << i;
            else if (In(s) || In(e)) EXPECT_TRUE(Marked(l)) << i;
            else if (OnRing(s) && OnRing(e)) EXPECT_EQ(Marked(l), MidpointIn(s, e)) << i;
            else EXPECT_FALSE(Marked(l)) << i;
        }
        EXPECT_GT(marked, 0);
    }
}

TEST_F(TinHolesTest, MarkingByTrianglesTakesTheLinesWhoseRightTriangleIsInside)
{
    for (int which = 0; which < 3; ++which) {
        SCOPED_TRACE(kRings[which]);
        const int32_t size = Prepare(which);
        MarkTrianglesInSelectionPolygon(size);
        for (int32_t i = 1; i <= g_TriLineCount; ++i) {
            const stTriLine& l = g_TriLines[i];
            ASSERT_TRUE(SignsAgree(l)) << i;
            const stRndPoint &a = g_RndPoints[TriPoint(l.start)], &b = g_RndPoints[TriPoint(l.end)],
                             &c = g_RndPoints[TriPoint(l.right)];
            EXPECT_EQ(Marked(l), InsideRing(ring, (a.X + b.X + c.X) / 3, (a.Y + b.Y + c.Y) / 3)) << i;
        }
    }
}

TEST_F(TinHolesTest, MarkedInvertedAndReleasedHolesComeBackToTheTin)
{
    struct Case {
        const char* name;
        std::function<void(int32_t size)> mark;
        std::function<void(int32_t size)> release;
    };
    const Case cases[] = {
        {"by lines, released inside the ring", [](int32_t n) { MarkLinesInSelectionPolygon(n, 0); },
         [](int32_t n) { MarkLinesInSelectionPolygon(n, 1); }},
        {"by triangles, all released", [](int32_t n) { MarkTrianglesInSelectionPolygon(n); },
         [this](int32_t) {
             g_DataModified = 0;
             ui.AnswerMessageBoxes({IDOK});
             ReleaseHoles();
             EXPECT_EQ(g_DataModified, -1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t size = Prepare(2);
        const std::vector<stTriLine> tin = LineRecords();
        MarkLinesInSelectionPolygon(3, 0);   // a ring of two points does nothing
        ASSERT_TRUE(SameLineRecords(LineRecords(), tin));
        c.mark(size);
        const std::vector<stTriLine> marked = LineRecords();
        ASSERT_FALSE(SameLineRecords(marked, tin));

        g_DataModified = 0;
        ui.AnswerMessageBoxes({IDOK});
        InvertHoles();
        EXPECT_EQ(g_TriFlag, 1);
        EXPECT_EQ(g_DataModified, -1);
        for (int32_t i = 1; i <= g_TriLineCount; ++i) {
            const stTriLine &now = g_TriLines[i], &was = marked[static_cast<size_t>(i - 1)];
            ASSERT_EQ(now.start, -was.start);
            ASSERT_EQ(now.left, was.left == TRI_NO_SIDE ? TRI_NO_SIDE : -was.left);
        }
        ui.AnswerMessageBoxes({IDOK});
        InvertHoles();
        EXPECT_EQ(g_TriFlag, 0);
        EXPECT_TRUE(SameLineRecords(LineRecords(), marked));

        c.release(size);
        EXPECT_TRUE(SameLineRecords(LineRecords(), tin));
        EXPECT_EQ(g_TriFlag, 0);
    }
}

TEST_F(TinHolesTest, ReleaseAndInvertAskFirstAndNeedATin)
{
    struct Case {
        const char* name;
        std::function<void()> setup;
        void (*run)();
        int answer;
        std::u8string box;
        UINT type;
        bool changed;
    };
    const UINT okCancel = MB_OKCANCEL | MB_ICONINFORMATION;
    const Case cases[] = {
        {"release without a TIN", [] { g_TriValid = 0; }, ReleaseHoles, 0, u8"三角網が計算されていません",
         MB_OK | MB_ICONINFORMATION, false},
        {"invert without lines", [] { g_TriLineCount = 0; }, InvertHoles, 0, u8"三角網が計算されていません",
         MB_OK | MB_ICONINFORMATION, false},
        {"release, Cancel", [] {}, ReleaseHoles, IDCANCEL, u8"中抜を全て解除します。\nよろしいですか？", okCancel, false},
        {"release, OK", [] {}, ReleaseHoles, IDOK, u8"中抜を全て解除します。\nよろしいですか？", okCancel, true},
        {"invert, Cancel", [] {}, InvertHoles, IDCANCEL, u8"中抜領域とそれ以外の領域を\n反転します。よろしいですか？",
         okCancel | MB_SYSTEMMODAL, false},
        {"invert while the progress window is up", [this] { OpenProgressWindow(); }, InvertHoles, 0, u8"", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.ClearMessageBoxes();
        const int32_t size = Prepare(0);
        MarkLinesInSelectionPolygon(size, 0);
        g_TriFlag = 1;
        const int32_t count = g_TriLineCount;
        const std::vector<stTriLine> marked = LineRecords();
        c.setup();
        if (c.answer) ui.AnswerMessageBoxes({c.answer});
        c.run();
        g_TriLineCount = count;
        if (c.box.empty()) {
            EXPECT_TRUE(ui.MessageBoxes().empty());
        } else {
            ASSERT_EQ(BoxTexts(), std::vector<std::string>{U8(c.box.c_str())});
            EXPECT_EQ(ui.MessageBoxes()[0].type, c.type);
            EXPECT_EQ(ui.MessageBoxes()[0].owner, frame->m_hWnd);
        }
        EXPECT_EQ(SameLineRecords(LineRecords(), marked), !c.changed);
        EXPECT_EQ(g_TriFlag, c.changed ? 0 : 1);
        if (g_ProgressHwnd) DestroyWindow(g_ProgressHwnd);
    }
}

TEST_F(TinHolesTest, CuttingRemovesTheTinInsideTheRingAndKeepsEveryTriangleOutside)
{
    for (int which = 0; which < 3; ++which) {
        SCOPED_TRACE(kRings[which]);
        const int32_t size = Prepare(which);
        const TriangleSetT outside = TrianglesBy(ring, false);
        // A line inside that is already a hole line is left alone.
        int32_t holeLine = 0;
        for (int32_t i = 1; i <= g_TriLineCount && !holeLine; ++i)
            if (In(g_TriLines[i].start) && In(g_TriLines[i].end)) holeLine = i;
        ASSERT_NE(holeLine, 0);
        stTriLine& h = g_TriLines[holeLine];
        h = stTriLine{-h.start, -h.end, -h.left, -h.right, 0};
        const stTriLine hole = h;
        g_RndPoints[ring[1]].state |= RND_STATE_PICK1;

        CutTinByHole(size);

        EXPECT_EQ(g_TriLines[g_TriLineCount + 1].start, TRI_END_MARK);
        EXPECT_EQ(g_TriLines[g_TriLineCount + 1].right, TRI_END_MARK);
        int32_t holesLeft = 0;
        std::set<std::pair<int32_t, int32_t>> sides;
        for (int32_t i = 1; i <= g_TriLineCount; ++i) {
            stTriLine& l = g_TriLines[i];
            if (l.start < 0) {
                ++holesLeft;
                EXPECT_TRUE(SameLineRecords({l}, {hole}));
                l.start = 0;   // left out of the triangles below
                continue;
            }
            EXPECT_EQ(l.flag, 0);
            EXPECT_FALSE(In(l.start) || In(l.end)) << i;
            sides.insert({std::min(l.start, l.end), std::max(l.start, l.end)});
        }
        EXPECT_EQ(holesLeft, 1);
        TriangleSetT kept;
        for (int32_t i = 1; i <= g_TriLineCount; ++i) {
            const stTriLine& l = g_TriLines[i];
            for (const int32_t apex : {l.left, l.right}) {
                if (l.start == 0 || apex == TRI_NO_SIDE) continue;
                std::array<int32_t, 3> t = {l.start, l.end, apex};
                std::sort(t.begin(), t.end());
                kept.insert(t);
            }
        }
        EXPECT_EQ(kept, outside);
        for (const auto& t : outside)
            for (int k = 0; k < 3; ++k) EXPECT_TRUE(sides.count({t[k], t[(k + 1) % 3]}) || sides.count({t[(k + 1) % 3], t[k]}));
        EXPECT_EQ(g_PickList[0], 0);
        EXPECT_EQ(g_RndPoints[ring[1]].state & RND_STATE_PICK1, 0);
    }
}

// Lines written by merges of other TINs may carry TRI_NO_SIDE on their right, and
// every outline line carries it on its left: no operation reads it as a point.
TEST_F(TinHolesTest, ANumberThatNamesNoPointIsNeverLookedUp)
{
    struct Case {
        const char* name;
        std::function<void(int32_t size)> run;
        bool leftAlone;                  // the lines without a right triangle keep their signs
    };
    const Case cases[] = {
        {"marking by triangles", [](int32_t n) { MarkTrianglesInSelectionPolygon(n); }, true},
        {"cutting", [](int32_t n) { CutTinByHole(n); }, true},
        {"writing the hole rims",
         [this](int32_t n) {
             MarkLinesInSelectionPolygon(n, 0);
             EXPECT_EQ(WriteHoleText(dir.File("rims.HOL").c_str()), 0);
         },
         false},
        {"the bad-triangle check", [](int32_t) { EXPECT_GE(CheckBadTriangles(0), 0); }, false},
        {"the orientation repair", [](int32_t) { RepairTinOrientation(1); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t size = Prepare(0);
        for (int32_t i = 1; i <= g_TriLineCount; i += 9) g_TriLines[i].right = TRI_NO_SIDE;
        c.run(size);
        for (int32_t i = 1; i <= g_TriLineCount && c.leftAlone; ++i)
            if (g_TriLines[i].right == TRI_NO_SIDE) EXPECT_GT(g_TriLines[i].start, 0) << i;
    }
}

TEST_F(TinHolesTest, EdgeMarksNameTheEndsOfHoleLines)
{
    const int32_t size = Prepare(1);
    MarkLinesInSelectionPolygon(size, 0);
    std::set<int32_t> ends;
    for (int32_t i = 1; i <= g_TriLineCount; ++i) {
        g_TriLines[i].flag = 7;
        for (const int32_t v : {g_TriLines[i].start, g_TriLines[i].end})
            if (v < 0) ends.insert(-v);
    }
    for (int32_t k = 1; k <= g_RndCount; ++k) g_RndPoints[k].attr = static_cast<uint8_t>(k % 3);
    ResetTinEdgeMarks();
    for (int32_t i = 1; i <= g_TriLineCount; ++i) ASSERT_EQ(g_TriLines[i].flag, 0);
    for (int32_t k = 1; k <= g_RndCount; ++k) ASSERT_EQ(g_RndPoints[k].attr, ends.count(k) ? 1 : 0) << k;
}

} // namespace
