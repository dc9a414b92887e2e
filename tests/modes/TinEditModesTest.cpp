// The TIN editing modes driven by clicks in a plan view: the line flip keeps a
// consistent TIN (also beside hole lines), undoes itself when repeated, refuses
// outline lines and quadrilaterals that are not convex, and the water-run paths
// follow the flipped lines; the partial recalculation in a clicked ring and in a
// rectangle; the breakline chain that refuses existing edges; and the TIN
// look-ups the point tools use. Every edit is followed by the TIN check of the
// TIN tests.

#include "tests/modes/EditModeFixture.h"

#include "modes/ModeFactory.h"
#include "frame/BirdsEye.h"
#include "modes/PendingServices.h"
#include "modes/TinEditModes.h"
#include "tests/support/Utf8.h"
#include "tools/FlowLines.h"
#include "tools/WaterRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace {

constexpr UINT IDS_PARTIAL_TIN_START_ANSWER = IDOK;

class TinEditModesTest : public EditModeTest {
protected:
    void MakeSite(unsigned seed = 7) { MakeTin(SquareOutline(10), UniformSites(30, 0.5, 9.5, seed)); }

    static CPoint Mid(int32_t line)
    {
        const stTriLine& l = g_TriLines[line];
        const stRndPoint &s = g_RndPoints[TriPoint(l.start)], &e = g_RndPoints[TriPoint(l.end)];
        return Pixel((s.X + e.X) / 2, (s.Y + e.Y) / 2);
    }
    static double Side(int32_t a, int32_t b, int32_t p)
    {
        const stRndPoint &A = g_RndPoints[a], &B = g_RndPoints[b], &P = g_RndPoints[p];
        return (B.X - A.X) * (P.Y - A.Y) - (B.Y - A.Y) * (P.X - A.X);
    }
    // Inner lines whose quadrilateral is clearly convex.
    static std::vector<int32_t> FlippableLines()
    {
        std::vector<int32_t> found;
        for (int32_t i = 1; i <= g_TriLineCount; ++i) {
            const stTriLine& l = g_TriLines[i];
            if (l.left == TRI_NO_SIDE || l.start < 0) continue;
            const int32_t s = l.start, e = l.end, lf = TriPoint(l.left), rt = TriPoint(l.right);
            if (Side(s, e, lf) * Side(s, e, rt) < -1e-3 && Side(lf, rt, s) * Side(lf, rt, e) < -1e-3) found.push_back(i);
        }
        return found;
    }
    bool Selected() const { return g_PickPointA && g_PickPointB && g_PickPointC && g_PickPointD; }
    // Selects line by a click at its middle and flips it with a second click.
    void Flip(int32_t line)
    {
        Click(Mid(line));
        ASSERT_EQ(g_TriEditLine, line);
        ASSERT_TRUE(Selected());
        Click(Pixel(0.2, 0.2));   // anywhere
        EXPECT_FALSE(Selected());
        EXPECT_EQ(g_PickHoleA, 0);
    }
};

// The paths of a square of seeds over the whole site, piece by piece.
std::vector<std::array<double, 4>> FlowPieces(const CFlowTin& tin)
{
    std::vector<stFlowPoint> seeds;
    for (int i = 1; i < 10; ++i)
        for (int j = 1; j < 10; ++j) seeds.push_back({i + 0.37, j + 0.61, 0.0});
    std::vector<std::array<double, 4>> pieces;
    TraceFlowPaths(tin, seeds.data(), static_cast<int32_t>(seeds.size()),
                   [&](int32_t, const stFlowPoint& a, const stFlowPoint& b) { pieces.push_back({a.X, a.Y, b.X, b.Y}); });
    return pieces;
}

} // namespace

TEST_F(TinEditModesTest, FlippingKeepsTheTinAndTheSameFlipTwiceGivesTheFirstTriangles)
{
    MakeSite();
    Start(MODE_TRI_EDIT);
    const auto before = TriangleSet();
    const std::vector<int32_t> lines = FlippableLines();
    ASSERT_GE(lines.size(), 10u);

    const int32_t L = lines[0];
    const int32_t published = g_BirdsEyePublished.calls;
    const int32_t S = g_TriLines[L].start, E = g_TriLines[L].end;
    Flip(L);
    EXPECT_EQ(CheckTinLines(), "");
    EXPECT_NE(TriangleSet(), before);
    EXPECT_EQ(g_BirdsEyePublished.calls, published + 1);   // with the former line's ends
    EXPECT_EQ(g_BirdsEyePublished.pickA, S);
    EXPECT_EQ(g_BirdsEyePublished.pickB, E);
    EXPECT_EQ(g_BirdsEyePublished.pickD, -5);
    Flip(L);
    EXPECT_EQ(CheckTinLines(), "");
    EXPECT_EQ(TriangleSet(), before);

    // Flips one after another, each leaving a consistent TIN.
    for (size_t k = 1; k < lines.size() && k < 12; ++k) {
        SCOPED_TRACE(lines[k]);
        const std::vector<int32_t> now = FlippableLines();
        if (std::find(now.begin(), now.end(), lines[k]) == now.end()) continue;
        Flip(lines[k]);
        ASSERT_EQ(CheckTinLines(), "");
    }
    EXPECT_EQ(g_TriEditMode, 5);
    EXPECT_EQ(g_EditOp, 4);
}

TEST_F(TinEditModesTest, AFlipBesideHoleLinesKeepsTheirSignsAndTheirApexes)
{
    MakeSite(11);
    Start(MODE_TRI_EDIT);
    const int32_t L = FlippableLines()[0];
    const stTriLine l = g_TriLines[L];
    // Every outer side of L's quadrilateral becomes a hole line.
    std::vector<int32_t> sides;
    for (int32_t j = 1; j <= g_TriLineCount; ++j) {
        const stTriLine& t = g_TriLines[j];
        const bool touchesEnd = t.start == l.start || t.start == l.end || t.end == l.start || t.end == l.end;
        const bool touchesApex = t.start == l.left || t.start == l.right || t.end == l.left || t.end == l.right;
        if (j != L && touchesEnd && touchesApex) sides.push_back(j);
    }
    ASSERT_EQ(sides.size(), 4u);
    for (int32_t j : sides) {
        stTriLine& t = g_TriLines[j];
        for (int32_t* v : {&t.start, &t.end, &t.left, &t.right})
            if (*v != TRI_NO_SIDE) *v = -*v;
    }
    Flip(L);
    EXPECT_EQ(CheckTinLines(), "");
    for (int32_t j : sides) {
        EXPECT_LT(g_TriLines[j].start, 0);
        EXPECT_LT(g_TriLines[j].right, 0);
    }
}

TEST_F(TinEditModesTest, WaterRunPathsFollowTheFlippedLines)
{
    MakeSite();
    for (int32_t k = 1; k <= g_RndCount; ++k)   // a bowl: water runs to the middle
        g_RndPoints[k].Z = (g_RndPoints[k].X - 5) * (g_RndPoints[k].X - 5) + 0.5 * (g_RndPoints[k].Y - 4) * (g_RndPoints[k].Y - 4);
    ForgetFlowTin();
    ASSERT_NE(WaterRunFlowTin(), nullptr);   // traced once, kept for the redraws
    Start(MODE_TRI_EDIT);
    for (int32_t line : FlippableLines()) {
        const std::vector<int32_t> now = FlippableLines();
        if (std::find(now.begin(), now.end(), line) != now.end()) Flip(line);
    }
    ASSERT_EQ(CheckTinLines(), "");
    const CFlowTin* kept = WaterRunFlowTin();
    ASSERT_NE(kept, nullptr);
    CFlowTin fresh;
    ASSERT_TRUE(fresh.Build(g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount));
    EXPECT_EQ(FlowPieces(*kept), FlowPieces(fresh));
    ForgetFlowTin();
}

TEST_F(TinEditModesTest, AnOutlineLineIsNeverSelectedAndTheNextClickSelectsAfresh)
{
    MakeSite();
    Start(MODE_TRI_EDIT);
    const auto before = TriangleSet();
    Click(Mid(1));   // lines 1..n are the outline
    EXPECT_FALSE(Selected());
    EXPECT_EQ(g_PickHoleA, 0);
    const int32_t L = FlippableLines()[0];
    Click(Mid(L));
    EXPECT_TRUE(Selected());
    EXPECT_EQ(TriangleSet(), before);
}

TEST_F(TinEditModesTest, OnlyAConvexQuadrilateralFlips)
{
    struct Case {
        const char* name;
        double rtX, rtY;   // the apex on the right of the line (5, 3) -> (5, 7)
        bool flips;
    };
    const Case cases[] = {
        {"convex", 3, 5, true},
        {"not convex", 4, 2, false},
        {"an end on the other diagonal", 3, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestTin tin;
        const int32_t s = tin.AddPoint(5, 3, 0), e = tin.AddPoint(5, 7, 0);
        const int32_t lf = tin.AddPoint(7, c.name[0] == 'a' ? 3 : 4, 0), rt = tin.AddPoint(c.rtX, c.rtY, 0);
        tin.AddTriangle(s, e, lf);
        tin.AddTriangle(s, e, rt);
        tin.MakeLines();
        LoadTin(tin);
        const auto before = TriangleSet();
        Start(MODE_TRI_EDIT);
        Click(Pixel(5, 5));
        Click(Pixel(5, 5));
        EXPECT_EQ(TriangleSet() != before, c.flips);
        EXPECT_EQ(CheckTinLines(), "");
        Modes().ResetModes();
    }
}

TEST_F(TinEditModesTest, PartialTinInAClickedRingAndInARectangle)
{
    MakeTin(SquareOutline(10), LatticeSites(9));
    // A ring of lattice points around the middle, clicked point by point without moving.
    const std::vector<int32_t> ring = RegionRing([](double x, double y) { return x > 3 && x < 7 && y > 3 && y < 6; });
    ASSERT_GE(ring.size(), 6u);
    Start(MODE_TRI_PARTIAL_CALC);
    for (size_t i = 1; i < ring.size() - 1; ++i) ClickPoint(ring[i]);
    ASSERT_EQ(g_PickList[0], static_cast<int32_t>(ring.size()) - 2);
    ui.AnswerMessageBoxes({IDS_PARTIAL_TIN_START_ANSWER});
    ClickPoint(ring[1]);
    ASSERT_EQ(BoxTexts(), std::vector<std::string>{U8(u8"三角網再計算を開始します。")});
    EXPECT_FALSE(Modes().HasMode(MODE_TRI_PARTIAL_CALC));   // a handled ring ends the tool
    EXPECT_EQ(CheckTinLines(), "");
    EXPECT_EQ(g_PickList[0], 0);

    // A rectangle over some inner points: the boundary of their lines is recalculated.
    ui.ClearMessageBoxes();
    Start(MODE_TRI_PARTIAL_CALC);
    ui.AnswerMessageBoxes({IDYES});
    Drag(Pixel(6.5, 2.5), Pixel(3.5, 5.5));
    ASSERT_EQ(BoxTexts(), std::vector<std::string>{U8(u8"三角網部分計算を開始します")});
    EXPECT_EQ(CheckTinLines(), "");
    EXPECT_TRUE(Modes().HasMode(MODE_TRI_PARTIAL_CALC));
}

TEST_F(TinEditModesTest, PartialTinTakesAStillReleaseAsAClickAndTheSlightestDragAsARectangle)
{
    MakeTin(SquareOutline(10), LatticeSites(9));
    Start(MODE_TRI_PARTIAL_CALC);
    const int32_t p = 12;   // a lattice point
    // Pressed far away, released on the point without a move: a ring click there.
    Modes().OnLButtonDown(MK_LBUTTON, Pixel(1, 8));
    Modes().OnLButtonUp(0, PixelOf(p));
    EXPECT_EQ(g_PickList[0], 1);
    EXPECT_EQ(g_PickList[1], p);
    auto neighbourOf = [](int32_t a, int32_t other) {
        for (int32_t k = 5; k <= g_RndCount; ++k)
            if (k != a && k != other && TinEdgeBetween(k, a)) return k;
        return 0;
    };
    const int32_t n = neighbourOf(p, 0), m = neighbourOf(n, p);
    ClickPoint(n);
    ASSERT_EQ(g_PickList[0], 2);
    // One pixel of movement: a rectangle selection, not a ring click.
    Drag(PixelOf(m), PixelOf(m) + CPoint(1, 0));
    EXPECT_NE(g_PickList[0], 3);
    EXPECT_FALSE(g_RndPoints[m].state & RND_STATE_PICK1);
}

TEST_F(TinEditModesTest, TheBreaklineChainRefusesExistingEdgesAndAsksBeforeEnding)
{
    MakeTin(SquareOutline(10), LatticeSites(9));
    Start(MODE_BREAK_LINE);
    EXPECT_EQ(g_TriEditMode, 56);
    const int32_t a = 14;                 // lattice points: a and its neighbour share an edge
    int32_t neighbour = 0, far = 0;
    for (int32_t k = 1; k <= g_RndCount; ++k) {
        if (k == a) continue;
        if (!neighbour && TinEdgeBetween(a, k)) neighbour = k;
        if (!far && !TinEdgeBetween(a, k) && std::hypot(g_RndPoints[k].X - g_RndPoints[a].X,
                                                        g_RndPoints[k].Y - g_RndPoints[a].Y) > 2.5)
            far = k;
    }
    ASSERT_TRUE(neighbour && far);
    ClickPoint(a);
    ClickPoint(neighbour);
    EXPECT_EQ(g_PickList2[0], 1);          // along an existing edge: refused
    EXPECT_FALSE(g_RndPoints[neighbour].state & RND_STATE_PICK2);
    ClickPoint(far);
    ASSERT_EQ(g_PickList2[0], 2);
    Key(VK_DELETE);
    EXPECT_EQ(g_PickList2[0], 1);
    ClickPoint(far);                      // a point taken back can be picked again
    EXPECT_EQ(g_PickList2[0], 2);

    // While the whole TIN is calculated mode 5 stands in front and takes the
    // events; the button-up after it brings the breakline mode back with the
    // chain consumed.
    ASSERT_TRUE(Modes().PushOneShotMode(MODE_TRI_CALC));
    ClickPoint(neighbour);
    EXPECT_EQ(Modes().FrontModeId(), MODE_BREAK_LINE);
    EXPECT_FALSE(g_RndPoints[neighbour].state & RND_STATE_PICK2);
    EXPECT_EQ(g_PickList2[0], 0);

    ClickPoint(a);
    ClickPoint(far);
    ASSERT_EQ(g_PickList2[0], 2);
    ui.ClearMessageBoxes();
    ui.AnswerMessageBoxes({IDNO});
    Modes().OnRButtonDblClk(0, Pixel(5, 5));
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    // The tool's menu text in the quotes; this frame has no menu.
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"\"\" を終了しますか？"));
    EXPECT_EQ(ui.MessageBoxes()[0].type, static_cast<UINT>(MB_ICONQUESTION | MB_YESNO));
    EXPECT_TRUE(Modes().HasMode(MODE_BREAK_LINE));
    EXPECT_EQ(g_PickList2[0], 2);
    ui.AnswerMessageBoxes({IDYES});
    Modes().OnRButtonDblClk(0, Pixel(5, 5));
    EXPECT_FALSE(Modes().HasMode(MODE_BREAK_LINE));
    EXPECT_EQ(g_PickList2[0], 0);
    EXPECT_EQ(g_TriEditMode, 0);
}

TEST_F(TinEditModesTest, TinLookUpsFindEdgesAndTheTriangleUnderAPixel)
{
    TestTin tin = SquareTin(10, [](double, double) { return 0.0; });
    tin.AddPoint(5, 5, 0);   // not in the TIN
    tin.MakeLines();
    LoadTin(tin);
    // Lines: 1..4 border, 5 the diagonal; with four lines or fewer no triangle is found.
    const CPoint inside = Pixel(2, 7);
    EXPECT_NE(FindTinTriangleAtPlanPoint(inside.x, inside.y), 0);
    g_TriLineCount = 4;
    EXPECT_EQ(FindTinTriangleAtPlanPoint(inside.x, inside.y), 0);
    g_TriLineCount = 5;
    EXPECT_EQ(FindTinTriangleAtPlanPoint(Pixel(5, 12).x, Pixel(5, 12).y), 0);   // outside the square
    EXPECT_TRUE(TinEdgeBetween(1, 3));     // the diagonal
    EXPECT_TRUE(TinEdgeBetween(2, 1));
    EXPECT_FALSE(TinEdgeBetween(5, 1));    // a point outside the TIN
    EXPECT_FALSE(TinEdgeBetween(1, 99));

    MakeTin(SquareOutline(10), LatticeSites(9));
    for (const auto& [X, Y] : std::vector<std::array<double, 2>>{{2.3, 7.6}, {5.5, 5.2}, {8.9, 1.2}}) {
        SCOPED_TRACE(X * 100 + Y);
        const CPoint at = Pixel(X, Y);
        const int32_t plan = FindTinTriangleAtPlanPoint(at.x, at.y);
        const int32_t screen = FindTinTriangleOnScreen(at.x, at.y);
        ASSERT_NE(plan, 0);
        ASSERT_NE(screen, 0);
        for (int32_t line : {plan, screen}) {
            const stTriLine& l = g_TriLines[line];
            std::array<int32_t, 3> corners = {TriPoint(l.start), TriPoint(l.end), TriPoint(l.right)};
            double minX = 1e9, maxX = -1e9;
            for (int32_t c : corners) {
                minX = std::min(minX, g_RndPoints[c].X);
                maxX = std::max(maxX, g_RndPoints[c].X);
            }
            EXPECT_LE(minX, X + 1e-9);
            EXPECT_GE(maxX, X - 0.03);   // within a pixel
        }
    }
}
