// The frame's timer messages as commands on a loaded document, the height
// field of the top bar, the status-bar tool tip, and the shapes of the frame's
// commands: mode toggles and display switches. Headless.

#include "tests/frame/ProgramFixture.h"

#include "app/BackupSettings.h"
#include "frame/CommandPatterns.h"
#include "modes/ModeHolder.h"
#include "platform/fs/Path.h"
#include "render/Scene.h"
#include "ui/BackupMsg.h"
#include "ui/NumSpinEdit.h"
#include "tests/support/TestModes.h"
#include "tests/support/Utf8.h"

namespace {

class FrameCommandsTest : public ProgramTest {
protected:
    void Timer(UINT_PTR id)
    {
        g_MainFrame->SendMessage(WM_TIMER, id);
        ui.Pump();
    }
    CNumSpinEdit& HeightField() { return g_MainFrame->m_wndTopBar.m_HeightScaleEdit; }
};

} // namespace

TEST_F(FrameCommandsTest, TimerMessagesRunTheirCommands)
{
    const std::string path = CopyDemo();
    ASSERT_TRUE(Start({path.c_str()}));

    // 353: the height field shows in the 3D view only and takes the current scale.
    for (int view3D : {1, 0}) {
        SCOPED_TRACE(view3D);
        g_View3D = view3D;
        g_HeightScale = 2.5;
        Timer(FRAME_TIMER_3D_CONTROLS);
        EXPECT_EQ(HeightField().IsWindowVisible() != FALSE, view3D == 1);
        EXPECT_EQ(HeightField().IsWindowEnabled() != FALSE, view3D == 1);
        EXPECT_EQ(HeightField().GetValue(), 2.5);
    }
    CRect field;
    HeightField().GetWindowRect(&field);
    EXPECT_GE(field.Height(), 12);   // sized for its text

    // 3811: a full repaint.
    g_RedrawFlags = REDRAW_LABELS;
    Timer(FRAME_TIMER_REDRAW);
    EXPECT_EQ(g_RedrawFlags, 0);

    // 99: the reminder opens for a modified document only, and only once.
    g_MainDoc->SetModifiedFlag(FALSE);
    Timer(FRAME_TIMER_BACKUP);
    EXPECT_EQ(g_BackupMsg, nullptr);
    g_MainDoc->SetModifiedFlag(TRUE);
    Timer(FRAME_TIMER_BACKUP);
    ASSERT_NE(g_BackupMsg, nullptr);
    CBackupMsg* reminder = g_BackupMsg;
    Timer(FRAME_TIMER_BACKUP);
    EXPECT_EQ(g_BackupMsg, reminder);
    reminder->DestroyWindow();
    ui.Pump();
    EXPECT_EQ(g_BackupMsg, nullptr);

    // 98: saved under its name; 97: under a new one.
    std::remove(path.c_str());
    Timer(FRAME_TIMER_SAVE);
    EXPECT_TRUE(PathFileExists(path.c_str()));
    EXPECT_FALSE(g_MainDoc->IsModified());
    ui.NextFileDialog({data.File("other.RND")});
    Timer(FRAME_TIMER_SAVE_AS);
    EXPECT_EQ(ReadFileBytes(data.File("other.RND")), ReadFileBytes(path));

    // 100: the TIN command; its progress text goes when it ends.
    ui.ClearMessageBoxes();
    Timer(FRAME_TIMER_TIN);
    EXPECT_EQ(g_TriValid, -1);
    EXPECT_EQ(g_TriLineCount, 3 * DEMO_POINTS - DEMO_OUTLINE - 3);
    EXPECT_EQ(Cp932ToUtf8(g_StatusBar->GetPaneText(0).GetString()), U8(u8"レディ"));

    // 96: the reminder timer follows the settings again.
    for (int prompt : {1, 0}) {
        SCOPED_TRACE(prompt);
        g_BackupPrompt = prompt;
        g_BackupInterval = 5;
        Timer(FRAME_TIMER_REARM_BACKUP);
        UINT period = 0;
        EXPECT_EQ(ui.IsTimerArmed(g_MainFrame->m_hWnd, FRAME_TIMER_BACKUP, &period), prompt == 1);
        if (prompt) EXPECT_EQ(period, 300000u);
    }
}

TEST_F(FrameCommandsTest, EnterInTheHeightFieldTakesItsValueOnlyWhileItShows)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    struct Case {
        int view3D;
        const char* typed;
        double scale;
    };
    for (const Case& c : {Case{1, "3.5", 3.5}, Case{0, "7", 1.0}}) {
        SCOPED_TRACE(c.view3D);
        g_HeightScale = 1.0;
        g_View3D = c.view3D;
        Timer(FRAME_TIMER_3D_CONTROLS);
        HeightField().SetWindowText(c.typed);
        ::SetFocus(HeightField().m_hWnd);
        g_RedrawFlags = REDRAW_LABELS;
        MSG msg{HeightField().m_hWnd, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
        g_MainFrame->PreTranslateMessage(&msg);
        EXPECT_EQ(g_HeightScale, c.scale);
        EXPECT_EQ(g_RedrawFlags, c.view3D ? 0 : REDRAW_LABELS);
    }
}

TEST_F(FrameCommandsTest, StatusBarToolTipGivesTheViewExtentsAndThePointCount)
{
    ASSERT_TRUE(Start());
    EXPECT_EQ(g_MainFrame->m_StatusTip.GetToolCount(), 1);   // the status bar is a tool
    const int32_t keptCount = g_RndCount;
    g_ViewWidth = 1000;
    g_ViewHeight = 500;
    g_ViewScale = 2.0;
    NMTTDISPINFO info{};
    info.hdr.code = TTN_NEEDTEXTA;
    info.hdr.idFrom = reinterpret_cast<UINT_PTR>(g_StatusBar->m_hWnd);
    info.uFlags = TTF_IDISHWND;
    for (int32_t count : {0, 1234567}) {
        SCOPED_TRACE(count);
        g_RndCount = count;
        info.szText[0] = '\0';
        g_MainFrame->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
        const std::string text = Cp932ToUtf8(info.szText);
        EXPECT_EQ(text.rfind(U8(u8"横:    500.000m  縦:    250.000m"), 0), 0u) << text;
        EXPECT_EQ(text.find(U8(u8"1,234,567 点")) != std::string::npos, count > 0) << text;
        EXPECT_NE(text.find("[ver. 5.18AA]"), std::string::npos) << text;
    }
    g_RndCount = keptCount;
}

TEST_F(FrameCommandsTest, ModeTogglesEndTheirModeOnTheSecondPressAndSwitchesFlip)
{
    ASSERT_TRUE(Start({CopyDemo().c_str()}));
    CEventModeParent& modes = g_MainView->m_Modes;
    ScopedTestToolWindow<&g_ContDlg> tool(DLG_CONTOUR);

    g_RedrawFlags = REDRAW_LABELS;
    EXPECT_TRUE(ToggleViewMode(MODE_SAMPLE, DLG_CONTOUR, WindowBinding::Bound));
    EXPECT_EQ(modes.FrontModeId(), MODE_SAMPLE);
    EXPECT_EQ(g_RedrawFlags, 0);   // redrawn
    ASSERT_NE(g_ContDlg, nullptr);
    EXPECT_FALSE(ToggleViewMode(MODE_SAMPLE, DLG_CONTOUR, WindowBinding::Bound));
    EXPECT_EQ(modes.FrontModeId(), 0);
    EXPECT_EQ(g_ContDlg, nullptr);   // the bound window went with the mode

    // The first press of another mode ends the one running.
    EXPECT_TRUE(ToggleViewMode(MODE_SAMPLE));
    EXPECT_TRUE(ToggleViewMode(MODE_TRI_CALC));
    EXPECT_FALSE(modes.HasMode(MODE_SAMPLE));
    EXPECT_EQ(modes.FrontModeId(), MODE_TRI_CALC);

    EXPECT_FALSE(ToggleViewMode(MODE_TRI_CALC));
    EXPECT_EQ(modes.FrontModeId(), 0);

    // Display switches: 0 becomes -1, anything else 0.
    for (auto [before, after] : {std::pair{0, -1}, {-1, 0}, {1, 0}}) {
        int32_t flag = before;
        g_RedrawFlags = REDRAW_LABELS;
        ToggleDisplaySwitch(&flag);
        EXPECT_EQ(flag, after);
        EXPECT_EQ(g_RedrawFlags, 0);
    }
}
