// The duplicate-point region editor (mode 50) and the move-and-rotate tool
// (mode 53) as the user drives them: gestures in the plan view, the keys, the
// axis handle, turning the points and giving them back, the tool's edits, a
// base point, a dragged move and its steps.

#include "tests/modes/EditModeFixture.h"

#include "frame/MainFrm.h"
#include "modes/ModeFactory.h"
#include "platform/text/Cp932.h"
#include "points/BlockDelete.h"
#include "points/BlockDeleteDlg.h"
#include "points/BlockSelect.h"
#include "points/Lasso.h"
#include "points/MoveRotateDlg.h"
#include "points/RegionOverlay.h"
#include "points/RegionRange.h"
#include "points/VisiblePoints.h"
#include "render/ColorTable.h"
#include "render/RenderTarget.h"
#include "ui/SideDlgBars.h"
#include "tests/support/ShownTip.h"
#include "tests/support/Utf8.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using XYZ = std::array<double, 3>;

class RegionToolsTest : public EditModeTest {
protected:
    void SetUp() override
    {
        EditModeTest::SetUp();
        Load({{5, 5, 1}, {5, 6, 2}, {8, 8, 3}, {6, 5, 0}});
    }
    void TearDown() override
    {
        if (g_BlockDeleteDlg) g_BlockDeleteDlg->DestroyWindow();
        if (CMoveRotate* m = MoveRotateWindow()) m->DestroyWindow();
        g_PointRotation = stPointRotation{};
        EditModeTest::TearDown();
    }
    // The move/rotate tool opened with point 1 registered as its base at base.
    CMoveRotate* OpenWithBase(const XYZ& base)
    {
        frame->SendMessage(WM_COMMAND, ID_MOVE_ROTATE);
        CMoveRotate* dlg = MoveRotateWindow();
        if (!dlg) return nullptr;
        dlg->m_State.baseIndex = 1;
        std::copy_n(base.data(), 3, dlg->m_State.base);
        return dlg;
    }
    static void Load(const std::vector<XYZ>& xyz)
    {
        g_RndCapacity = 50;
        ResizeRndArray(g_RndCapacity);
        const int32_t n = static_cast<int32_t>(xyz.size());
        for (int32_t k = 1; k <= n; ++k) {
            ClearRndPoint(&g_RndPoints[k]);
            g_RndPoints[k].X = xyz[static_cast<size_t>(k - 1)][0];
            g_RndPoints[k].Y = xyz[static_cast<size_t>(k - 1)][1];
            g_RndPoints[k].Z = xyz[static_cast<size_t>(k - 1)][2];
        }
        g_RndCount = n;
        WriteRndEndRecord(g_RndPoints, n);
    }
    CBlockDelete* OpenBlockDelete()
    {
        new CBlockDelete;
        Start(MODE_BLOCK_DELETE);
        return g_BlockDeleteDlg;
    }
    // The duplicate-point editor opened on the four points of the tests of its
    // centre, with point 3 (8, 8, 3) as its rotation centre: picked, then
    // 回転設定 switched off and on again.
    CBlockDelete* OpenCentredOnPoint3()
    {
        Load({{5, 5, 1}, {5, 6, 2}, {8, 8, 3}, {6, 5, 0}});
        CBlockDelete* dlg = OpenBlockDelete();
        if (!dlg) return nullptr;
        DialogDriver d(ui, dlg->m_hWnd);
        ClickPoint(3);
        d.Click(1085);
        d.Click(1085);
        return dlg->m_CentrePoint == 3 ? dlg : nullptr;
    }
    static bool Selected(int i) { return (g_RndPoints[i].state & RND_STATE_SELECTED) != 0; }
    static std::string Text(CWnd* w, int id)
    {
        char text[64] = {};
        w->GetDlgItemText(id, text, sizeof(text));
        return text;
    }
    static std::vector<XYZ> Coordinates()
    {
        std::vector<XYZ> out;
        for (int32_t i = 1; i <= g_RndCount; ++i) out.push_back({g_RndPoints[i].X, g_RndPoints[i].Y, g_RndPoints[i].Z});
        return out;
    }
};

}  // namespace

TEST_F(RegionToolsTest, GesturesSelectAndClearingTakesBackTheLastGestureThenAll)
{
    CBlockDelete* dlg = OpenBlockDelete();
    ASSERT_NE(dlg, nullptr);
    ASSERT_TRUE(Modes().HasMode(MODE_BLOCK_DELETE));
    ClickPoint(2);
    EXPECT_TRUE(Selected(2));
    EXPECT_EQ(dlg->m_LastPicked, 2);
    Drag(Pixel(4.5, 4.5), Pixel(6.5, 5.5));   // a rectangle over points 1 and 4
    EXPECT_TRUE(Selected(1) && Selected(4) && Selected(2));
    EXPECT_EQ(dlg->m_SelectedCount, 2);        // the rectangle's own count
    EXPECT_TRUE(dlg->GetDlgItem(1048)->IsWindowEnabled());

    Key(VK_ESCAPE);
    EXPECT_FALSE(Selected(1) || Selected(4));
    EXPECT_TRUE(Selected(2));
    EXPECT_EQ(dlg->m_SelectedCount, 1);
    Key(VK_ESCAPE);
    EXPECT_FALSE(Selected(2));
    EXPECT_EQ(dlg->m_SelectedCount, 0);

    // Delete makes the selection invalid, protected points excepted (they stay selected).
    g_RndPoints[4].state |= RND_STATE_PROTECTED;
    Drag(Pixel(4.5, 4.5), Pixel(6.5, 5.5));
    Key(VK_DELETE);
    EXPECT_EQ(g_RndPoints[1].flag1, 1);
    EXPECT_EQ(g_RndPoints[4].flag1, 0);
    EXPECT_TRUE(Selected(4));
    EXPECT_FALSE(Selected(1));

    dlg->DestroyWindow();
    EXPECT_EQ(g_BlockDeleteDlg, nullptr);
    EXPECT_FALSE(Modes().HasMode(MODE_BLOCK_DELETE));
    EXPECT_FALSE(Selected(4));
}

TEST_F(RegionToolsTest, APathOfEightPixelsPicksOnePointAndNineDrawARectangle)
{
    OpenBlockDelete();
    const CPoint press = Pixel(5, 5) + CPoint(0, -5);   // 5 px above point 1, no point in the thin rectangle
    const struct {
        int path;
        bool picked;
    } cases[] = {{8, true}, {9, false}};
    for (const auto& c : cases) {
        Key(VK_ESCAPE);
        Key(VK_ESCAPE);
        Drag(press, press + CPoint(c.path, 0));
        EXPECT_EQ(Selected(1), c.picked) << c.path;
    }
}

TEST_F(RegionToolsTest, TheAxisHandleTurnsTheAxisAndReadsDirectionZeroWhenVertical)
{
    CBlockDelete* dlg = OpenBlockDelete();
    DialogDriver d(ui, dlg->m_hWnd);
    const CPoint handle = Pixel(5, 5);   // the upright axis of the view centre ends on the centre
    Modes().OnLButtonDown(MK_LBUTTON, handle);
    EXPECT_EQ(dlg->m_HandleDrag, 1);
    Modes().OnMouseMove(MK_LBUTTON, handle + CPoint(0, 20));
    EXPECT_EQ(Text(dlg, 1320), "5.73");
    EXPECT_EQ(Text(dlg, 1321), "180.00");
    Modes().OnMouseMove(MK_LBUTTON, handle);
    EXPECT_EQ(Text(dlg, 1320), "0.00");
    EXPECT_EQ(Text(dlg, 1321), "0.00");
    Modes().OnLButtonUp(0, handle);
    EXPECT_FALSE(Selected(1));   // the handle drag selected nothing

    d.Click(1085);               // 回転設定 off: the handle cannot be grabbed, the press selects
    Click(handle);
    EXPECT_EQ(dlg->m_HandleDrag, 0);
    EXPECT_TRUE(Selected(1));
}

TEST_F(RegionToolsTest, TurnedPointsComeBackExactlyAndClosingAfterADeletionSaysSo)
{
    CBlockDelete* dlg = OpenBlockDelete();
    DialogDriver d(ui, dlg->m_hWnd);
    const std::vector<XYZ> before = Coordinates();
    d.SetText(1320, "30");
    d.PressKey(VK_TAB);
    ASSERT_EQ(Text(dlg, 1320), "30.00");
    d.Click(1056);
    ASSERT_TRUE(g_PointRotation.active);
    EXPECT_EQ(Text(dlg, 1056), "復元");
    EXPECT_NE(Coordinates(), before);

    ui.ClearMessageBoxes();
    Key('D');   // deleting invalid points waits for the restore
    ASSERT_EQ(ui.MessageBoxes().size(), 1U);
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"回転状態です\n復元処理を行ってください。"));

    d.Click(1056);
    EXPECT_FALSE(g_PointRotation.active);
    EXPECT_EQ(Coordinates(), before);   // bit for bit

    d.Click(1056);
    g_RndCount = 3;                     // a point went while turned
    ui.ClearMessageBoxes();
    dlg->DestroyWindow();
    ASSERT_EQ(ui.MessageBoxes().size(), 1U);
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"点数が変化しているので完全に復元できません"));
    for (int32_t i = 1; i <= 3; ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(Coordinates()[static_cast<size_t>(i - 1)][static_cast<size_t>(k)],
                        before[static_cast<size_t>(i - 1)][static_cast<size_t>(k)], 1e-9);
}

TEST_F(RegionToolsTest, TheVerticalCheckKeepsTheLowestOfPointsOnTheSameSpot)
{
    Load({{5, 5, 1}, {5, 5.0004, 3}, {5, 6, 2}, {5, 6, 9}});
    CBlockDelete* dlg = OpenBlockDelete();
    DialogDriver d(ui, dlg->m_hWnd);
    Drag(Pixel(4.5, 4.5), Pixel(5.5, 5.5));   // points 1 and 2 only
    d.Click(1048);
    EXPECT_EQ(g_RndPoints[1].flag1, 0);
    EXPECT_EQ(g_RndPoints[2].flag1, 1);
    EXPECT_EQ(g_RndPoints[4].flag1, 0);       // outside the selection: not judged
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(g_RndPoints[i].state, 0) << i;
    EXPECT_FALSE(dlg->GetDlgItem(1048)->IsWindowEnabled());
}

// ---- The three-click band ----------------------------------------------------------------------

TEST_F(RegionToolsTest, ThreeClicksSetABandAndAThirdPickOnTheLineFallsBackToOneClick)
{
    Load({{5, 5, 0}, {5, 6, 0}, {8, 8, 3}, {6.5, 5.5, 0}, {5, 7, 0}, {5.5, 5.5, 0}});
    const struct {
        int32_t third;
        int32_t a, b;
        double h;
    } cases[] = {{4, 1, 2, 1.5}, {5, 5, RANGE_POS_ONLY, -1}};
    for (const auto& c : cases) {
        new CBlockSelect;
        Start(MODE_BLOCK_SELECT);
        DialogDriver d(ui, g_BlockSelectDlg->m_hWnd);
        d.Click(1077);
        ASSERT_EQ(g_RangeBandMode, 1);
        ClickPoint(1);
        ClickPoint(2);
        Modes().OnMouseMove(0, PixelOf(c.third));   // the preview of the band's width
        ClickPoint(c.third);
        EXPECT_EQ(g_RangePointA, c.a) << c.third;
        EXPECT_EQ(g_RangePointB, c.b) << c.third;
        EXPECT_EQ(g_RangeActive, 1) << c.third;
        if (c.h > 0) {
            EXPECT_NEAR(g_RangeHorzDist, c.h, 1e-12);
            EXPECT_NE(g_RndPoints[3].state & RND_STATE_OUT_OF_RANGE, 0);   // (8, 8) is outside
            EXPECT_EQ(g_RndPoints[6].state & RND_STATE_OUT_OF_RANGE, 0);
        }
        g_BlockSelectDlg->DestroyWindow();
        g_RangePointA = g_RangePointB = g_RangeActive = g_RangeBandMode = 0;
        g_RangeHorzDist = 0;
        g_RangeState = 0;
    }
}

// ---- Handles -----------------------------------------------------------------------------------

TEST_F(RegionToolsTest, ARimHandleWidensTheConeAndTheCircleCentreIsDraggedToAnotherPoint)
{
    new CBlockSelect;
    Start(MODE_BLOCK_SELECT);
    stRegionShape& s = g_BlockSelectDlg->m_Shape;
    s.shown = s.cone = 1;
    s.anchor = 1;
    s.coneAngle = 45;
    s.centre[0] = s.centre[1] = 5;
    s.centre[2] = 1;
    // The view is 20 m wide: the axis is 3 m long and the rim 3 m out, 120 px east of the upright tip.
    const CPoint rim = Pixel(5, 5) + CPoint(120, 0);
    Drag(rim, rim + CPoint(40, 0));
    EXPECT_NEAR(s.coneAngle, std::atan(1.01 * 160.0 * 160.0 / (120.0 * 120.0)) * 180 / 3.14159265358979323846, 1e-9);

    s.shown = s.cone = 0;
    g_BlockSelectDlg->CheckDlgButton(1079, BST_CHECKED);
    g_BlockSelectDlg->SendMessage(WM_COMMAND, 1079);
    ClickPoint(3);
    ASSERT_EQ(g_RangePointA, 3);
    Drag(PixelOf(3), PixelOf(2));   // the centre handle onto point 2
    EXPECT_EQ(g_RangePointA, 2);
    EXPECT_EQ(g_RangePointB, 0);
    EXPECT_EQ(g_RndPoints[3].state & RND_STATE_OUT_OF_RANGE, RND_STATE_OUT_OF_RANGE);
    g_BlockSelectDlg->DestroyWindow();
    g_RangePointA = g_RangeActive = g_RangeCircleMode = 0;
}

TEST_F(RegionToolsTest, TheWheelStepsTheFocusedRangeEditAndARightDoubleClickOnTheGroupZeroesBoth)
{
    new CBlockSelect;
    Start(MODE_BLOCK_SELECT);
    CBlockSelect* dlg = g_BlockSelectDlg;
    DialogDriver d(ui, dlg->m_hWnd);
    d.Click(1079);   // a circle of radius 2 round point 1 leaves (8, 8) outside
    ClickPoint(1);
    ASSERT_EQ(g_RangePointA, 1);
    dlg->GetDlgItem(1324)->SetFocus();
    for (int notch = 0; notch < 25; ++notch) dlg->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    EXPECT_NEAR(g_RangeHorzDist, 4.5, 1e-9);
    EXPECT_NEAR(g_RangeCircleRadius, 4.5, 1e-9);
    EXPECT_EQ(g_RndPoints[3].state & RND_STATE_OUT_OF_RANGE, 0);   // 4.24 m away: now inside
    // A notch over the focused edit steps it once (by its own step), not again in the window.
    CWnd* vert = dlg->GetDlgItem(1325);
    vert->SetFocus();
    CRect box;
    vert->GetWindowRect(&box);
    vert->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), MAKELPARAM(box.CenterPoint().x, box.CenterPoint().y));
    EXPECT_NEAR(g_RangeVertDist, -0.01, 1e-9);
    // Typed values are kept inside the edits' ranges.
    const struct {
        int id;
        const char* typed;
        double* value;
        double kept;
    } typed[] = {{1314, "0", &dlg->m_Shape.radius, 0.001}, {1320, "95", &dlg->m_Shape.coneAngle, 89.0}};
    for (const auto& t : typed) {
        dlg->GetDlgItem(t.id)->SetFocus();
        d.SetText(t.id, t.typed);
        d.PressKey(VK_TAB);
        EXPECT_EQ(*t.value, t.kept) << t.id;
    }

    CRect group;
    dlg->GetDlgItem(1879)->GetWindowRect(&group);
    dlg->ScreenToClient(&group);
    ASSERT_FALSE(group.IsRectEmpty());
    const struct {
        CPoint at;
        double h;
    } clicks[] = {{CPoint(-5, -5), 4.5}, {group.CenterPoint(), 0.0}};
    for (const auto& c : clicks) {
        dlg->SendMessage(WM_RBUTTONDBLCLK, 0, MAKELPARAM(c.at.x, c.at.y));
        EXPECT_NEAR(g_RangeHorzDist, c.h, 1e-12) << c.at.x;
        EXPECT_EQ(Text(dlg, 1324), c.h == 0 ? " 0.000" : " 4.500") << c.at.x;
    }
    EXPECT_EQ(g_RangeVertDist, 0.0);
    dlg->DestroyWindow();
    g_RangePointA = g_RangeActive = g_RangeCircleMode = 0;
    g_RangeHorzDist = g_RangeVertDist = 0;
    g_RangeState = 0;
}

TEST_F(RegionToolsTest, TheScreenUpBoxGivesTheConeTheCamerasFrameIn3DOnly)
{
    new CBlockSelect;
    CBlockSelect* dlg = g_BlockSelectDlg;
    DialogDriver d(ui, dlg->m_hWnd);
    const double saved[9] = {g_ViewProj.rotMatrix[0], g_ViewProj.rotMatrix[1], g_ViewProj.rotMatrix[2],
                             g_ViewProj.rotMatrix[3], g_ViewProj.rotMatrix[4], g_ViewProj.rotMatrix[5],
                             g_ViewProj.rotMatrix[6], g_ViewProj.rotMatrix[7], g_ViewProj.rotMatrix[8]};
    const double camera[9] = {0, 1, 0, 0, 0, 1, 1, 0, 0};   // looking north: the screen's up is the height
    std::copy_n(camera, 9, g_ViewProj.rotMatrix);
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    d.Click(1085);
    for (int view3D : {1, 0}) {
        g_View3D = view3D;
        d.Click(1092);
        ASSERT_EQ(dlg->m_Shape.screenUp, 1) << view3D;
        EXPECT_EQ(dlg->m_Shape.frameSet, view3D) << view3D;
        for (int k = 0; k < 9; ++k) EXPECT_EQ(dlg->m_Shape.frame[k], view3D ? camera[k] : identity[k]) << view3D << k;
        d.Click(1092);
        EXPECT_EQ(dlg->m_Shape.frame[1], 0.0);
    }
    d.Click(1092);
    d.Click(1085);   // the cone off takes the box with it
    EXPECT_EQ(dlg->m_Shape.screenUp, 0);
    EXPECT_EQ(dlg->IsDlgButtonChecked(1092), BST_UNCHECKED);
    std::copy_n(saved, 9, g_ViewProj.rotMatrix);
    g_View3D = 0;
    dlg->DestroyWindow();
}

// ---- The overlays --------------------------------------------------------------------------------

namespace {

// An 800 x 500 white memory surface for the overlays.
class Canvas {
public:
    Canvas()
    {
        m_hdc = CreateCompatibleDC(nullptr);
        m_bitmap = CreateBitmap(800, 500, 1, 32, nullptr);
        m_old = SelectObject(m_hdc, m_bitmap);
        dc = CDC::FromHandle(m_hdc);
        dc->FillSolidRect(0, 0, 800, 500, RGB(255, 255, 255));
    }
    ~Canvas()
    {
        SelectObject(m_hdc, m_old);
        DeleteObject(m_bitmap);
        DeleteDC(m_hdc);
    }
    COLORREF At(CPoint p) const { return GetPixel(m_hdc, p.x, p.y); }
    CDC* dc = nullptr;

private:
    HDC m_hdc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
};

} // namespace

TEST_F(RegionToolsTest, ACircleRangeIsDrawnAsACrossOfItsRadiusAndANarrowOneOneMetreWide)
{
    new CBlockSelect;
    Start(MODE_BLOCK_SELECT);
    g_RangeCircleMode = 1;
    g_RangePointA = 3;
    const CPoint a = PixelOf(3);
    const struct {
        double h;
        int armPixels;
    } cases[] = {{0.05, 40}, {1.5, 60}};
    for (const auto& c : cases) {
        g_RangeHorzDist = c.h;
        Canvas canvas;
        DrawBlockSelectRegion(canvas.dc);
        EXPECT_EQ(canvas.At(a + CPoint(c.armPixels - 2, 0)), REGION_OVERLAY_PEN) << c.h;
        EXPECT_EQ(canvas.At(a + CPoint(0, c.armPixels - 2)), REGION_OVERLAY_PEN) << c.h;
        EXPECT_EQ(canvas.At(a + CPoint(c.armPixels + 2, 0)), RGB(255, 255, 255)) << c.h;
    }
    g_RangePointA = 9;   // a point that went: nothing drawn, the range forgotten
    Canvas canvas;
    DrawBlockSelectRegion(canvas.dc);
    EXPECT_EQ(g_RangePointA, 0);
    EXPECT_EQ(canvas.At(a + CPoint(20, 0)), RGB(255, 255, 255));
    g_RangeCircleMode = 0;
    g_RangeHorzDist = 0;
    g_BlockSelectDlg->DestroyWindow();
}

// A band A -> B northwards, 1.5 m wide. With C two east and one up the band
// lies in the plane tilted towards C: its sides come nearer the centre line in
// plan (1.5 x 2 / sqrt 5 m), and a line joins C to its foot on A-B.
TEST_F(RegionToolsTest, ThirdPointTiltsTheDrawnBandAndIsJoinedToItsFoot)
{
    Load({{2, 5, 0}, {8, 5, 0}, {5, 7, 1}});
    new CBlockSelect;
    Start(MODE_BLOCK_SELECT);
    g_RangePointA = 1;
    g_RangePointB = 2;
    g_RangeHorzDist = 1.5;
    const int tilted = static_cast<int>(std::lround(40 * 1.5 * 2 / std::sqrt(5.0)));
    const struct {
        int32_t c;
        bool plainSides, tiltedSides, footLine;
    } cases[] = {{0, true, false, false}, {3, false, true, true}};
    for (const auto& c : cases) {
        g_RangePointC = c.c;
        Canvas canvas;
        DrawBlockSelectRegion(canvas.dc);
        const CPoint row = Pixel(4, 5);
        for (int side : {-1, 1}) {
            EXPECT_EQ(canvas.At(row + CPoint(side * 60, 0)) == REGION_OVERLAY_PEN, c.plainSides) << c.c << side;
            EXPECT_EQ(canvas.At(row + CPoint(side * tilted, 0)) == REGION_OVERLAY_PEN, c.tiltedSides) << c.c << side;
        }
        EXPECT_EQ(canvas.At(Pixel(5, 6)) == REGION_OVERLAY_PEN, c.footLine) << c.c;
    }
    g_RangePointA = g_RangePointB = g_RangePointC = 0;
    g_RangeHorzDist = 0;
    g_BlockSelectDlg->DestroyWindow();
}

// The valid/invalid editor gives the view the side bar's room while it is
// open and brings the bar back when it closes.
TEST_F(RegionToolsTest, TheEditorHidesTheSideBarWhileOpen)
{
    CSideDekigataDlgBar& bar = g_MainFrame->m_wndAsBuiltBar;
    ASSERT_TRUE(bar.Create(g_MainFrame, IDD_CSideDekigataDlgBar, WS_CHILD | CBRS_ALIGN_LEFT, IDD_CSideDekigataDlgBar));
    frame->SendMessage(WM_COMMAND, ID_SHOW_AS_BUILT_BAR);
    const auto shown = [&bar] { return (bar.GetStyle() & WS_VISIBLE) != 0; };
    ASSERT_TRUE(bar.m_hWnd && shown());
    new CBlockSelect;
    EXPECT_FALSE(shown());
    g_BlockSelectDlg->DestroyWindow();
    EXPECT_TRUE(shown());
}

// Choosing a range type again starts without a vertical limit.
TEST_F(RegionToolsTest, ANewRangeTypeDropsTheVerticalLimits)
{
    new CBlockSelect;
    CBlockSelect* dlg = g_BlockSelectDlg;
    DialogDriver d(ui, dlg->m_hWnd);
    for (int type : {1079, 1077}) {
        d.Click(1080);
        dlg->GetDlgItem(1325)->SetFocus();
        d.SetText(1325, "2");
        d.PressKey(VK_TAB);
        ASSERT_EQ(g_RangeVertDist, 2.0);
        d.Click(type);
        EXPECT_EQ(g_RangeVertDist, 0.0) << type;
        EXPECT_EQ(g_RangeVertMode, 0u) << type;
        EXPECT_EQ(dlg->IsDlgButtonChecked(1080), BST_UNCHECKED) << type;
    }
    dlg->DestroyWindow();
    g_RangeHorzDist = g_RangeVertDist = 0;
    g_RangeState = 0;
}

TEST_F(RegionToolsTest, TheSphereIsDrawnOnlyWhileTheConeIsUnticked)
{
    new CBlockSelect;
    Start(MODE_BLOCK_SELECT);
    stRegionShape& s = g_BlockSelectDlg->m_Shape;
    s.shown = s.sphere = 1;
    s.radius = 1.0;
    s.centre[0] = s.centre[1] = 5;
    s.centre[2] = 0;
    // The western half meridian, seen from above: the centre to the equator
    // 40 px west. The cone's base circle of the sphere radius passes the rim,
    // but no cone line runs there.
    const CPoint rim = Pixel(5, 5) + CPoint(-20, 0);
    for (int cone : {0, 1}) {
        s.cone = cone;
        Canvas canvas;
        DrawBlockSelectRegion(canvas.dc);
        EXPECT_EQ(canvas.At(rim) == REGION_OVERLAY_PEN, cone == 0) << cone;
    }
    g_BlockSelectDlg->DestroyWindow();
}

TEST(RegionHandleBox, OutlinesTheGrabbedHandleAndLeavesItsMiddleUncovered)
{
    Canvas canvas;
    const CPoint at(100, 100);
    DrawHandleBox(canvas.dc->GetSafeHdc(), at);
    EXPECT_EQ(canvas.At(at + CPoint(0, -5)), RGB(255, 192, 64));
    EXPECT_EQ(canvas.At(at + CPoint(4, 0)), RGB(255, 192, 64));
    EXPECT_EQ(canvas.At(at), RGB(255, 255, 255));
    EXPECT_EQ(canvas.At(at + CPoint(9, 0)), RGB(255, 255, 255));
}

TEST_F(RegionToolsTest, TheAxisGizmoIsDrawnOnlyWithTheRotationSettingAndUnturned)
{
    CBlockDelete* dlg = OpenBlockDelete();
    DialogDriver d(ui, dlg->m_hWnd);
    const struct {
        bool setting, turned;
        int32_t drawn;
    } cases[] = {{true, false, 1}, {false, false, 0}, {true, true, 0}};
    for (const auto& c : cases) {
        d.SetCheck(1085, c.setting);
        if (c.turned) d.Click(1056);
        Canvas canvas;
        EXPECT_EQ(DrawBlockDeleteRegion(canvas.dc), c.drawn);
        if (c.drawn) EXPECT_EQ(canvas.At(Pixel(5, 5)), RGB(255, 255, 255)) << "the handle's white middle";
    }
}

// ---- Move and rotate ---------------------------------------------------------------------------

TEST_F(RegionToolsTest, TheMoveRotateCommandOpensAndClosesTheToolWithItsMode)
{
    frame->SendMessage(WM_COMMAND, ID_MOVE_ROTATE);
    ASSERT_NE(MoveRotateWindow(), nullptr);
    EXPECT_TRUE(Modes().HasMode(MODE_MOVE_ROTATE));
    frame->SendMessage(WM_COMMAND, ID_MOVE_ROTATE);
    EXPECT_EQ(MoveRotateWindow(), nullptr);
    EXPECT_FALSE(Modes().HasMode(MODE_MOVE_ROTATE));
}

TEST_F(RegionToolsTest, TheToolsEditsReduceAnglesAndTakeZeroOnlyByEnter)
{
    frame->SendMessage(WM_COMMAND, ID_MOVE_ROTATE);
    CMoveRotate* dlg = MoveRotateWindow();
    ASSERT_NE(dlg, nullptr);
    DialogDriver d(ui, dlg->m_hWnd);
    dlg->m_State.baseIndex = 1;   // the turn needs a base point
    dlg->UpdateControls();
    const struct {
        int id;
        const char* typed;
        int key;
        const char* shown;
    } cases[] = {
        {1322, "370", VK_TAB, " 10.0"},   {1322, "-30", VK_TAB, " 330.0"}, {1316, "200", VK_TAB, " 180.0"},
        {1316, "-200", VK_TAB, " -180.0"}, {1315, "725", VK_TAB, " 5.0"},  {1315, "0", VK_TAB, " 5.0"},
        {1315, "0", VK_RETURN, " 0.0"},    {1314, "2.5", VK_TAB, " 2.5000"},
    };
    for (const auto& c : cases) {
        d.SetText(c.id, c.typed);
        d.PressKey(c.key);
        EXPECT_EQ(Text(dlg, c.id), c.shown) << c.id << " " << c.typed;
    }
    EXPECT_EQ(dlg->m_State.moveOffset[0], 2.5);
    dlg->GetDlgItem(1322)->SetFocus();   // a wheel notch over the window turns by 1 degree
    dlg->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    EXPECT_EQ(Text(dlg, 1322), " 331.0");
}

TEST_F(RegionToolsTest, TheToolsEditsLeftAsShownKeepTheTurnAndTheMove)
{
    CMoveRotate* dlg = OpenWithBase({5.123456789, 5.987654321, 1});
    ASSERT_NE(dlg, nullptr);
    DialogDriver d(ui, dlg->m_hWnd);
    dlg->m_State.rotAngle = 12.3456;
    dlg->m_DragRot = 0.0123;   // a mouse turn not yet confirmed
    dlg->m_AbsoluteInput = 1;  // X and Y show the moved base
    dlg->UpdateControls();
    ui.Pump();
    // Angle, X, Y, Z, tilt direction and tilt, shown rounded, passed through.
    for (int id : {1322, 1314, 1320, 1321, 1315, 1316, 1322}) UserInputFocus(d.Item(id));
    UserInputFocus(d.Item(1636));
    ui.Pump();
    EXPECT_EQ(dlg->m_State.rotAngle, 12.3456);
    EXPECT_EQ(dlg->m_DragRot, 0.0123);
    EXPECT_EQ(dlg->m_State.moveOffset[0], 0.0);
    EXPECT_EQ(dlg->m_State.moveOffset[1], 0.0);
    // A typed angle is taken and ends the unconfirmed turn.
    d.SetText(1322, "20.25");
    d.PressKey(VK_TAB);
    EXPECT_EQ(dlg->m_State.rotAngle, 20.25);
    EXPECT_EQ(dlg->m_DragRot, 0.0);
}

TEST_F(RegionToolsTest, ABaseIsRegisteredAndADraggedMoveIsConfirmedAndUndone)
{
    frame->SendMessage(WM_COMMAND, ID_MOVE_ROTATE);
    CMoveRotate* dlg = MoveRotateWindow();
    ASSERT_NE(dlg, nullptr);
    DialogDriver d(ui, dlg->m_hWnd);
    const std::vector<XYZ> before = Coordinates();

    d.Click(1086);   // 登録, then a click on point 3
    ClickPoint(3);
    EXPECT_EQ(dlg->m_State.baseIndex, 3);
    EXPECT_EQ(Text(dlg, 1880), "3");
    EXPECT_EQ(dlg->m_MouseMode, MOVE_MOUSE_NONE);

    d.Click(1076);   // マウス操作: a drag of 40 px to the right moves 1 m east
    Drag(Pixel(2, 2), Pixel(2, 3));
    EXPECT_DOUBLE_EQ(dlg->m_State.moveOffset[1], 1.0);
    EXPECT_DOUBLE_EQ(dlg->m_State.moveOffset[0], 0.0);

    // The paint marks the moving set and draws it moved into the view's picture.
    if (!g_RenderTarget.pixels) CreateRenderTarget(800, 500, &g_RenderTarget);
    ASSERT_NE(g_RenderTarget.pixels, nullptr);
    std::fill_n(g_RenderTarget.pixels, static_cast<size_t>(g_RenderTarget.stride) * 500, 0u);
    const uint32_t oldColour = g_DisplayPixelColors[23];
    const uint32_t previewColour = g_DisplayPixelColors[23] = 0xC040A0;
    DrawMoveRotatePreview(nullptr);
    g_DisplayPixelColors[23] = oldColour;
    const auto picture = [](CPoint p) { return g_RenderTarget.pixels[p.y * g_RenderTarget.stride + p.x] & 0xFFFFFF; };
    EXPECT_EQ(picture(Pixel(8, 9)), previewColour);   // point 3 one metre east
    EXPECT_NE(picture(Pixel(8, 8)), previewColour);
    d.Click(1053);
    for (int32_t i = 1; i <= 4; ++i) EXPECT_DOUBLE_EQ(g_RndPoints[i].Y, before[static_cast<size_t>(i - 1)][1] + 1.0);
    EXPECT_TRUE(dlg->GetDlgItem(1056)->IsWindowEnabled());

    d.Click(1048);   // 戻す: back, and the step is pending again
    EXPECT_EQ(Coordinates(), before);
    EXPECT_DOUBLE_EQ(dlg->m_State.moveOffset[1], 1.0);
    dlg->DestroyWindow();
    for (int32_t i = 1; i <= 4; ++i) EXPECT_EQ(g_RndPoints[i].state & RND_STATE_MOVE_MARK, 0);
    EXPECT_FALSE(Modes().HasMode(MODE_MOVE_ROTATE));
}

TEST_F(RegionToolsTest, InTheThreeDViewTheHandlesFollowTheMouseAndATurnReadsTheScreen)
{
    CMoveRotate* dlg = OpenWithBase({5, 5, 1});
    ASSERT_NE(dlg, nullptr);
    DialogDriver d(ui, dlg->m_hWnd);
    dlg->UpdateControls();
    // A quarter turn of the mouse about the base, counter-clockwise on the
    // screen, turns the points by -90 degrees in plan and in 3D alike.
    for (int view3D : {0, 1}) {
        if (view3D) {
            g_View3D = 1;
            g_ViewAzimuth = 0.3;
            g_ViewElevation = -1.2;
            g_ViewRequestPending = 1;
            g_RequestedTargetZ = 1;
            SetupViewCamera();
        }
        d.Click(1085);
        POINT base, handle;
        ASSERT_TRUE(dlg->HandlePositions(&base, &handle));
        dlg->m_State.rotAngle = 0;
        Drag(CPoint(base) + CPoint(60, 0), CPoint(base) + CPoint(0, -60));
        EXPECT_NEAR(dlg->m_State.rotAngle, -90.0, 1e-9) << view3D;
        d.Click(1085);
    }
    dlg->m_State.rotAngle = 0;

    POINT base, handle;
    ASSERT_TRUE(dlg->HandlePositions(&base, &handle));
    const CPoint cursor = CPoint(base) + CPoint(handle.y - base.y, base.x - handle.x);   // a quarter turn on the screen
    Modes().OnLButtonDown(MK_LBUTTON, handle);
    Modes().OnMouseMove(MK_LBUTTON, CPoint(handle) + CPoint(3, 3));
    Modes().OnMouseMove(MK_LBUTTON, handle);
    EXPECT_NEAR(dlg->m_State.tiltDirection, 0.0, 1e-9);   // back on the handle: no jump
    Modes().OnMouseMove(MK_LBUTTON, cursor);
    Modes().OnLButtonUp(0, cursor);
    ASSERT_TRUE(dlg->HandlePositions(&base, &handle));
    const double turned = std::atan2(handle.y - base.y, handle.x - base.x) - std::atan2(cursor.y - base.y, cursor.x - base.x);
    EXPECT_LT(std::fabs(std::remainder(turned, 2 * 3.14159265358979323846)), 0.05);   // the handle is under the mouse

    // The tilt handle lifted to the slope mark reads a slope of 0.1.
    dlg->m_State.tiltDirection = 0;
    POINT tilt, foot, ref;
    ASSERT_TRUE(dlg->TiltPositions(&tilt, &foot, &ref));
    Drag(tilt, ref);
    EXPECT_NEAR(dlg->m_State.tiltAngle, std::atan(0.1) * 180 / 3.14159265358979323846, 0.01);
    dlg->DestroyWindow();
    LoadPlanView(800, 500, 40, 5, 5);
}

TEST_F(RegionToolsTest, TheIconButtonsOfBothRegionWindowsShowTheirIconsAndTips)
{
    new CBlockSelect;
    CBlockDelete* del = OpenBlockDelete();
    const struct {
        CWnd* dlg;
        CToolTipCtrl* tips;
        int id;
        const char8_t* text;
    } cases[] = {
        {g_BlockSelectDlg, &g_BlockSelectDlg->m_Tips, 1055, u8"選択領域と非選択領域を反転"},
        {g_BlockSelectDlg, &g_BlockSelectDlg->m_Tips, 1078, u8"自由選択"},
        {del, &del->m_Tips, 1640, u8"矩形選択"},
        {del, &del->m_Tips, 1578, u8"中心座標をランダム点から選択"},
    };
    for (const auto& c : cases) {
        const HWND button = ::GetDlgItem(c.dlg->m_hWnd, c.id);
        EXPECT_EQ(Cp932ToUtf8(ShownTip(*c.tips, button)), U8(c.text)) << c.id;
        EXPECT_NE(::SendMessage(button, BM_GETIMAGE, IMAGE_ICON, 0), 0) << c.id;   // the button shows its icon
    }
    g_BlockSelectDlg->DestroyWindow();
}

// A base registered on a point names it by number: after another command
// changed the points (here two records trade places, as a re-read file would
// give them) that number is another point, so the registration goes, said,
// and the confirm moves nothing.
// A base registered on a point without a height takes its plan position and
// keeps the base's height as it was, as a free position does, never the
// point's placeholder 0; a confirmed step moves that height with the point.
TEST_F(RegionToolsTest, ABaseOnAPointWithoutAHeightKeepsTheBaseHeight)
{
    g_RndPoints[4].flag1 = 1;   // (6, 5) read without a height
    frame->SendMessage(WM_COMMAND, ID_MOVE_ROTATE);
    CMoveRotate* dlg = MoveRotateWindow();
    ASSERT_NE(dlg, nullptr);
    DialogDriver d(ui, dlg->m_hWnd);
    d.Click(1086);   // 登録 on point 3 (8, 8, 3), then on point 4
    ClickPoint(3);
    d.Click(1086);
    ClickPoint(4);
    ASSERT_EQ(dlg->m_State.baseIndex, 4);
    EXPECT_EQ(dlg->m_State.base[0], 6.0);
    EXPECT_EQ(dlg->m_State.base[1], 5.0);
    EXPECT_EQ(dlg->m_State.base[2], 3.0);
    EXPECT_EQ(Text(dlg, 1326), " 3.0000");
    MarkMovingSet(dlg->m_State);   // as the preview does
    dlg->m_State.moveOffset[2] = 2;
    d.Click(1053);   // 確定
    EXPECT_EQ(g_RndPoints[1].Z, 3.0);
    EXPECT_EQ(g_RndPoints[4].Z, 0.0);
    EXPECT_EQ(dlg->m_State.base[2], 5.0);
    dlg->DestroyWindow();
}

TEST_F(RegionToolsTest, ABaseRegisteredBeforeTheDataChangedIsDropped)
{
    frame->SendMessage(WM_COMMAND, ID_MOVE_ROTATE);
    CMoveRotate* dlg = MoveRotateWindow();
    ASSERT_NE(dlg, nullptr);
    DialogDriver d(ui, dlg->m_hWnd);
    d.Click(1086);   // 登録, then a click on point 3
    ClickPoint(3);
    ASSERT_EQ(dlg->m_State.baseIndex, 3);
    std::swap(g_RndPoints[3], g_RndPoints[4]);
    const std::vector<XYZ> changed = Coordinates();
    d.Click(1076);   // マウス操作: a drag of 40 px to the right moves 1 m east
    Drag(Pixel(2, 2), Pixel(2, 3));
    ui.ClearMessageBoxes();
    d.Click(1053);   // 確定
    EXPECT_EQ(Coordinates(), changed);
    EXPECT_EQ(dlg->m_State.baseIndex, 0);
    ASSERT_EQ(ui.MessageBoxTexts().size(), 1u);
    EXPECT_EQ(ui.MessageBoxTexts()[0],
              U8(u8"基準点の登録後にデータが変更されたため、基準点の登録を取り消しました。もう一度登録してください。"));
    dlg->DestroyWindow();
}

TEST_F(RegionToolsTest, DeletingInvalidPointsKeepsTheCentreOnThePointPicked)
{
    // Point 3 (8, 8, 3) is the rotation centre; point 1 is invalid and goes with
    // 無効点削除. The centre stays on point 3's place, or, when the centre point
    // itself goes, falls back to the view centre.
    struct CentreCase {
        const char* name;
        int32_t invalid;
        XYZ centre;
    };
    const CentreCase cases[] = {
        {"a point before the centre goes", 1, {8, 8, 3}},
        {"the centre point goes", 3, {g_ViewCenterX, g_ViewCenterY, g_ViewCenterZ}},
    };
    for (const CentreCase& c : cases) {
        SCOPED_TRACE(c.name);
        CBlockDelete* dlg = OpenCentredOnPoint3();
        ASSERT_NE(dlg, nullptr);
        DialogDriver d(ui, dlg->m_hWnd);
        g_RndPoints[c.invalid].flag1 = 1;
        ui.AnswerMessageBoxes({IDYES});
        d.Click(1053);
        ASSERT_EQ(g_RndCount, 3);
        dlg->ComputeGizmo();
        EXPECT_EQ((XYZ{dlg->m_Centre[0], dlg->m_Centre[1], dlg->m_Centre[2]}), c.centre);
        dlg->DestroyWindow();
    }
}

// The region editor and the duplicate-point editor are open together. The
// region editor's circle is centred on point 3 (8, 8, 3); 無効点削除 in the
// other window removes the invalid points: the range keeps its centre point,
// which stays even when invalid, as the region editor's own deletion keeps it.
TEST_F(RegionToolsTest, DeletingInvalidPointsInTheOtherWindowKeepsTheRangeOnItsPoints)
{
    const struct {
        const char* name;
        int32_t invalid;
        int32_t count;
    } cases[] = {{"a point before the centre", 1, 3}, {"the centre point", 3, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Load({{5, 5, 1}, {5, 6, 2}, {8, 8, 3}, {6, 5, 0}});
        new CBlockSelect;
        Start(MODE_BLOCK_SELECT);
        ASSERT_NE(g_BlockSelectDlg, nullptr);
        DialogDriver region(ui, g_BlockSelectDlg->m_hWnd);
        region.Click(1079);   // circle range
        ClickPoint(3);
        ASSERT_EQ(g_RangePointA, 3);
        CBlockDelete* dlg = OpenBlockDelete();
        ASSERT_NE(dlg, nullptr);
        ASSERT_NE(g_BlockSelectDlg, nullptr);
        g_RndPoints[c.invalid].flag1 = 1;
        ui.AnswerMessageBoxes({IDYES});
        DialogDriver(ui, dlg->m_hWnd).Click(1053);
        ASSERT_EQ(g_RndCount, c.count);
        ASSERT_GE(g_RangePointA, 1);
        EXPECT_EQ(g_RndPoints[g_RangePointA].Z, 3);
        EXPECT_EQ(region.Text(1880), "P " + std::to_string(g_RangePointA));
        dlg->DestroyWindow();
        g_BlockSelectDlg->DestroyWindow();
        g_RangePointA = g_RangePointB = g_RangeActive = g_RangeCircleMode = 0;
    }
}

// The other way round: the duplicate-point editor's rotation centre is point 3;
// the region editor's 無効点削除 removes the invalid point 1 and its hiding of
// protected points moves points behind the others. The centre stays on point
// 3's place.
TEST_F(RegionToolsTest, TheRegionEditorsDeletionAndHidingKeepTheOtherWindowsCentre)
{
    const struct {
        const char* name;
        bool hide;
    } cases[] = {{"無効点削除", false}, {"protected points hidden", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CBlockDelete* dlg = OpenCentredOnPoint3();
        ASSERT_NE(dlg, nullptr);
        new CBlockSelect;
        Start(MODE_BLOCK_SELECT);
        ASSERT_NE(g_BlockSelectDlg, nullptr);
        ASSERT_NE(g_BlockDeleteDlg, nullptr);
        DialogDriver region(ui, g_BlockSelectDlg->m_hWnd);
        if (c.hide) {
            g_RndPoints[1].state |= RND_STATE_PROTECTED;
            if (g_BlockSelectDlg->IsDlgButtonChecked(2432) != BST_CHECKED) region.Click(2432);
            region.Click(2432);   // hides the protected points
        } else {
            g_RndPoints[1].flag1 = 1;
            ui.AnswerMessageBoxes({IDYES});
            region.Click(1054);
        }
        dlg->ComputeGizmo();
        EXPECT_EQ((XYZ{dlg->m_Centre[0], dlg->m_Centre[1], dlg->m_Centre[2]}), (XYZ{8, 8, 3}));
        g_BlockSelectDlg->DestroyWindow();
        dlg->DestroyWindow();
        g_RangePointA = g_RangePointB = g_RangeActive = g_RangeCircleMode = 0;
    }
}
