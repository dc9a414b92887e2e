// Progress display: the bar inside a status-bar pane (range shift, placement,
// the pane text it leaves behind), the texts of the progress window by kind,
// and the pacing of a long loop with its abort key and its update at once.
// Headless, fake clock.

#include "app/DataStore.h"
#include "frame/MainFrm.h"
#include "platform/testkit/HeadlessUi.h"
#include "platform/text/Cp932.h"
#include "tests/support/TestFrame.h"
#include "tests/support/Utf8.h"
#include "ui/Progress.h"
#include "ui/ProgressPacer.h"

#include <gtest/gtest.h>

namespace {

class ProgressTest : public ::testing::Test {
protected:
    CStatusBar& Bar() { return frame->m_wndStatusBar; }
    std::string PaneText(int i) { return Cp932ToUtf8(Bar().GetPaneText(i).GetString()); }

    HeadlessUi ui;
    CTestFrame testFrame{ui};
    CMainFrame* frame = testFrame.frame;
};

} // namespace

TEST(ProgressRange, ShiftKeepsCountsWithin31Bits)
{
    struct Case {
        uint64_t maximum;
        int shift;
    };
    for (const Case c : {Case{0, 0}, Case{2147483647ull, 0}, Case{2147483648ull, 1}, Case{3000000000ull, 1},
                         Case{4294967296ull, 2}, Case{~0ull, 33}}) {
        SCOPED_TRACE(c.maximum);
        const int shift = ProgressRangeShift(c.maximum);
        EXPECT_EQ(shift, c.shift);
        EXPECT_LE(c.maximum >> shift, 2147483647ull);
    }
}

TEST_F(ProgressTest, BarFollowsItsSizeAndLeavesTheIdlePrompt)
{
    CRect pane;
    Bar().GetItemRect(0, &pane);
    struct Case {
        const char* name;
        int size;
        int right;
    };
    // The right edge moves left by (100 - size) percent of the pane, truncated.
    const Case cases[] = {{"40 percent", 40, static_cast<int>(pane.right - pane.Width() * 60 / 100)},
                          {"empty", 0, static_cast<int>(pane.left)},
                          {"full", 100, static_cast<int>(pane.right)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            CProgressBar bar("", c.size, 3000000000ull);
            ASSERT_NE(bar.m_hWnd, nullptr);
            EXPECT_EQ(g_ActiveProgressBar, &bar);
            EXPECT_EQ(bar.m_nRangeShift, 1);
            int lo = 0, hi = 0;
            bar.GetRange(lo, hi);
            EXPECT_EQ(hi, 1500000000);
            bar.SetPos(3000000000ull);
            EXPECT_EQ(bar.GetPos(), 1500000000);
            EXPECT_EQ(bar.m_Rect.left, pane.left);
            EXPECT_EQ(bar.m_Rect.right, c.right);
        }
        EXPECT_EQ(g_ActiveProgressBar, nullptr);
        EXPECT_EQ(PaneText(0), U8(u8"レディ"));
    }
    // A message moves the bar right of it.
    CProgressBar bar("書き込み中... ", 40, 100);
    EXPECT_GT(bar.m_Rect.left, pane.left);
}

TEST_F(ProgressTest, BarInAnotherPaneRestoresThatPanesText)
{
    static const UINT kPanes[] = {ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR};
    Bar().SetIndicators(kPanes, 3);
    Bar().SetPaneInfo(2, 0, 0, 200);
    Bar().SetPaneText(2, "前の文");
    {
        CProgressBar bar("", 40, 10, TRUE, 2);
        ASSERT_NE(bar.m_hWnd, nullptr);
    }
    EXPECT_EQ(PaneText(2), U8(u8"前の文"));
}

TEST_F(ProgressTest, WindowTextsFollowTheKind)
{
    const int32_t oldRnd = g_RndCount;
    struct Case {
        const char* name;
        int kind;
        std::function<void()> setup;
        std::u8string first;
        std::u8string second;
    };
    const Case cases[] = {
        {"points done with aligned separators", 2, [] { g_RndCount = 1234567; g_ProgressDoneCount = 1234; },
         u8" [   1,234] / [1,234,567]  ", u8"[Qキー]:中止"},
        {"ground extraction pass", 16, [] { SendMessage(g_ProgressHwnd, WM_PROGRESS_STEP, 3, 6); },
         u8"地表面を抽出しています [3 / 6]", u8"[Qキー]:中止"},
        {"records", 7, [] { g_ProgressRecordNo = 5; g_ProgressRecordCount = 9; }, u8" 数値地図データ読込中",
         u8"レコード[5]/[9]"},
        {"unknown kind", 17, [] {}, u8"", u8""},
        {"negative kind", -1, [] {}, u8"", u8""},
    };
    g_ProgressHwnd = CreateDialogParam(nullptr, MAKEINTRESOURCE(114), frame->m_hWnd, ProgressDlgProc, 0);
    ASSERT_NE(g_ProgressHwnd, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_ProgressKind = c.kind;
        c.setup();
        CString first, second;
        ProgressWindowLines(first, second);
        EXPECT_EQ(Cp932ToUtf8(first.GetString()), U8(c.first.c_str()));
        EXPECT_EQ(Cp932ToUtf8(second.GetString()), U8(c.second.c_str()));
    }
    g_RndCount = oldRnd;
    g_ProgressKind = 0;
    // Destroying the window by any means lets commands run again.
    DestroyWindow(g_ProgressHwnd);
    EXPECT_EQ(g_ProgressHwnd, nullptr);
}

TEST_F(ProgressTest, PacerUpdatesEvery110MsAndSeesTheAbortKey)
{
    CProgressBar bar("", 40, 1000);
    CProgressPacer pace(&bar);
    ui.KeyDownAtPoll('Q', 3);
    int updates = 0, stoppedAt = -1;
    for (int i = 1; i <= 1000; ++i) {
        ui.clock.Advance(50);
        if (pace.Tick(static_cast<uint64_t>(i))) {
            ++updates;
            if (pace.AbortKey('Q')) {
                stoppedAt = i;
                break;
            }
        }
    }
    // 50 ms steps: an update every third step; the key reads down at the third poll.
    EXPECT_EQ(updates, 3);
    EXPECT_EQ(stoppedAt, 9);
    EXPECT_EQ(bar.GetPos(), 9);

    // An update at once, before a long first step, lets waiting messages run
    // and starts the interval again.
    frame->PostMessage(WM_NULL);
    pace.ShowNow(12);
    MSG m;
    EXPECT_FALSE(PeekMessage(&m, frame->m_hWnd, WM_NULL, WM_NULL, PM_NOREMOVE));
    EXPECT_EQ(bar.GetPos(), 12);
    ui.clock.Advance(100);
    EXPECT_FALSE(pace.Tick(13));
}
