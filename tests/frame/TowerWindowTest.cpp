// The tower profile window in the running program: it comes and goes with the
// sag-curve tool, paints the cable by whether it clears the ground, takes the
// handles, the grid, the wheel and the navigator, copies its report, and the
// main view's 3D picture shows the towers. Profiles are either taken on the
// demo site or written straight into the profile store.

#include "tests/frame/ProgramFixture.h"

#include "app/DataStore.h"
#include "app/EditState.h"
#include "app/TerravaView.h"
#include "modes/ModeFactory.h"
#include "modes/ModeHolder.h"
#include "modes/ToolWindows.h"
#include "modes/TowerMode.h"
#include "platform/user/UiHost.h"
#include "sections/QdnSection.h"
#include "sections/SectionState.h"
#include "tests/support/DrawnText.h"
#include "tests/support/Utf8.h"
#include "tools/TowerDlg.h"
#include "tools/TowerProfile.h"
#include "app/ViewRequests.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr COLORREF CABLE_CLEAR = RGB(128, 255, 255), CABLE_TOUCHING = RGB(255, 0, 255);
constexpr COLORREF POST_COLOR = RGB(255, 105, 180);

uint32_t Rgb(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }
// The view's surface keeps colours to a few levels per channel.
bool Near(uint32_t a, uint32_t b)
{
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 2) return false;
    return true;
}

class TowerWindowTest : public ProgramTest {
protected:
    CTowerDlg* Win() { return static_cast<CTowerDlg*>(g_TowerDlg); }
    DialogDriver Driver() { return DialogDriver(ui, Win() ? Win()->m_hWnd : nullptr); }

    void StartTool()
    {
        ASSERT_TRUE(Start({CopyDemo().c_str()}));
        Command(ID_TIN_CALC);
        ASSERT_NE(g_TriValid, 0);
        g_View3D = 0;
        Command(ID_TIN_TOWER);
        ASSERT_NE(Win(), nullptr);
        centre = CPoint(g_ViewWidth / 2, g_ViewHeight / 2);
    }
    // Refreshes and shows the window as the tower point dialog does.
    void Show()
    {
        g_QdnClickCount = 2;
        Win()->SendMessage(WM_TIMER, 1, 0);
        Win()->ShowWindow(SW_SHOW);
        Paint();
    }
    void Paint()
    {
        Win()->Invalidate(FALSE);
        ui.Pump();
        UpdateWindow(Win()->m_hWnd);
    }
    // S and E at these view pixels of the plan view, profile taken on the site.
    void TowersOnSite(CPoint s, CPoint e)
    {
        ViewPixelToWorld(s.x, s.y, &g_LineEnds[0].X, &g_LineEnds[0].Y);
        ViewPixelToWorld(e.x, e.y, &g_LineEnds[1].X, &g_LineEnds[1].Y);
        ComputeTowerProfile(0.5);
        Win()->m_Ratio = 0.5;
        Show();
    }
    // A profile along plan X from S at X = 0 to E at X = span, written into the store.
    void MadeProfile(std::initializer_list<std::pair<double, double>> ground, double span)
    {
        stQdnSection& q = g_QdnSection;
        q.left.count = q.right.count = 0;
        for (const auto& [c, z] : ground) {
            const int32_t i = ++q.right.count;
            q.right.distance[i] = c, q.right.height[i] = z, q.right.x[i] = c, q.right.y[i] = 0;
        }
        g_LineEnds[0] = {0, 0, 0, 0, 0};
        g_LineEnds[1] = {span, 0, 0, 0, 0};
        Show();
    }
    void Mouse(UINT message, CPoint p, UINT keys = 0) { Win()->SendMessage(message, keys, MAKELPARAM(p.x, p.y)); }
    // Screen position in the window of a (chainage, elevation) of the last paint.
    CPoint At(double c, double z)
    {
        return {Win()->m_Picture.left + Win()->m_Scale.X(c), Win()->m_Picture.top + Win()->m_Scale.Y(z)};
    }
    uint32_t Pixel(CPoint p) { return UserWindowSurface(Win()->m_hWnd)->Pixel(p.x, p.y) & 0xFFFFFFu; }

    CPoint centre;
};

} // namespace

TEST_F(TowerWindowTest, ComesWithTheToolAndItsCloseBoxOrEscapeEndsIt)
{
    StartTool();
    EXPECT_FALSE(IsWindowVisible(Win()->m_hWnd));
    EXPECT_EQ(Driver().Caption(), U8(u8" 弛度線描画"));
    for (bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "close box");
        if (!Win()) Command(ID_TIN_TOWER);
        ASSERT_NE(Win(), nullptr);
        Show();
        if (escape) Driver().PressEscape();
        else Driver().Close();
        ui.Pump();
        EXPECT_EQ(Win(), nullptr);
        EXPECT_FALSE(MainModeHolder()->HasMode(MODE_TOWER));
        EXPECT_EQ(g_QdnClickCount, 0);
        EXPECT_EQ(g_EditOp, 0);
    }
    // The command again makes a new window; a second press takes it away with the mode.
    Command(ID_TIN_TOWER);
    ASSERT_NE(Win(), nullptr);
    Command(ID_TIN_TOWER);
    ui.Pump();
    EXPECT_EQ(Win(), nullptr);
}

TEST_F(TowerWindowTest, CableColourFollowsTheClearance)
{
    StartTool();
    // A profile without extent is shown 5 m wide and high.
    MadeProfile({{0, 0}, {0.0005, 0}}, 0);
    EXPECT_EQ(Win()->m_ExtentC, 5);
    EXPECT_EQ(Win()->m_ExtentZ, 5);

    // Flat ground, towers 100 m apart, coefficient 100 (the refresh's start value):
    // the cable hangs 12.76 m below the tops.
    struct Case {
        const char* post;
        COLORREF color;
    } const cases[] = {{"10", CABLE_TOUCHING}, {"15", CABLE_CLEAR}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.post);
        MadeProfile({{-50, 0}, {0, 0}, {100, 0}, {150, 0}}, 100);
        EXPECT_EQ(std::atof(Driver().Text(1321).c_str()), 100);
        Driver().SetText(1314, c.post);
        Driver().SetText(1320, c.post);
        Paint();
        ASSERT_TRUE(Win()->m_CableDrawn);
        EXPECT_EQ(Win()->m_CableColor, c.color);
        EXPECT_EQ(Pixel(At(50, std::atof(c.post) - 12.7627)), Rgb(c.color));
    }
    // The length read-out shows the cable's real length.
    EXPECT_EQ(Driver().Text(1322), U8(u8"実長 : 104.219 m"));
}

TEST_F(TowerWindowTest, FarAwayGroundStillPaints)
{
    // Elevations where adding a grid step to a multiple changes nothing.
    StartTool();
    for (const char* grid : {"1000", "0.001"}) {
        MadeProfile({{0, 1e19}, {100, 1e19 + 5e4}}, 100);
        Driver().SetText(1332, grid);
        Paint();
        EXPECT_TRUE(Win()->m_CableDrawn) << grid;
    }
}

TEST_F(TowerWindowTest, HandlesChordAndGridLabels)
{
    StartTool();
    MadeProfile({{-50, 0}, {0, 0}, {50, 12}, {100, 0}, {150, 0}}, 100);
    // Posts of 0: top and ground handles coincide; Shift prefers the top.
    Driver().SetText(1314, "0");
    Driver().SetText(1320, "0");
    Paint();
    const CPoint foot = Win()->m_Handles[CTowerDlg::HANDLE_S_GROUND].CenterPoint();
    EXPECT_EQ(Win()->HitTestHandle(foot), CTowerDlg::HANDLE_S_GROUND);
    ui.SetKeyDown(VK_SHIFT, true);
    EXPECT_EQ(Win()->HitTestHandle(foot), CTowerDlg::HANDLE_S_TOP);
    ui.SetKeyDown(VK_SHIFT, false);

    // Hovering a top handle shows the chord; the ridge above the tops turns it.
    Driver().SetText(1314, "10");
    Driver().SetText(1320, "10");
    Paint();
    Mouse(WM_MOUSEMOVE, Win()->m_Handles[CTowerDlg::HANDLE_E_TOP].CenterPoint());
    ASSERT_EQ(Win()->m_ActiveHandle, CTowerDlg::HANDLE_E_TOP);
    Paint();
    EXPECT_EQ(Win()->m_ChordColor, CABLE_TOUCHING);
    // Dragging the top sets the post height to the cursor's height over the foot.
    const CPoint to = At(100, 30);
    Mouse(WM_MOUSEMOVE, to, MK_LBUTTON);
    EXPECT_NEAR(std::atof(Driver().Text(1320).c_str()), Win()->m_Scale.Z(to.y - Win()->m_Picture.top) - 0,
                Win()->m_MetresPerPixel * 2);
    Paint();
    EXPECT_EQ(Win()->m_ChordColor, RGB(255, 255, 255));

    // The grid entry's decimals give the labels'; no chainage label near the left edge.
    struct Case {
        const char* grid;
        int decimals;
    } const cases[] = {{"2.50", 1}, {"10.000", 0}};
    for (const Case& c : cases) {
        Driver().SetText(1332, c.grid);
        Win()->SendMessage(WM_COMMAND, MAKEWPARAM(1332, EN_KILLFOCUS), reinterpret_cast<LPARAM>(Driver().Item(1332)));
        EXPECT_EQ(Win()->m_LabelDecimals, c.decimals) << c.grid;
    }
    Paint();
    ASSERT_FALSE(Win()->m_ChainageLabels.empty());
    for (const CRect& r : Win()->m_ChainageLabels) EXPECT_GT(r.left - Win()->m_Picture.left, 30);
}

TEST_F(TowerWindowTest, WheelZoomKeepsThePointUnderTheCursor)
{
    StartTool();
    MadeProfile({{-50, 0}, {0, 0}, {50, 12}, {100, 0}, {150, 0}}, 100);
    const CPoint p(Win()->m_Picture.left + Win()->m_Picture.Width() / 4, Win()->m_Picture.top + Win()->m_Picture.Height() / 3);
    const auto under = [&] {
        return std::pair(Win()->m_Scale.C(p.x - Win()->m_Picture.left), Win()->m_Scale.Z(p.y - Win()->m_Picture.top));
    };
    Mouse(WM_MOUSEMOVE, p);   // the picture takes the focus from the edits
    const auto before = under();
    CPoint screen = p;
    Win()->ClientToScreen(&screen);
    for (short delta : {static_cast<short>(WHEEL_DELTA), static_cast<short>(-2 * WHEEL_DELTA)}) {
        Win()->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(delta)), MAKELPARAM(screen.x, screen.y));
        Paint();
        const auto after = under();
        EXPECT_NEAR(after.first, before.first, 2 * Win()->m_MetresPerPixel) << delta;
        EXPECT_NEAR(after.second, before.second, 2 * Win()->m_MetresPerPixel) << delta;
    }
    EXPECT_NEAR(Win()->m_Zoom, 1 / 1.2, 1e-12);
}

TEST_F(TowerWindowTest, NavigatorMovesTheLineOnlyOnTheTin)
{
    StartTool();
    TowersOnSite(CPoint(centre.x - 40, centre.y), CPoint(centre.x + 40, centre.y));
    ASSERT_TRUE(Win()->m_PanelShown);
    ASSERT_GE(Win()->m_Arrows.size(), 4u);
    const CTowerDlg::stMoveArrow up = Win()->m_Arrows[2];   // north by 1 m
    ASSERT_EQ(up.dX, 1);
    const stLineEnd s = g_LineEnds[0];
    Mouse(WM_LBUTTONDOWN, up.hit.CenterPoint(), MK_LBUTTON);
    EXPECT_NEAR(g_LineEnds[0].X, s.X + 1, 1e-9);
    EXPECT_NEAR(g_LineEnds[0].Y, s.Y, 1e-9);

    // Off the TIN the move is refused.
    g_LineEnds[0].X = g_LineEnds[1].X = 1e7;
    Mouse(WM_LBUTTONDOWN, up.hit.CenterPoint(), MK_LBUTTON);
    EXPECT_EQ(g_LineEnds[0].X, 1e7);

    // The close box hides the panel.
    Mouse(WM_LBUTTONDOWN, Win()->m_CloseBox.CenterPoint(), MK_LBUTTON);
    EXPECT_FALSE(Win()->m_PanelShown);
}

TEST_F(TowerWindowTest, ReportGoesToTheClipboardUnlessItIsBusy)
{
    StartTool();
    TowersOnSite(CPoint(centre.x - 40, centre.y), CPoint(centre.x + 40, centre.y));
    ASSERT_TRUE(Win()->m_CableDrawn);
    ui.NextPopupChoice(CTowerDlg::ID_COPY_REPORT);
    Mouse(WM_RBUTTONDBLCLK, Win()->m_Picture.CenterPoint());
    ASSERT_EQ(ui.Popups().size(), 1u);
    EXPECT_EQ(ui.Popups()[0].ids, (std::vector<UINT>{CTowerDlg::ID_COPY_REPORT, CTowerDlg::ID_NAVIGATOR}));
    const std::string text = Cp932ToUtf8(ui.ClipboardText());
    EXPECT_EQ(text.rfind(U8(u8"[ S 地点 ]\r\n    X : "), 0), 0u);
    EXPECT_NE(text.find(U8(u8"[ 構成点 (x,y,z) ]\r\n")), std::string::npos);
    // The first component point lies on the line S-E.
    const size_t first = text.find(U8(u8"[ 構成点 (x,y,z) ]\r\n")) + std::string(U8(u8"[ 構成点 (x,y,z) ]\r\n")).size();
    double X = 0, Y = 0, Z = 0;
    ASSERT_EQ(std::sscanf(text.c_str() + first, "%lf %lf %lf", &X, &Y, &Z), 3);
    const stLineEnd &s = g_LineEnds[0], &e = g_LineEnds[1];
    const double cross = (e.X - s.X) * (Y - s.Y) - (e.Y - s.Y) * (X - s.X);
    EXPECT_NEAR(cross / std::hypot(e.X - s.X, e.Y - s.Y), 0, 0.002);

    // Held by another program: the message, nothing copied.
    ui.ClipboardSet("before");
    ASSERT_TRUE(OpenClipboard(nullptr));
    ui.NextPopupChoice(CTowerDlg::ID_COPY_REPORT);
    Mouse(WM_RBUTTONDBLCLK, Win()->m_Picture.CenterPoint());
    CloseClipboard();
    ASSERT_FALSE(ui.MessageBoxes().empty());
    EXPECT_EQ(ui.MessageBoxes().back().text, U8(u8"クリップボードは他のアプリケーションで使用中です"));
    EXPECT_EQ(ui.ClipboardText(), "before");
}

TEST_F(TowerWindowTest, ReportFollowsEachOfItsInputs)
{
    StartTool();
    MadeProfile({{-50, 0}, {0, 0}, {100, 0}, {150, 0}}, 100);
    const auto report = [&] {
        ui.NextPopupChoice(CTowerDlg::ID_COPY_REPORT);
        Mouse(WM_RBUTTONDBLCLK, Win()->m_Picture.CenterPoint());
        return Cp932ToUtf8(ui.ClipboardText());
    };
    const auto startX = [](const std::string& text) {
        const std::string head = U8(u8"[ S 地点 ]\r\n    X : ");
        return text.rfind(head, 0) == 0 ? std::atof(text.c_str() + head.size()) : -1.0;
    };
    // The edits: post heights and coefficient.
    Driver().SetText(1314, "15");
    Driver().SetText(1320, "12");
    Driver().SetText(1321, "200");
    Paint();
    std::string text = report();
    EXPECT_NE(text.find(U8(u8"    15.000 (頂点)\r\n    H : 15.000")), std::string::npos);
    EXPECT_NE(text.find(U8(u8"    12.000 (頂点)\r\n    H : 12.000")), std::string::npos);
    EXPECT_NE(text.find(U8(u8"係数 : 200.000")), std::string::npos);
    EXPECT_NE(text.find(U8(u8"[ 距離 ]\r\n    100.000 m")), std::string::npos);
    EXPECT_EQ(startX(text), 0.0);
    // The towers anew: the span, and the coefficient's start value for it.
    MadeProfile({{-50, 0}, {0, 0}, {80, 0}, {150, 0}}, 80);
    text = report();
    EXPECT_NE(text.find(U8(u8"[ 距離 ]\r\n    80.000 m")), std::string::npos);
    EXPECT_NE(text.find(U8(u8"係数 : 64.000")), std::string::npos);
    EXPECT_NE(text.find(U8(u8"    15.000 (頂点)")), std::string::npos);
    // S's foot dragged along the line.
    Mouse(WM_MOUSEMOVE, Win()->m_Handles[CTowerDlg::HANDLE_S_GROUND].CenterPoint());
    ASSERT_EQ(Win()->m_ActiveHandle, CTowerDlg::HANDLE_S_GROUND);
    Mouse(WM_MOUSEMOVE, At(20, 0), MK_LBUTTON);
    Paint();
    text = report();
    EXPECT_NEAR(startX(text), 20.0, 2 * Win()->m_MetresPerPixel);
    EXPECT_NEAR(startX(text), g_LineEnds[0].X, 0.0005);
}

TEST_F(TowerWindowTest, InfoLineShowsNoGradientForTowersOnOnePlanPoint)
{
    StartTool();
    const struct {
        double span;
        const char* line;
    } cases[] = {{100, "D= 100.000m    P= 5.000%"}, {0, "D= 0.000m    P= ---%"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.span);
        MadeProfile({{-50, 0}, {0, 0}, {100, 5}, {150, 5}}, c.span);
        ScopedTextLog log;
        Paint();
        EXPECT_EQ(LastDrawnTextStarting("D= "), c.line);
    }
}

// Tower points a hair below zero show 0.000, never "-0.000".
TEST_F(TowerWindowTest, InfoLinesShowNoNegativeZero)
{
    StartTool();
    MadeProfile({{-50, -0.0004}, {0, -0.0004}, {100, -0.0004}, {150, -0.0004}}, 100);
    g_LineEnds[0].X = g_LineEnds[0].Y = -0.0004;
    g_LineEnds[1].Y = -0.0004;
    ScopedTextLog log;
    Show();
    EXPECT_EQ(LastDrawnTextStarting("S ["), "S [ X= 0.000    Y= 0.000    Z= 0.000 ]");
    EXPECT_EQ(LastDrawnTextStarting("E ["), "E [ X= 100.000    Y= 0.000    Z= 0.000 ]");
}

TEST_F(TowerWindowTest, OverlayOnlyInTheThreeDimensionalView)
{
    StartTool();
    TowersOnSite(CPoint(centre.x - 60, centre.y), CPoint(centre.x + 60, centre.y));
    const auto postPixels = [&] {
        RedrawMainViewFull();
        ui.Pump();
        UpdateWindow(g_MainView->m_hWnd);
        Surface* s = UserWindowSurface(g_MainView->m_hWnd);
        int n = 0;
        for (int y = 0; y < s->Height(); ++y)
            for (int x = 0; x < s->Width(); ++x) n += Near(s->Pixel(x, y), Rgb(POST_COLOR));
        return n;
    };
    EXPECT_EQ(postPixels(), 0);
    Command(ID_VIEW_3D);
    ASSERT_EQ(g_View3D, 1);
    ASSERT_NE(Win(), nullptr);
    EXPECT_GT(postPixels(), 0);
}
