// The vector creation command, its window (2116) and mode 22 in the running
// program on the demo site, driven through the view's clicks and keys: the
// command toggles window and mode; polylines with take back and restore;
// circles and arcs (also through 0 degrees); texts with the elevation; the
// search that narrows to two vertices, its delete that splits, and the delete
// of a whole element; the end-point drag; the crossing hit mode's enabling;
// lines along the TIN, and one the store cannot hold; a failed store growth;
// deletes of selections (a split polyline, no selected slot left); the save with the centimetre
// question; coordinate fields that change a record only when edited; steps
// refused after the data changed (an end-point edit, a circle).

#include "tests/frame/ProgramFixture.h"

#include "app/EditState.h"
#include "background/VecCreate.h"
#include "dxf/DxfLayers.h"
#include "modes/ModeFactory.h"
#include "modes/ModeHolder.h"
#include "modes/ToolWindows.h"
#include "points/MoveRotateDlg.h"
#include "platform/kernel/TestSwitches.h"
#include "sections/LineProfile.h"
#include "sections/QdnSection.h"
#include "tin/TinHeight.h"
#include "xml/MapCodeDlg.h"
#include "tests/support/Utf8.h"
#include "app/ViewRequests.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int IDC_SAME_LAYER = 1763, IDC_CONTINUOUS = 1764;
constexpr int IDC_ELEVATION_TEXT = 1123, IDC_DECIMALS = 1235, IDC_TIN_CROSSING = 1135, IDC_HIT_CROSSING = 1305;
constexpr int IDC_LAYER = 1362, IDC_TEXT_HEIGHT = 1435, IDC_Z_GIVEN = 1481, IDC_GIVEN_Z = 1367, IDC_SAVE = 1457, IDC_DIVISIONS = 1349, IDC_X = 1445;
constexpr double PI = 3.14159265358979323846;

class VectorCreateWindowTest : public ProgramTest {
protected:
    void TearDown() override
    {
        if (g_VecCreateDlg) {
            g_VectorDataUnsaved = 0;
            g_VecCreateDlg->DestroyWindow();
        }
        g_VecTool = VEC_TOOL_POLYLINE;
        g_VecHitMode = VEC_HIT_NONE;
        g_VecZSource = VEC_Z_FOLLOW;
        g_VecTinCrossing = 0;
        g_VecDivisions = 36;
        g_VecTextHeight = 5.0;
        g_TraceElevationSaved = 0;
        g_TraceVectorLayer = 0;
        g_VectorDataUnsaved = 0;
        ProgramTest::TearDown();
    }
    CEventModeParent* Modes() { return MainModeHolder(); }
    DialogDriver Window() { return DialogDriver(ui, g_VecCreateDlg ? g_VecCreateDlg->GetSafeHwnd() : nullptr); }

    // The window open on the demo site in a plan view one pixel a metre around
    // its first point; the drawing empty.
    // beforeTin: a change to the points before the TIN is made.
    void OpenTool(bool withTin = false, const std::function<void()>& beforeTin = {})
    {
        ASSERT_TRUE(Start({CopyDemo().c_str()}));
        if (beforeTin) beforeTin();
        if (withTin) Command(ID_TIN_CALC);
        g_DxfVertexCount = 0;
        g_DxfElementCount = 0;
        ClearDxfLayerList();
        Command(ID_VECTOR_CREATE);
        ASSERT_NE(g_VecCreateDlg, nullptr);
        ASSERT_EQ(Modes()->FrontModeId(), MODE_VEC_CREATE);
        g_ViewScale = 1.0;
        g_ViewCenterX = g_RndPoints[1].X;
        g_ViewCenterY = g_RndPoints[1].Y;
        RedrawMainViewFull();
        ui.Pump();
    }
    // Screen position of ground (X northing, Y easting).
    CPoint At(double X, double Y) const
    {
        return {static_cast<int>(std::lround(g_ViewWidth / 2.0 + g_ViewScale * (Y - g_ViewCenterY))),
                static_cast<int>(std::lround(g_ViewHeight / 2.0 - g_ViewScale * (X - g_ViewCenterX)))};
    }
    // Ground of a screen offset (dx right, dy up) from the view centre.
    void Ground(int dx, int dy, double* X, double* Y) const
    {
        *X = g_ViewCenterX + dy / g_ViewScale;
        *Y = g_ViewCenterY + dx / g_ViewScale;
    }
    CPoint Centre(int dx, int dy) const { return {g_ViewWidth / 2 + dx, g_ViewHeight / 2 - dy}; }
    void Click(CPoint p)
    {
        Modes()->OnLButtonDown(MK_LBUTTON, p);
        Modes()->OnLButtonUp(0, p);
        ui.Pump();
    }
    void Key(UINT vk) { Modes()->OnKeyDown(vk, 1, 0); }
    std::vector<stDxfVertex> Records() const
    {
        const auto* v = static_cast<const stDxfVertex*>(GlobalLock(g_DxfVertices));
        std::vector<stDxfVertex> out(v + 1, v + 1 + g_DxfVertexCount);
        GlobalUnlock(g_DxfVertices);
        return out;
    }
    // A polyline through these x offsets on the row dy above the view centre.
    void DrawLine(std::initializer_list<int> offsets, int dy = 0)
    {
        Key('P');
        for (const int dx : offsets) Click(Centre(dx, dy));
        Key(VK_RETURN);
    }
};

} // namespace

TEST_F(VectorCreateWindowTest, CommandTogglesWindowAndModeAndTheDoubleClickAsks)
{
    OpenTool();
    EXPECT_TRUE(ui.QueryCmdUI(g_MainFrame, ID_VECTOR_CREATE).enabled);
    EXPECT_EQ(ui.QueryCmdUI(g_MainFrame, ID_VECTOR_CREATE).checked, 1);
    EXPECT_EQ(Window().Caption(), U8(u8"ベクトル作成"));
    EXPECT_EQ(g_EditOp, 0xff1f0);
    Command(ID_VECTOR_CREATE);
    EXPECT_EQ(g_VecCreateDlg, nullptr);
    EXPECT_FALSE(Modes()->HasMode(MODE_VEC_CREATE));
    EXPECT_EQ(g_EditOp, 0);

    Command(ID_VECTOR_CREATE);
    ui.AnswerMessageBoxes({IDCANCEL});
    Modes()->OnRButtonDblClk(0, CPoint(10, 10));
    EXPECT_TRUE(Modes()->HasMode(MODE_VEC_CREATE));
    ui.AnswerMessageBoxes({IDOK});
    Modes()->OnRButtonDblClk(0, CPoint(10, 10));
    ui.Pump();
    EXPECT_FALSE(Modes()->HasMode(MODE_VEC_CREATE));
    EXPECT_EQ(g_VecCreateDlg, nullptr);
    EXPECT_EQ(ui.MessageBoxTexts().back(), U8(u8"ベクトル作成を終了します。"));
    // The window's close button ends the mode too.
    Command(ID_VECTOR_CREATE);
    ASSERT_NE(g_VecCreateDlg, nullptr);
    Window().Close();
    EXPECT_EQ(g_VecCreateDlg, nullptr);
    EXPECT_FALSE(Modes()->HasMode(MODE_VEC_CREATE));
}

TEST_F(VectorCreateWindowTest, PolylinesTakeBackAndRestore)
{
    OpenTool();
    // The first release after the mode starts is not a click.
    Modes()->OnLButtonUp(0, Centre(0, 0));
    EXPECT_EQ(g_DxfVertexCount, 0);
    DrawLine({0, 20, 40});
    Click(Centre(0, 30));   // a new line after Enter
    std::vector<stDxfVertex> r = Records();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].kind, DXF_KIND_FIRST);
    EXPECT_EQ(r[1].kind, DXF_KIND_CONTINUE);
    EXPECT_EQ(r[2].kind, DXF_KIND_CONTINUE);
    EXPECT_EQ(r[3].kind, DXF_KIND_FIRST);
    double X = 0, Y = 0;
    Ground(20, 0, &X, &Y);
    EXPECT_NEAR(r[1].X, X, 1e-9);
    EXPECT_NEAR(r[1].Y, Y, 1e-9);
    EXPECT_EQ(r[1].origX, r[1].X);
    EXPECT_EQ(g_VectorDataUnsaved, 1);

    // The line in progress follows the cursor with an orange rubber line; the distance shows top left.
    Modes()->OnMouseMove(0, Centre(0, 70));
    ui.Pump();
    int orange = 0;   // dashes of 4 on 2 off over the 40 pixels from the last point up to the cursor
    for (int dy = 32; dy < 68; ++dy)
        orange += ui.SurfacePixel(g_MainView->m_hWnd, g_ViewWidth / 2, g_ViewHeight / 2 - dy) == 0xFFA500u;
    EXPECT_GT(orange, 15);
    EXPECT_EQ(ui.SurfacePixel(g_MainView->m_hWnd, 20, 10), 0x000000u);

    // Esc drops the last record, also one of the earlier line; Insert brings them back.
    Key(VK_ESCAPE);
    Key(VK_BACK);
    EXPECT_EQ(g_DxfVertexCount, 2);
    Key(VK_INSERT);
    Key(VK_INSERT);
    Key(VK_INSERT);   // beyond the highest count: nothing
    EXPECT_EQ(g_DxfVertexCount, 4);
    EXPECT_EQ(Records()[3].kind, DXF_KIND_FIRST);
}

TEST_F(VectorCreateWindowTest, CirclesAndArcs)
{
    OpenTool();
    double cX = 0, cY = 0;
    Ground(0, 0, &cX, &cY);
    const double radius = 50;
    const auto onCircle = [&](double degrees) {
        const double a = degrees * PI / 180;
        return At(cX + radius * std::cos(a), cY + radius * std::sin(a));
    };
    Key('Y');
    Click(onCircle(0));
    Click(onCircle(90));
    // The two points given so far: a yellow circle and a red square.
    ui.Pump();
    const CPoint p1 = onCircle(0), p2 = onCircle(90);
    EXPECT_EQ(ui.SurfacePixel(g_MainView->m_hWnd, p1.x - 2, p1.y), 0xFFFF00u);
    EXPECT_EQ(ui.SurfacePixel(g_MainView->m_hWnd, p2.x - 3, p2.y + 2), 0xFF0000u);
    EXPECT_EQ(ui.SurfacePixel(g_MainView->m_hWnd, (p1.x + p2.x) / 2, (p1.y + p2.y) / 2), 0xFF4040u);   // the line between
    Click(onCircle(200));
    std::vector<stDxfVertex> r = Records();
    ASSERT_EQ(r.size(), 37u);   // 36 divisions
    EXPECT_EQ(r[0].kind, DXF_KIND_FIRST);
    EXPECT_DOUBLE_EQ(r[36].X, r[0].X);
    EXPECT_DOUBLE_EQ(r[36].Y, r[0].Y);
    for (const stDxfVertex& v : r) EXPECT_NEAR(std::hypot(v.X - cX, v.Y - cY), radius, 1.0);
    // Esc takes the whole circle back, Insert restores it.
    Key(VK_ESCAPE);
    EXPECT_EQ(g_DxfVertexCount, 0);
    Key(VK_INSERT);
    EXPECT_EQ(g_DxfVertexCount, 37);

    // An arc from 300 through 0 to 60 degrees in 12 steps.
    g_DxfVertexCount = g_DxfElementCount = 0;
    Window().SetText(IDC_DIVISIONS, "12");
    Window().PressEnter();
    Key('Z');
    for (const double d : {300.0, 0.0, 60.0}) Click(onCircle(d));
    r = Records();
    ASSERT_GE(r.size(), 13u);
    ASSERT_LE(r.size(), 14u);
    EXPECT_EQ(r[0].kind, DXF_KIND_FIRST);
    const auto angle = [&](const stDxfVertex& v) {
        double a = std::atan2(v.Y - cY, v.X - cX) * 180 / PI;
        return a < 0 ? a + 360 : a;
    };
    EXPECT_NEAR(angle(r[0]), 300, 1.5);
    EXPECT_NEAR(angle(r[1]), 310, 1.5);   // steps of 120 / 12
    EXPECT_NEAR(angle(r[6]), 0, 1.5);
    EXPECT_NEAR(angle(r.back()), 60, 1.5);
    for (const stDxfVertex& v : r) EXPECT_NEAR(std::hypot(v.X - cX, v.Y - cY), radius, 1.0);

    // Three points in a row make nothing.
    const int32_t before = g_DxfVertexCount;
    for (const int dx : {-30, 0, 30}) Click(Centre(dx, 0));
    EXPECT_EQ(g_DxfVertexCount, before);
}

TEST_F(VectorCreateWindowTest, TextsHoldTheElevationOrTheText)
{
    OpenTool();
    Key('T');
    Window().SetText(IDC_GIVEN_Z, "12.3456");
    Window().Click(IDC_Z_GIVEN);
    Window().Click(IDC_ELEVATION_TEXT);
    Window().Select(IDC_DECIMALS, 2);
    Click(Centre(0, 0));
    ASSERT_EQ(g_DxfVertexCount, 1);
    EXPECT_EQ(Records()[0].kind, DXF_KIND_TEXT);
    EXPECT_STREQ(Records()[0].text, "12.35");
    EXPECT_DOUBLE_EQ(Records()[0].textHeight, 5.0);
    Window().Click(IDC_ELEVATION_TEXT);
    std::snprintf(g_VecText, sizeof g_VecText, "A1");
    Click(Centre(10, 0));
    EXPECT_STREQ(Records()[1].text, "A1");
    Key(VK_ESCAPE);
    EXPECT_EQ(g_DxfVertexCount, 1);

    // Enter in the text height field takes the height; Escape there drops the
    // typed one and closes the window as its close box does (the text made
    // is offered for saving).
    Window().SetText(IDC_TEXT_HEIGHT, "8");
    Window().PressEnter();
    EXPECT_DOUBLE_EQ(g_VecTextHeight, 8.0);
    Window().SetText(IDC_TEXT_HEIGHT, "9");
    ui.AnswerMessageBoxes({IDNO});
    Window().PressEscape();
    ui.Pump();
    EXPECT_DOUBLE_EQ(g_VecTextHeight, 8.0);
    EXPECT_EQ(g_VecCreateDlg, nullptr);
    EXPECT_EQ(ui.MessageBoxTexts().back(), U8(u8"作成したDXFデータを保存しますか"));
}

// A click caught by a point without a height (out of the TIN, Z 0) takes its
// position only: the height is the TIN's there, as for a click beside it, for
// a polyline vertex and an elevation text alike, never the point's 0. A point
// with a height still gives its own.
TEST_F(VectorCreateWindowTest, APointWithoutHeightGivesItsPositionOnly)
{
    int32_t k = 0;
    OpenTool(true, [&k] {
        // The point nearest the middle of the site: inside the outline.
        double mx = 0, my = 0;
        for (int32_t i = 1; i <= g_RndCount; ++i) mx += g_RndPoints[i].X / g_RndCount, my += g_RndPoints[i].Y / g_RndCount;
        for (int32_t i = 1; i <= g_RndCount; ++i)
            if (k == 0 || std::hypot(g_RndPoints[i].X - mx, g_RndPoints[i].Y - my) <
                              std::hypot(g_RndPoints[k].X - mx, g_RndPoints[k].Y - my))
                k = i;
        g_RndPoints[k].flag1 = 1;
        g_RndPoints[k].Z = 0;
    });
    auto corner = [](int32_t p) {
        for (int32_t i = 1; i <= g_TriLineCount; ++i)
            if (TriPoint(g_TriLines[i].start) == p || TriPoint(g_TriLines[i].end) == p) return true;
        return false;
    };
    ASSERT_FALSE(corner(k));
    const double X = g_RndPoints[k].X, Y = g_RndPoints[k].Y;
    double tin = 0;
    ASSERT_NE(TinFindTriangleZ(X, Y, g_RndPoints, g_TriLines, g_TriLineCount, &tin, nullptr), 0);
    ASSERT_NE(tin, 0.0);
    int32_t measured = 0;   // a TIN corner with its own height
    for (int32_t i = 1; i <= g_RndCount && !measured; ++i)
        if (i != k && corner(i) && g_RndPoints[i].Z != 0) measured = i;
    ASSERT_NE(measured, 0);
    g_ViewCenterX = X;
    g_ViewCenterY = Y;
    g_VecHitMode = VEC_HIT_POINT;
    RedrawMainViewFull();
    ui.Pump();
    Key('P');
    Click(At(X, Y));
    Key(VK_RETURN);
    Key('T');
    Window().Click(IDC_ELEVATION_TEXT);
    Window().Select(IDC_DECIMALS, 3);
    Click(At(X, Y));
    g_ViewCenterX = g_RndPoints[measured].X;
    g_ViewCenterY = g_RndPoints[measured].Y;
    RedrawMainViewFull();
    ui.Pump();
    Click(At(g_RndPoints[measured].X, g_RndPoints[measured].Y));
    const std::vector<stDxfVertex> r = Records();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].X, X);
    EXPECT_EQ(r[0].Y, Y);
    EXPECT_DOUBLE_EQ(r[0].Z, tin);
    EXPECT_DOUBLE_EQ(r[1].Z, tin);
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", tin);
    EXPECT_STREQ(r[1].text, text);
    EXPECT_EQ(r[2].Z, g_RndPoints[measured].Z);
}

TEST_F(VectorCreateWindowTest, SearchNarrowsDeleteSplitsAndAWholeElementGoes)
{
    OpenTool();
    DrawLine({-60, -40, -20, 0, 20});   // records 1-5
    DrawLine({-60, -40, -20}, -30);     // records 6-8
    ASSERT_EQ(g_DxfVertexCount, 8);
    Key('S');
    Click(Centre(20, 0));
    EXPECT_EQ(g_DxfPick.record, 5);
    EXPECT_EQ(g_DxfPick.first, 1);
    EXPECT_EQ(g_DxfPick.last, 5);
    // A second vertex of the same element narrows to the part between them.
    Click(Centre(-20, 0));
    EXPECT_EQ(g_DxfPick.record, 5);
    ASSERT_EQ(g_DxfPick.first, 3);
    EXPECT_EQ(g_DxfPick.last, 5);
    ui.AnswerMessageBoxes({IDYES});
    Key('D');
    // Record 4 went; 5 starts an element of its own.
    std::vector<stDxfVertex> r = Records();
    ASSERT_EQ(r.size(), 7u);
    EXPECT_EQ(r[2].kind, DXF_KIND_CONTINUE);
    EXPECT_EQ(r[3].kind, DXF_KIND_FIRST);

    // The whole second element found and deleted: all of it goes.
    Key(VK_ESCAPE);
    const int32_t before = g_DxfVertexCount;
    Click(Centre(-60, -30));
    ASSERT_GT(g_DxfPick.last, g_DxfPick.first);
    const int32_t span = g_DxfPick.last - g_DxfPick.first + 1;
    ui.AnswerMessageBoxes({IDYES});
    Key(VK_DELETE);
    EXPECT_EQ(g_DxfVertexCount, before - span);
    ASSERT_EQ(span, 3);
    for (const stDxfVertex& v : Records()) EXPECT_GT(v.X, g_ViewCenterX - 1);   // nothing of the lower line is left
}

TEST_F(VectorCreateWindowTest, SelectionDeletesSplitThePolylineAndLeaveNoSelectedSlot)
{
    OpenTool();
    // Continuous search on the first record of an element selects that record
    // alone: the rest of the line starts an element of its own, not joined to
    // the line before.
    DrawLine({-60, -40});                // records 1-2
    DrawLine({-60, -40, -20, 0}, -30);   // records 3-6
    Key('S');   // the options are open to the search only
    Window().Click(IDC_CONTINUOUS);
    Click(Centre(-60, -30));
    ASSERT_EQ(g_DxfPick.record, 3);
    ui.AnswerMessageBoxes({IDYES});
    Key('D');
    std::vector<stDxfVertex> r = Records();
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(r[1].kind, DXF_KIND_CONTINUE);
    EXPECT_EQ(r[2].kind, DXF_KIND_FIRST);
    EXPECT_EQ(r[3].kind, DXF_KIND_CONTINUE);
    EXPECT_EQ(g_DxfElementCount, 5);
    Window().Click(IDC_CONTINUOUS);

    // The last two records selected by their layer and deleted: a record drawn
    // next lands in a freed slot and comes unselected.
    g_TraceVectorLayer = 5;
    DrawLine({0, 20}, 30);   // records 6-7
    Key('S');
    Window().Click(IDC_SAME_LAYER);
    Click(Centre(20, 30));
    ui.AnswerMessageBoxes({IDYES});
    Key('D');
    ASSERT_EQ(g_DxfVertexCount, 5);
    Window().Click(IDC_SAME_LAYER);
    DrawLine({0, 20}, 60);
    r = Records();
    ASSERT_EQ(r.size(), 7u);
    EXPECT_EQ(r[5].selected, 0);
    EXPECT_EQ(r[6].selected, 0);
}

TEST_F(VectorCreateWindowTest, EndPointDragMovesOnlyBeyondFivePixels)
{
    OpenTool();
    DrawLine({0, 40});
    Key('E');
    const stDxfVertex before = Records()[0];
    struct Case {
        int dx;
        bool moves;
    };
    for (const Case c : {Case{5, false}, Case{6, true}}) {
        SCOPED_TRACE(c.dx);
        const CPoint from = At(Records()[0].X, Records()[0].Y), to = from + CPoint(c.dx, 0);
        Modes()->OnLButtonDown(MK_LBUTTON, from);
        EXPECT_EQ(VectorCreateWindow()->GrabbedVertex(), 1);
        Modes()->OnMouseMove(MK_LBUTTON, to);
        ui.Pump();
        // The held vertex shows as a gold square under the cursor.
        EXPECT_EQ(ui.SurfacePixel(g_MainView->m_hWnd, to.x, to.y), 0xFFD700u);
        Modes()->OnLButtonUp(0, to);
        Modes()->OnMouseMove(0, to);
        EXPECT_EQ(VectorCreateWindow()->GrabbedVertex(), 0);
        if (c.moves) {
            EXPECT_NEAR(Records()[0].Y, before.Y + c.dx, 1e-6);
            EXPECT_EQ(Records()[0].origY, Records()[0].Y);
        } else {
            EXPECT_EQ(Records()[0].Y, before.Y);
        }
    }
    // Esc undoes the edit, Insert redoes it.
    Key(VK_ESCAPE);
    EXPECT_EQ(Records()[0].Y, before.Y);
    Key(VK_INSERT);
    EXPECT_NEAR(Records()[0].Y, before.Y + 6, 1e-6);
}

TEST_F(VectorCreateWindowTest, CrossingHitNeedsFourRecordsAndThePlanView)
{
    OpenTool();
    DrawLine({-40, 40});
    Key('C');
    EXPECT_FALSE(Window().IsEnabled(IDC_HIT_CROSSING));
    EXPECT_EQ(g_VecHitMode, VEC_HIT_NONE);
    // A second line crossing the first: four records.
    Key('P');
    Click(Centre(0, -30));
    Click(Centre(0, 30));
    Key(VK_RETURN);
    Key('C');
    EXPECT_TRUE(Window().IsEnabled(IDC_HIT_CROSSING));
    EXPECT_EQ(g_VecHitMode, VEC_HIT_CROSSING);
    // Far from the crossing the click adds nothing; near it the crossing is taken.
    Click(Centre(200, 200));
    EXPECT_EQ(g_DxfVertexCount, 4);
    Click(Centre(3, 2));
    ASSERT_EQ(g_DxfVertexCount, 5);
    double X = 0, Y = 0;
    Ground(0, 0, &X, &Y);
    EXPECT_NEAR(Records()[4].X, X, 1e-6);
    EXPECT_NEAR(Records()[4].Y, Y, 1e-6);
    g_View3D = 1;
    VectorCreateWindow()->RefreshFields();
    EXPECT_FALSE(Window().IsEnabled(IDC_HIT_CROSSING));
    EXPECT_EQ(g_VecHitMode, VEC_HIT_NONE);
    g_View3D = 0;
}

TEST_F(VectorCreateWindowTest, LinesAlongTheTinHoldItsProfilePoints)
{
    OpenTool(true);
    ASSERT_GE(g_TriLineCount, 4);
    Window().Click(IDC_TIN_CROSSING);
    ASSERT_EQ(g_VecTinCrossing, 1);
    Click(At(g_RndPoints[1].X, g_RndPoints[1].Y));
    const stDxfVertex first = Records()[0];
    const CPoint to = At(g_RndPoints[2].X, g_RndPoints[2].Y);
    Click(to);
    double X = 0, Y = 0;
    ScreenToPlan(to.x, to.y, &X, &Y);
    CalcTinProfile(first.X, first.Y, X, Y, PROFILE_WALK_MODE, 0);
    const int32_t n = g_QdnSection.right.count;
    ASSERT_GE(n, 2) << "from " << first.X << "," << first.Y << " to " << X << "," << Y;
    ASSERT_EQ(g_DxfVertexCount, 1 + n);
    const std::vector<stDxfVertex> r = Records();
    for (int32_t i = 1; i <= n; ++i) {
        EXPECT_EQ(r[i].kind, DXF_KIND_CONTINUE);
        EXPECT_DOUBLE_EQ(r[i].X, g_QdnSection.right.x[i]);
        EXPECT_DOUBLE_EQ(r[i].Z, g_QdnSection.right.height[i]);
    }
    // Esc takes the run back as a whole; Insert restores it.
    Key(VK_ESCAPE);
    EXPECT_EQ(g_DxfVertexCount, 1);
    Key(VK_INSERT);
    EXPECT_EQ(g_DxfVertexCount, 1 + n);
}

// The work record keeps the ground height of the last section computed. A line
// along the TIN has no height of its own at its start: a section through that
// start (its height the TIN's there) leaves the run as long, and as high, as ever.
TEST_F(VectorCreateWindowTest, ALineAlongTheTinIgnoresTheHeightAnEarlierSectionLeft)
{
    OpenTool(true);
    Window().Click(IDC_TIN_CROSSING);
    ASSERT_EQ(g_VecTinCrossing, 1);
    Click(At(g_RndPoints[1].X, g_RndPoints[1].Y));
    const stDxfVertex first = Records()[0];
    const CPoint to = At(g_RndPoints[2].X, g_RndPoints[2].Y);
    double X = 0, Y = 0;
    ScreenToPlan(to.x, to.y, &X, &Y);
    std::vector<int32_t> triangles;
    CalcTinProfileWithTriangles(first.X, first.Y, X, Y, PROFILE_WALK_MODE, 0, QDN_NO_HEIGHT, &triangles);
    const stQdnSide& walk = g_QdnSection.right;
    const int32_t n = walk.count;
    ASSERT_GE(n, 2);
    const std::vector<double> xs(walk.x + 1, walk.x + 1 + n), heights(walk.height + 1, walk.height + 1 + n);
    g_QdnSection.groundHeight = heights[0];

    Click(to);
    ASSERT_EQ(g_DxfVertexCount, 1 + n);
    const std::vector<stDxfVertex> r = Records();
    for (int32_t i = 1; i <= n; ++i) {
        EXPECT_DOUBLE_EQ(r[i].X, xs[i - 1]) << i;
        EXPECT_DOUBLE_EQ(r[i].Z, heights[i - 1]) << i;
    }
}

TEST_F(VectorCreateWindowTest, FailedGrowthKeepsTheRecordsAndAddsNothing)
{
    OpenTool();
    DrawLine({0, 10, 20});
    const std::vector<stDxfVertex> kept = Records();
    // Fill the store up to the last hundred free records.
    g_DxfVertexCount = g_DxfVertexCapacity - VECTOR_FREE_MIN + 1;
    g_DxfElementCount = g_DxfVertexCount;
    const int32_t full = g_DxfVertexCount;
    ui.ClearMessageBoxes();
    FailNextGlobalAllocations(1);
    Click(Centre(30, 0));
    FailNextGlobalAllocations(0);
    EXPECT_EQ(g_DxfVertexCount, full);
    ASSERT_EQ(ui.MessageBoxTexts().size(), 1u);
    EXPECT_EQ(ui.MessageBoxTexts()[0], U8(u8"DXFメモリ確保できませんでした。"));
    g_DxfVertexCount = 3;
    const std::vector<stDxfVertex> now = Records();
    for (size_t k = 0; k < kept.size(); ++k) EXPECT_EQ(now[k].X, kept[k].X);
}

TEST_F(VectorCreateWindowTest, ARunAlongTheTinThatDoesNotFitKeepsTheDrawing)
{
    OpenTool(true);
    int32_t number = 0, colour = 0;
    FindOrAddDxfLayer("LINES", number, colour);
    const size_t layers = g_DxfLayers.size();
    Window().Click(IDC_TIN_CROSSING);
    Click(At(g_RndPoints[1].X, g_RndPoints[1].Y));
    ASSERT_EQ(g_DxfVertexCount, 1);
    // The line goes on from the last of many records, the store just at its hundred free ones.
    const int32_t full = g_DxfVertexCapacity - VECTOR_FREE_MIN;
    auto* v = static_cast<stDxfVertex*>(GlobalLock(g_DxfVertices));
    v[full] = v[1];
    v[full].kind = DXF_KIND_CONTINUE;
    GlobalUnlock(g_DxfVertices);
    g_DxfVertexCount = g_DxfElementCount = full;
    ui.ClearMessageBoxes();
    FailNextGlobalAllocations(1);
    Click(At(g_RndPoints[2].X, g_RndPoints[2].Y));
    FailNextGlobalAllocations(0);
    ASSERT_EQ(ui.MessageBoxTexts().size(), 1u);
    EXPECT_EQ(ui.MessageBoxTexts()[0], U8(u8"メモリーが不足しています。"));
    EXPECT_EQ(g_DxfVertexCount, full);
    EXPECT_EQ(g_DxfVertexCapacity, full + VECTOR_FREE_MIN);
    EXPECT_EQ(g_DxfLayers.size(), layers);
    EXPECT_EQ(g_DxfGeoref.dxfLoaded, 1);
    EXPECT_EQ(Records()[0].kind, DXF_KIND_FIRST);
}

TEST_F(VectorCreateWindowTest, SaveAsksForCentimetresWithMappingCodeLayers)
{
    OpenTool();
    int32_t number = 0, colour = 0;
    FindOrAddDxfLayer("010203", number, colour);
    g_TraceVectorLayer = number;
    Key('P');
    double X = 0, Y = 0;
    Click(Centre(0, 0));
    Click(Centre(13, 7));
    Ground(13, 7, &X, &Y);
    const std::string path = data.File("lines.dxf");
    ui.NextFileDialog({path});
    ui.AnswerMessageBoxes({IDYES});
    Window().Click(IDC_SAVE);
    ASSERT_TRUE(std::filesystem::exists(path));
    ASSERT_FALSE(ui.MessageBoxTexts().empty());
    EXPECT_EQ(ui.MessageBoxTexts().back(), U8(u8"数値図化用に出力DXFの座標値を丸めますか ? (cm)"));
    EXPECT_EQ(g_VectorDataUnsaved, 0);
    // Closing after a change offers the save; No keeps the file as it was.
    Click(Centre(20, 7));
    ui.AnswerMessageBoxes({IDNO});
    Command(ID_VECTOR_CREATE);
    EXPECT_EQ(ui.MessageBoxTexts().back(), U8(u8"作成したDXFデータを保存しますか"));
    EXPECT_EQ(g_VecCreateDlg, nullptr);
}

TEST_F(VectorCreateWindowTest, CodeChoiceRunsTheCodeTableAndNamesTheCode)
{
    OpenTool();
    ui.OnModal(CJPDigitalMapCodeDlg::IDD, [](DialogDriver& d) {
        d.ClickListCell(1545, 2, 0);   // 21 道路
        d.ClickListCell(1546, 1, 0);
        d.Click(IDOK);
    });
    Window().Click(1052);
    const auto* tool = dynamic_cast<CVecCreate*>(g_VecCreateDlg);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->Code()[0], 21);
    EXPECT_EQ(tool->Code()[1], 1);
    const std::string text = Window().Text(2467);
    EXPECT_NE(text.find(U8(u8"21 : 道路")), std::string::npos) << text;
    EXPECT_NE(text.find(U8(u8"01 : 道路縁（街区線）")), std::string::npos) << text;
    char layer[16];   // the code's layer is made by the choice
    std::snprintf(layer, sizeof layer, "%02d%02d%02d", tool->Code()[0], tool->Code()[1], tool->Code()[2]);
    int32_t number = 0, colour = 0;
    EXPECT_EQ(FindOrAddDxfLayer(layer, number, colour), 0);
    // Cancel keeps the code.
    ui.OnModal(CJPDigitalMapCodeDlg::IDD, [](DialogDriver& d) { d.PressEscape(); });
    Window().Click(1052);
    EXPECT_EQ(tool->Code()[0], 21);
}

TEST_F(VectorCreateWindowTest, CoordinateFieldsWriteOnlyAChangedValue)
{
    OpenTool();
    DrawLine({0, 30});
    auto* v = static_cast<stDxfVertex*>(GlobalLock(g_DxfVertices));
    const double fine = v[1].X + 0.123456789;
    v[1].X = fine;
    GlobalUnlock(g_DxfVertices);
    Key('S');
    Click(At(fine, Records()[0].Y));
    ASSERT_EQ(g_DxfPick.record, 1);
    // Passing through the field keeps the full value; a typed value is taken.
    const std::string shown = Window().Text(IDC_X);
    Window().SetText(IDC_X, shown);
    Window().PressEnter();
    EXPECT_EQ(Records()[0].X, fine);
    Window().SetText(IDC_X, "123.5");
    Window().PressEnter();
    EXPECT_EQ(Records()[0].X, 123.5);
    EXPECT_NE(Records()[0].origX, 123.5);   // the drawing's own position stays

    // The layer field: passing through keeps the pick; a new layer goes to the whole element found.
    Key(VK_ESCAPE);
    Click(At(Records()[1].X, Records()[1].Y));
    ASSERT_EQ(g_DxfPick.record, 2);
    Window().SetText(IDC_LAYER, Window().Text(IDC_LAYER));
    Window().PressEnter();
    EXPECT_EQ(g_DxfPick.record, 2);
    Window().SetText(IDC_LAYER, "7");
    Window().PressEnter();
    EXPECT_EQ(g_DxfPick.record, 0);
    EXPECT_EQ(Records()[0].layer, 7);
    EXPECT_EQ(Records()[1].layer, 7);
}

// Esc and Insert swap the edited record with its backup: after another command
// changed that record (a drape gives it the TIN's height) the swap would put
// back a record the drawing no longer holds; it is refused by name.
// A circle's take back cuts the records after the count it began at: after the
// tracing window beside it added a record (and its points), that would cut the
// traced record too. The step is refused by name, nothing cut, nothing restored;
// once the tracing window took its own back, the circle goes back as before.
TEST_F(VectorCreateWindowTest, CircleTakeBackAfterTheDataChangedIsRefused)
{
    OpenTool();
    double cX = 0, cY = 0;
    Ground(0, 0, &cX, &cY);
    Key('Y');
    for (const double a : {0.0, 90.0, 200.0})
        Click(At(cX + 50 * std::cos(a * PI / 180), cY + 50 * std::sin(a * PI / 180)));
    ASSERT_EQ(g_DxfVertexCount, 37);
    const auto traced = [&] {   // as a generation of the tracing window
        ASSERT_TRUE(EnsureVectorRoom());
        ASSERT_GT(AppendVectorRecord(DXF_KIND_FIRST, cX + 100, cY, 0), 0);
        g_RndPoints[1].Z += 1;
    };
    traced();
    ui.ClearMessageBoxes();
    Key(VK_ESCAPE);
    EXPECT_EQ(g_DxfVertexCount, 38);
    ASSERT_EQ(ui.MessageBoxTexts().size(), 1u);
    EXPECT_EQ(ui.MessageBoxTexts()[0], U8(u8"\"円\" の後でデータが変更されたため、元に戻せません。"));
    Key(VK_ESCAPE);   // the step is gone
    Key(VK_INSERT);
    EXPECT_EQ(g_DxfVertexCount, 38);
    EXPECT_EQ(ui.MessageBoxTexts().size(), 1u);

    // A new circle; the tracing window's record made and taken back again.
    for (const double a : {0.0, 90.0, 200.0})
        Click(At(cX + 20 * std::cos(a * PI / 180), cY + 20 * std::sin(a * PI / 180)));
    ASSERT_EQ(g_DxfVertexCount, 75);
    const double z = g_RndPoints[1].Z;
    traced();
    --g_DxfVertexCount;
    g_RndPoints[1].Z = z;
    Key(VK_ESCAPE);
    EXPECT_EQ(g_DxfVertexCount, 38);
    Key(VK_INSERT);
    EXPECT_EQ(g_DxfVertexCount, 75);
    EXPECT_EQ(ui.MessageBoxTexts().size(), 1u);
}

TEST_F(VectorCreateWindowTest, EndPointStepAfterTheRecordChangedIsRefused)
{
    OpenTool();
    DrawLine({0, 40});
    Key('E');
    const CPoint from = At(Records()[0].X, Records()[0].Y), to = from + CPoint(10, 0);
    Modes()->OnLButtonDown(MK_LBUTTON, from);
    Modes()->OnMouseMove(MK_LBUTTON, to);
    Modes()->OnLButtonUp(0, to);
    Modes()->OnMouseMove(0, to);
    const stDxfVertex edited = Records()[0];
    {
        auto* v = static_cast<stDxfVertex*>(GlobalLock(g_DxfVertices));
        v[1].Z += 5;   // as a drape onto the TIN would
        GlobalUnlock(g_DxfVertices);
    }
    ui.ClearMessageBoxes();
    Key(VK_ESCAPE);
    EXPECT_EQ(Records()[0].Y, edited.Y);
    EXPECT_EQ(Records()[0].Z, edited.Z + 5);
    ASSERT_EQ(ui.MessageBoxTexts().size(), 1u);
    EXPECT_EQ(ui.MessageBoxTexts()[0], U8(u8"\"端点編集\" の後でデータが変更されたため、元に戻せません。"));
    Key(VK_INSERT);   // the step is gone
    EXPECT_EQ(Records()[0].Y, edited.Y);
    EXPECT_EQ(ui.MessageBoxTexts().size(), 1u);
}

// The drawing made with the tool open goes with another data set opened, a new
// document or the program's end: the program's question names it, and No lets
// it go. The tool asks nothing more as its window goes (at the end a save
// chosen there and not made was said while the program ended, the drawing lost).
TEST_F(VectorCreateWindowTest, ADrawingLetGoAtTheProgramsQuestionIsNotAskedAgain)
{
    OpenTool();
    const std::string other = CopyDemo("other");
    struct EndCase { const char* name; std::function<void()> end; };
    const EndCase cases[] = {
        {"another data set opened", [&] { app.OpenDocumentFile(other.c_str()); }},
        {"a new document", [&] { Command(ID_FILE_NEW); }},
        {"the program's end", [&] { Command(ID_APP_EXIT); }},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (!g_VecCreateDlg) Command(ID_VECTOR_CREATE);
        ASSERT_NE(g_VecCreateDlg, nullptr);
        DrawLine({0, 20});
        ASSERT_GT(g_DxfVertexCount, 0);
        ui.ClearMessageBoxes();
        ui.AnswerMessageBoxes({IDNO});
        c.end();
        ui.Pump();
        ASSERT_FALSE(ui.MessageBoxes().empty());
        EXPECT_NE(ui.MessageBoxes()[0].text.find(U8(u8"保存されていないデータ: 作成したDXFデータ")), std::string::npos);
        EXPECT_EQ(ui.MessageBoxTexts(), std::vector<std::string>{ui.MessageBoxes()[0].text});
        EXPECT_EQ(g_VecCreateDlg, nullptr);
    }
    EXPECT_EQ(app.m_pMainWnd, nullptr);
}

// Taking records back or bringing them again after the drawing was saved makes
// it differ from its file: the drawing is unsaved again, so closing the window
// offers the save and quitting names it. A polyline point, a text and a circle.
TEST_F(VectorCreateWindowTest, TakeBackAndRestoreAfterASaveLeaveTheDrawingUnsaved)
{
    OpenTool();
    double cX = 0, cY = 0;
    Ground(0, 0, &cX, &cY);
    struct Case {
        const char* name;
        std::function<void()> draw;
    };
    const Case cases[] = {
        {"a polyline", [&] { DrawLine({0, 20, 40}); }},
        {"a text",
         [&] {
             Key('T');
             std::snprintf(g_VecText, sizeof g_VecText, "A1");
             Click(Centre(10, 10));
         }},
        {"a circle",
         [&] {
             Key('Y');
             for (const double a : {0.0, 90.0, 200.0})
                 Click(At(cX + 50 * std::cos(a * PI / 180), cY + 50 * std::sin(a * PI / 180)));
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.draw();
        const int32_t drawn = g_DxfVertexCount;
        ASSERT_GT(drawn, 0);
        const auto save = [&] {
            ui.NextFileDialog({data.File("drawing" + std::to_string(++n) + ".dxf")});
            Window().Click(IDC_SAVE);
            ASSERT_EQ(g_VectorDataUnsaved, 0);
            ASSERT_EQ(ModifiedParts() & DATA_PART_DRAWINGS, 0u);
        };
        save();
        Key(VK_ESCAPE);
        ASSERT_LT(g_DxfVertexCount, drawn);
        EXPECT_EQ(g_VectorDataUnsaved, 1);
        EXPECT_NE(UnsavedParts() & DATA_PART_DRAWINGS, 0u);
        save();
        Key(VK_INSERT);
        ASSERT_EQ(g_DxfVertexCount, drawn);
        EXPECT_EQ(g_VectorDataUnsaved, 1);
        EXPECT_NE(UnsavedParts() & DATA_PART_DRAWINGS, 0u);
    }
}
