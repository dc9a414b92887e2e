// Command 2371 with the program running: the point list opens with mode 20
// and closes with it, a click on a point of the plan view selects it in the
// list (and the view marks it), and activating the list brings mode 20 back
// after another tool replaced it.

#include "tests/frame/ProgramFixture.h"

#include "app/EditState.h"
#include "frame/MainFrm.h"
#include "modes/ModeFactory.h"
#include "modes/ModeHolder.h"
#include "modes/ToolWindows.h"
#include "points/RndList.h"
#include "render/Picking.h"
#include "render/ViewProjection.h"

namespace {

class PointListCommandTest : public ProgramTest {
protected:
    bool Runs(int mode) { return g_MainView->m_Modes.HasMode(mode); }
    POINT PixelOf(int32_t i)
    {
        const RECT clip{0, 0, g_ViewWidth - 1, g_ViewHeight - 1};
        SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN, &clip);
        const double world[3] = {g_RndPoints[i].X, g_RndPoints[i].Y, g_RndPoints[i].Z};
        POINT at{};
        ProjectPoint(&g_ViewProj, world, &at);
        return at;
    }
};

} // namespace

TEST_F(PointListCommandTest, OpensWithModeTwentyAndFollowsViewClicks)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    Command(ID_POINT_LIST);
    ASSERT_NE(g_RndListDlg, nullptr);
    EXPECT_TRUE(Runs(MODE_RND_LIST));
    EXPECT_EQ(ui.QueryCmdUI(g_MainFrame, ID_POINT_LIST).checked, 1);
    auto* list = static_cast<CRndList*>(g_RndListDlg);
    EXPECT_EQ(list->m_List.GetItemCount(), 200);

    // A click on a point of the view selects it in the list.
    ui.Pump();
    const POINT at = PixelOf(120);
    const int32_t expected = PickNearestPoint(at.x, at.y, 400);
    ASSERT_GE(expected, 1);
    ASSERT_LE(expected, 200);
    UserInputMouse(g_MainView->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at.x, at.y);
    UserInputMouse(g_MainView->m_hWnd, WM_LBUTTONUP, 0, at.x, at.y);
    ui.Pump();
    EXPECT_EQ(g_RndListSel, expected);
    EXPECT_TRUE(list->m_List.GetItemState(expected - 1, LVIS_SELECTED) & LVIS_SELECTED);
    // The view marks the selected point with a red circle from x - 3 to x + 3 (right edge excluded).
    const POINT mark = PixelOf(expected);
    EXPECT_EQ(ui.SurfacePixel(g_MainView->m_hWnd, mark.x - 3, mark.y), 0xFF0000u);
    EXPECT_EQ(ui.SurfacePixel(g_MainView->m_hWnd, mark.x + 2, mark.y), 0xFF0000u);

    // Another tool replaces mode 20; activating the list brings it back.
    g_MainView->m_Modes.StartMode(MODE_RECT_ZOOM, nullptr, false);
    EXPECT_FALSE(Runs(MODE_RND_LIST));
    UserInputActivate(g_MainFrame->m_hWnd);
    UserInputActivate(g_RndListDlg->m_hWnd);
    ui.Pump();
    EXPECT_TRUE(Runs(MODE_RND_LIST));
    EXPECT_FALSE(Runs(MODE_RECT_ZOOM));

    // The command again closes the window and ends the mode.
    Command(ID_POINT_LIST);
    EXPECT_EQ(g_RndListDlg, nullptr);
    EXPECT_FALSE(Runs(MODE_RND_LIST));
    EXPECT_EQ(g_RndListSel, 0);
    EXPECT_EQ(ui.QueryCmdUI(g_MainFrame, ID_POINT_LIST).checked, 0);
}

TEST_F(PointListCommandTest, ClosingTheWindowEndsTheMode)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    Command(ID_POINT_LIST);
    ASSERT_NE(g_RndListDlg, nullptr);
    UserInputClose(g_RndListDlg->m_hWnd);
    ui.Pump();
    EXPECT_EQ(g_RndListDlg, nullptr);
    EXPECT_FALSE(Runs(MODE_RND_LIST));
}
