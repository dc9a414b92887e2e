// The point edit commands in the running program: deleting the unused points
// from the menu or by the view's key D, with the question about the points
// outside the outline and the count in the status bar. Headless; the demo site.

#include "tests/frame/ProgramFixture.h"

#include "platform/user/UiHost.h"
#include "tests/support/Utf8.h"

namespace {

class PointCommandsTest : public ProgramTest {};

TEST_F(PointCommandsTest, KeyDDeletesTheUnusedInvalidPointsAndCountsThem)
{
    ASSERT_TRUE(Start());
    EXPECT_FALSE(ui.QueryCmdUI(app.m_pMainWnd, ID_DELETE_UNUSED_POINTS).enabled);
    ASSERT_NE(app.OpenDocumentFile(CopyDemo().c_str()), nullptr);
    ui.Pump();
    ASSERT_EQ(g_RndCount, DEMO_POINTS);
    EXPECT_TRUE(ui.QueryCmdUI(app.m_pMainWnd, ID_DELETE_UNUSED_POINTS).enabled);
    // 1,234 points that are no outline points become invalid.
    int32_t invalid = 0;
    for (int32_t k = 1; k <= g_RndCount && invalid < 1234; ++k)
        if (!(g_RndPoints[k].state & RND_STATE_OUTLINE)) {
            g_RndPoints[k].flag1 = 1;
            ++invalid;
        }
    g_DataModified = 0;
    ui.ClearMessageBoxes();
    ui.AnswerMessageBoxes({IDNO});
    UserInputFocus(g_MainView->m_hWnd);
    UserInputKey(g_MainView->m_hWnd, WM_KEYDOWN, 'D');
    ui.Pump();
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"外周外の点も削除しますか ?"));
    EXPECT_EQ(g_RndCount, DEMO_POINTS - 1234);
    EXPECT_EQ(g_BndList[0], DEMO_OUTLINE);
    EXPECT_EQ(Cp932ToUtf8(g_StatusBar->GetPaneText(0).GetString()), U8(u8"   1,234 点削除しました。"));
    EXPECT_EQ(g_DataModified, 1);
}

} // namespace
