// The water-run command, its mode and its settings window in the running
// program on the demo site: a click sets a start point, a drag draws out a
// square that the window shows, handles move the square, a second press
// cancels a drag, typed values are clamped, and the window and the mode end
// together.

#include "tests/frame/ProgramFixture.h"

#include "alignment/XyChangeDlg.h"
#include "app/EditState.h"
#include "modes/ModeFactory.h"
#include "modes/ModeHolder.h"
#include "modes/ToolWindows.h"
#include "platform/user/TabCtrl.h"
#include "render/RenderTarget.h"
#include "render/ViewProjection.h"
#include "tests/support/Utf8.h"
#include "tools/WaterRun.h"
#include "app/ViewRequests.h"

#include <cmath>

namespace {

class WaterRunModeTest : public ProgramTest {
protected:
    CEventModeParent* Modes() { return MainModeHolder(); }
    DialogDriver Window() { return DialogDriver(ui, g_FlowDlg ? g_FlowDlg->GetSafeHwnd() : nullptr); }

    // Starts the program with a TIN, the plan view and the tool open.
    void StartTool()
    {
        ASSERT_TRUE(Start({CopyDemo().c_str()}));
        Command(ID_TIN_CALC);
        ASSERT_NE(g_TriValid, 0);
        g_View3D = 0;
        Command(ID_TIN_WATER_RUN);
        ASSERT_TRUE(Modes()->HasMode(MODE_WATER_RUN));
        ASSERT_NE(g_FlowDlg, nullptr);
        centre = CPoint(g_ViewWidth / 2, g_ViewHeight / 2);
    }
    void Press(CPoint p, UINT keys = 0) { Modes()->OnLButtonDown(MK_LBUTTON | keys, p); }
    void Move(CPoint p) { Modes()->OnMouseMove(MK_LBUTTON, p); }
    void Release(CPoint p) { Modes()->OnLButtonUp(0, p); }
    void Drag(CPoint from, CPoint to)
    {
        Press(from);
        Move(to);
        Release(to);
    }
    // Screen position of a plan point.
    CPoint Screen(double X, double Y)
    {
        SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN);
        const double w[3] = {X, Y, 0};
        int x = 0, y = 0;
        ProjectPointXY(&g_ViewProj, w, &x, &y);
        return {x, y};
    }
    double Field(int id) { return std::atof(Window().Text(id).c_str()); }
    // Pixels of the view in the flow paths' main colour after a full redraw.
    int PathPixels()
    {
        RedrawMainViewFull();
        ui.Pump();
        int coloured = 0;
        for (int y = 0; y < g_RenderTarget.height; ++y)
            for (int x = 0; x < g_RenderTarget.width; ++x)
                coloured += (g_RenderTarget.pixels[y * g_RenderTarget.stride + x] & 0xFFFFFFu) == 0x8080FFu;
        return coloured;
    }

    CPoint centre;
};

} // namespace

TEST_F(WaterRunModeTest, CommandNeedsATinAndTogglesTheToolWithItsWindow)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    ui.ClearMessageBoxes();
    g_MainFrame->OnCmdMsg(ID_TIN_WATER_RUN, CN_COMMAND, nullptr, nullptr);
    ui.Pump();
    EXPECT_FALSE(Modes()->HasMode(MODE_WATER_RUN));
    EXPECT_EQ(g_FlowDlg, nullptr);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"三角網が計算されていません"));

    Command(ID_TIN_CALC);
    Command(ID_TIN_WATER_RUN);
    ASSERT_EQ(Modes()->FrontModeId(), MODE_WATER_RUN);
    ASSERT_NE(g_FlowDlg, nullptr);
    EXPECT_EQ(ui.QueryCmdUI(g_MainFrame, ID_TIN_WATER_RUN).checked, 1);
    EXPECT_EQ(g_TriEditMode, TRI_EDIT_WATER_RUN);
    EXPECT_EQ(Window().Caption(), U8(u8"流水設定"));
    // A right double-click does not end it; the command again ends both.
    Modes()->OnRButtonDblClk(0, CPoint(10, 10));
    EXPECT_TRUE(Modes()->HasMode(MODE_WATER_RUN));
    Command(ID_TIN_WATER_RUN);
    EXPECT_FALSE(Modes()->HasMode(MODE_WATER_RUN));
    EXPECT_EQ(g_FlowDlg, nullptr);
    EXPECT_EQ(g_TriEditMode, 0);

    // Escape in the window closes it and ends the mode.
    Command(ID_TIN_WATER_RUN);
    ASSERT_NE(g_FlowDlg, nullptr);
    Window().PressEscape();
    EXPECT_EQ(g_FlowDlg, nullptr);
    EXPECT_FALSE(Modes()->HasMode(MODE_WATER_RUN));
}

TEST_F(WaterRunModeTest, ClickSetsAStartPointAndADragASquare)
{
    StartTool();
    g_DataModified = 0;
    // 6 pixels of travel is still a click.
    Drag(centre, centre + CPoint(3, 3));
    const stFlowSettings& s = g_FlowSettings;
    EXPECT_EQ(s.kind, FLOW_KIND_POINT);
    EXPECT_EQ(s.valid, 1);
    EXPECT_EQ(Screen(s.startX, s.startY), centre + CPoint(3, 3));
    EXPECT_EQ(g_DataModified, 0);
    // The flow path shows in the main colour.
    EXPECT_GT(PathPixels(), 0);

    // 7 pixels makes a square from the press to the release; the window shows it.
    Drag(centre, centre + CPoint(40, 0));
    EXPECT_EQ(s.kind, FLOW_KIND_AREA);
    EXPECT_EQ(Screen(s.aX, s.aY), centre);
    EXPECT_EQ(Screen(s.bX, s.bY), centre + CPoint(40, 0));
    EXPECT_NEAR(s.rotation, 0.0, 1e-9);   // to the right on the screen is +Y
    EXPECT_NEAR(s.interval, std::hypot(s.bX - s.aX, s.bY - s.aY) / (s.count - 1), 1e-9);
    EXPECT_NEAR(Field(1571), s.interval, 0.001);
    EXPECT_NEAR(Field(1027), s.aX, 0.001);
    EXPECT_EQ(std::atoi(Window().Text(1572).c_str()), 5);
}

TEST_F(WaterRunModeTest, HandlesMoveTheSquareAndASecondPressCancels)
{
    StartTool();
    Drag(centre, centre + CPoint(40, 0));
    const stFlowSettings& s = g_FlowSettings;
    const double side = std::hypot(s.bX - s.aX, s.bY - s.aY);

    // A, grabbed within 4 pixels, moves the whole square.
    Drag(centre + CPoint(4, -4), centre + CPoint(20, 30));
    EXPECT_EQ(Screen(s.aX, s.aY), centre + CPoint(20, 30));
    EXPECT_NEAR(std::hypot(s.bX - s.aX, s.bY - s.aY), side, 1e-6);
    EXPECT_NEAR(s.rotation, 0.0, 1e-9);

    // C rebuilds the square on the diagonal A-C.
    const CPoint a = Screen(s.aX, s.aY);
    CPoint c = Screen(s.cX, s.cY);
    Drag(c, a + CPoint(60, 60));
    EXPECT_EQ(Screen(s.aX, s.aY), a);
    EXPECT_EQ(Screen(s.cX, s.cY), a + CPoint(60, 60));
    EXPECT_NEAR(std::hypot(s.bX - s.aX, s.bY - s.aY), std::hypot(s.dX - s.aX, s.dY - s.aY), 1e-6);

    // D rebuilds it on the side A-D.
    const CPoint d = Screen(s.dX, s.dY);
    Drag(d, a + CPoint(0, 50));
    EXPECT_EQ(Screen(s.dX, s.dY), a + CPoint(0, 50));
    EXPECT_EQ(Screen(s.bX, s.bY), a + CPoint(-50, 0));

    // A second press while dragging restores the square from before the drag.
    const stFlowSettings before = s;
    c = Screen(s.cX, s.cY);
    Press(c);
    Move(c + CPoint(30, 30));
    EXPECT_NE(s.cX, before.cX);
    Press(c + CPoint(30, 30));
    EXPECT_EQ(s.cX, before.cX);
    EXPECT_EQ(s.bY, before.bY);
    EXPECT_EQ(g_FlowDragState, FLOW_DRAG_IDLE);
}

TEST_F(WaterRunModeTest, FieldsPassedThroughKeepTheValuesAsStored)
{
    StartTool();
    DialogDriver w = Window();
    stFlowSettings& s = g_FlowSettings;
    s.aX = 12.3456789;
    s.aY = 23.4567891;
    s.interval = 1.23456;
    s.rotation = 33.3333333;
    FlowPlaceB(s);
    const stFlowSettings before = s;
    ::InvalidateRect(w.Handle(), nullptr, FALSE);
    ::UpdateWindow(w.Handle());
    // Origin, interval and rotation shown rounded, left as shown.
    for (int id : {1027, 1028, 1571, 1570, 1572}) UserInputFocus(w.Item(id));
    ui.Pump();
    EXPECT_EQ(s.aX, before.aX);
    EXPECT_EQ(s.aY, before.aY);
    EXPECT_EQ(s.interval, before.interval);
    EXPECT_EQ(s.rotation, before.rotation);
    EXPECT_EQ(s.bX, before.bX);
    EXPECT_EQ(s.bY, before.bY);
}

TEST_F(WaterRunModeTest, ARotationAHairBelowAFullTurnShowsNorth)
{
    // A square dragged a hair left of north has a rotation just below 360
    // degrees: shown as 0.0000, never 360.0000, and left as shown it stays.
    StartTool();
    DialogDriver w = Window();
    stFlowSettings& s = g_FlowSettings;
    s.rotation = 359.99999;
    ::InvalidateRect(w.Handle(), nullptr, FALSE);
    ::UpdateWindow(w.Handle());
    EXPECT_EQ(w.Text(1570), "   0.0000");
    UserInputFocus(w.Item(1570));
    UserInputFocus(w.Item(1571));
    ui.Pump();
    EXPECT_EQ(s.rotation, 359.99999);
}

TEST_F(WaterRunModeTest, TypedValuesAreClampedAndTabsSwitchPages)
{
    StartTool();
    DialogDriver w = Window();
    struct Case {
        int id;
        const char* typed;
        double expected;
        double stFlowSettings::*field;
    };
    const Case cases[] = {
        {1571, "-2", 1.0, &stFlowSettings::interval},
        {1570, "450.0000", 90.0, &stFlowSettings::rotation},
        {1570, "-30", 330.0, &stFlowSettings::rotation},
        {1570, "abc", 330.0, &stFlowSettings::rotation},   // no number: the old value stays
        {1027, "1234.5", 1234.5, &stFlowSettings::aX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        w.SetText(c.id, c.typed);
        w.SetText(1028, w.Text(1028));   // leaving the edit takes its value
        EXPECT_NEAR(g_FlowSettings.*c.field, c.expected, 1e-9);
    }
    // Text that is no whole number is refused with the message: "12,5" is no 12. The
    // rotation is d.mmss: 60 minutes or seconds are no angle, not the next degree or minute.
    struct RefusedCase {
        int id;
        const char* typed;
        std::string message;
    };
    const std::string noNumber = U8(u8"数値を入力してください。"), noAngle = U8(u8"角度の分と秒は 59 までで入力してください。");
    const RefusedCase refused[] = {{1571, "12,5", noNumber}, {1571, "1O.5", noNumber}, {1571, "abc", noNumber},
                                   {1571, "nan", noNumber},  {1570, "12.6000", noAngle}, {1570, "12.5960", noAngle}};
    for (const RefusedCase& c : refused) {
        SCOPED_TRACE(c.typed);
        const stFlowSettings before = g_FlowSettings;
        ui.ClearMessageBoxes();
        w.SetText(c.id, c.typed);
        w.SetText(1028, w.Text(1028));
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_EQ(ui.MessageBoxes()[0].text, c.message);
        EXPECT_EQ(g_FlowSettings.interval, before.interval);
        EXPECT_EQ(g_FlowSettings.rotation, before.rotation);
        EXPECT_EQ(g_FlowSettings.bX, before.bX);
    }
    w.SetText(1570, "330.0000");   // the refused edit holds the focus until it reads
    w.SetText(1028, w.Text(1028));
    struct CountCase {
        const char* typed;
        int32_t expected;
    };
    for (const CountCase& c : {CountCase{"0", 1}, CountCase{"15", 10}, CountCase{"", 10}, CountCase{"3", 3}}) {
        w.SetText(1572, c.typed);
        w.SetText(1028, w.Text(1028));
        EXPECT_EQ(g_FlowSettings.count, c.expected) << c.typed;
    }
    // B follows the origin along the rotation.
    w.SetText(1027, "100");
    w.SetText(1028, w.Text(1028));
    const stFlowSettings& s = g_FlowSettings;
    const double side = 2.0, turn = 330.0 * M_PI / 180.0;   // interval 1 over 3 seeds
    EXPECT_NEAR(s.bX - s.aX, side * std::sin(turn), 1e-9);
    EXPECT_NEAR(s.bY - s.aY, side * std::cos(turn), 1e-9);

    // The drawing page: 旧データを残す checked keeps old lines (partial redraws).
    EXPECT_TRUE(w.IsVisible(1027));
    EXPECT_FALSE(w.IsVisible(1163));
    RECT tab;
    SendMessage(w.Item(1917), TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&tab));
    w.MouseClick(1917, (tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
    EXPECT_FALSE(w.IsVisible(1027));
    ASSERT_TRUE(w.IsVisible(1163));
    EXPECT_EQ(w.Check(1163), BST_CHECKED);
    w.Click(1163);
    EXPECT_EQ(w.Check(1163), BST_UNCHECKED);
    EXPECT_EQ(g_FlowSettings.redrawAll, 1);
    w.SetText(1023, "-5");
    w.SetText(1023, w.Text(1023));
    w.Click(1163);
    EXPECT_EQ(g_FlowSettings.redrawAll, 0);
    EXPECT_EQ(g_FlowSettings.arrowInterval, 0.0);

    // A swatch opens the colour chooser; the line colour is the choice with red and blue exchanged.
    ui.NextColor(RGB(0x12, 0x34, 0x56));
    w.MouseClick(1192);
    EXPECT_EQ(g_FlowSettings.mainSwatch, static_cast<int32_t>(RGB(0x12, 0x34, 0x56)));
    EXPECT_EQ(g_FlowSettings.mainColor, 0x123456);
    ui.NextColorCancel();
    w.MouseClick(1193);
    EXPECT_EQ(g_FlowSettings.arrowSwatch, g_FlowDefaults.arrowSwatch);
}

TEST_F(WaterRunModeTest, AnotherToolClosesTheWindowAtTheNextRedraw)
{
    StartTool();
    g_TriEditMode = 0;
    RedrawMainViewFull();
    ui.Pump();
    EXPECT_EQ(g_FlowDlg, nullptr);
    EXPECT_FALSE(Modes()->HasMode(MODE_WATER_RUN));

    // And with the TIN gone the next mouse move ends the tool.
    Command(ID_TIN_WATER_RUN);
    ASSERT_TRUE(Modes()->HasMode(MODE_WATER_RUN));
    const int32_t valid = g_TriValid;
    g_TriValid = 0;
    Modes()->OnMouseMove(0, centre);
    g_TriValid = valid;
    EXPECT_FALSE(Modes()->HasMode(MODE_WATER_RUN));
    EXPECT_EQ(g_FlowDlg, nullptr);
}

TEST_F(WaterRunModeTest, PathsAreTracedOnTheSwappedTinAfterAnXySwap)
{
    StartTool();
    Drag(centre, centre);
    ASSERT_GT(PathPixels(), 0);

    ui.OnModal(CXY_chg::IDD, [](DialogDriver& d) {
        d.Click(CXY_chg::IDC_RANDOM);
        d.Click(1467);
    });
    Command(ID_XY_SWAP);
    // The view now shows the swapped site: a start point in its middle has paths.
    ASSERT_NE(g_FlowDlg, nullptr);
    Drag(centre, centre);
    EXPECT_GT(PathPixels(), 0);
}
