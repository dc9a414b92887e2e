// The point filter commands in the running program on the demo site: the
// duplicate-point check with its remembered switch and distance (ground
// extraction, automatic removal, the user's choice), the flat-point deletion
// and the white-line numbering window with mode 54. Headless; scripted user.

#include "tests/frame/ProgramFixture.h"

#include "app/EditState.h"
#include "modes/ModeHolder.h"
#include "modes/ToolWindows.h"
#include "points/DupPoint.h"
#include "points/LineCodes.h"
#include "render/Picking.h"
#include "render/ViewProjection.h"
#include "render/ViewState.h"
#include "tests/support/Utf8.h"

namespace {

class FilterCommandsTest : public ProgramTest {
protected:
    void OpenDemo()
    {
        ASSERT_TRUE(Start());
        ASSERT_NE(app.OpenDocumentFile(CopyDemo().c_str()), nullptr);
        ui.Pump();
        ASSERT_EQ(g_RndCount, DEMO_POINTS);
        ui.ClearMessageBoxes();
    }
};

TEST_F(FilterCommandsTest, DuplicateCheckRemembersItsChoicesAndRunsTheChosenFilter)
{
    ASSERT_TRUE(Start());
    EXPECT_FALSE(ui.QueryCmdUI(app.m_pMainWnd, ID_DUPLICATE_CHECK).enabled);
    ASSERT_NE(app.OpenDocumentFile(CopyDemo().c_str()), nullptr);
    ui.Pump();
    EXPECT_TRUE(ui.QueryCmdUI(app.m_pMainWnd, ID_DUPLICATE_CHECK).enabled);
    ui.ClearMessageBoxes();
    g_DupGroundExtract = false;
    g_DupTolerance = 0.001;
    // Ground extraction at 0.5 m: the demo's ground has nothing to remove.
    ui.OnModal(2067, [](DialogDriver& d) {
        EXPECT_EQ(d.Caption(), U8(u8"重複点チェック"));
        EXPECT_EQ(d.Check(1576), 1);
        d.Click(1964);
        d.Click(1076);
        EXPECT_EQ(d.Caption(), U8(u8"地表面抽出"));
        EXPECT_FALSE(d.IsEnabled(1964));
        EXPECT_EQ(d.Check(1576), 1);             // the user's choice gave way to the lowest
        d.SetText(1357, "0.5");
        d.Click(1005);
    });
    Command(ID_DUPLICATE_CHECK);
    EXPECT_TRUE(g_DupGroundExtract);
    EXPECT_DOUBLE_EQ(g_DupTolerance, 0.5);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text.rfind(U8(u8"フィルタリング"), 0), 0u);
    EXPECT_EQ(g_RndCount, DEMO_POINTS);
    EXPECT_EQ(g_BndList[0], DEMO_OUTLINE);

    // The next run opens with the switch on; switched off, the user's choice
    // scans the points (the demo has no duplicates within 1 mm).
    ui.ClearMessageBoxes();
    ui.OnModal(2067, [](DialogDriver& d) {
        EXPECT_EQ(d.Check(1076), 1);
        EXPECT_EQ(d.Caption(), U8(u8"地表面抽出"));
        d.Click(1076);
        EXPECT_TRUE(d.IsEnabled(1964));
        d.Click(1964);
        d.SetText(1357, "0.001");
        d.Click(1005);
    });
    Command(ID_DUPLICATE_CHECK);
    EXPECT_FALSE(g_DupGroundExtract);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"重複点はありませんでした。\n全点数 [ 2946]"));
    EXPECT_EQ(g_BndList[0], DEMO_OUTLINE);

    // 閉じる runs nothing and keeps the remembered values.
    ui.ClearMessageBoxes();
    ui.OnModal(2067, [](DialogDriver& d) {
        d.Click(1076);
        d.Click(IDCANCEL);
    });
    Command(ID_DUPLICATE_CHECK);
    EXPECT_FALSE(g_DupGroundExtract);
    EXPECT_TRUE(ui.MessageBoxes().empty());
}

TEST_F(FilterCommandsTest, FlatPointsNeedATin)
{
    OpenDemo();
    g_TriValid = 0;
    EXPECT_FALSE(ui.QueryCmdUI(app.m_pMainWnd, ID_FLAT_POINTS).enabled);
    g_TriValid = -1;
    EXPECT_TRUE(ui.QueryCmdUI(app.m_pMainWnd, ID_FLAT_POINTS).enabled);
    bool shown = false;
    ui.OnModal(2029, [&](DialogDriver& d) {
        shown = true;
        EXPECT_EQ(d.Caption(), U8(u8"平坦点削除"));
        d.Click(IDOK);
    });
    Command(ID_FLAT_POINTS);
    EXPECT_TRUE(shown);
}

TEST_F(FilterCommandsTest, LineNumberWindowTogglesWithModeFiftyFour)
{
    OpenDemo();
    const CmdUIState off = ui.QueryCmdUI(app.m_pMainWnd, ID_LINE_NUMBERS);
    EXPECT_TRUE(off.enabled);
    EXPECT_EQ(off.checked, 0);
    Command(ID_LINE_NUMBERS);
    ASSERT_NE(g_LineEditDlg, nullptr);
    CEventModeParent& modes = g_MainView->m_Modes;
    EXPECT_EQ(modes.FrontModeId(), MODE_LINE_NUMBER);
    EXPECT_EQ(ui.QueryCmdUI(app.m_pMainWnd, ID_LINE_NUMBERS).checked, 1);

    // ナンバリング開始, then a click on a point through the view's modes.
    DialogDriver d(ui, g_LineEditDlg->m_hWnd);
    d.Click(1150);
    g_View3D = 0;
    LoadViewIntoProjection();
    const RECT clip{0, 0, g_ViewWidth - 1, g_ViewHeight - 1};
    SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN, &clip);   // the screen projection of the picks
    int32_t target = 0;
    int x = 0, y = 0;
    for (int32_t k = 1; k <= g_RndCount && !target; ++k) {
        const stRndPoint& p = g_RndPoints[k];
        ProjectXYZ(&g_ViewProj, p.X, p.Y, p.Z, &x, &y);
        if (x > 10 && y > 10 && x < g_ViewWidth - 10 && y < g_ViewHeight - 10) target = k;
    }
    ASSERT_NE(target, 0);
    target = PickNearestPoint(x, y, 4800);   // the point the click takes
    ASSERT_NE(target, 0);
    modes.OnLButtonUp(0, CPoint(x, y));
    ASSERT_TRUE(IsLineCodeName(g_RndPoints[target].name)) << g_RndPoints[target].name;
    EXPECT_EQ(std::string(g_RndPoints[target].name).find('W'), 4u);
    EXPECT_EQ(g_PickPointA, target);

    // Another tool ends mode 54; the window's focus brings it back.
    modes.ResetModes();
    EXPECT_FALSE(modes.HasMode(MODE_LINE_NUMBER));
    ASSERT_NE(g_LineEditDlg, nullptr);
    g_LineEditDlg->SendMessage(WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_TRUE(modes.HasMode(MODE_LINE_NUMBER));

    Command(ID_LINE_NUMBERS);
    EXPECT_EQ(g_LineEditDlg, nullptr);
    EXPECT_FALSE(modes.HasMode(MODE_LINE_NUMBER));
    EXPECT_EQ(g_PickPointA, 0);
}

} // namespace
