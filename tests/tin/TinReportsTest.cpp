// The TIN area command's flow in the document with its frame: its questions,
// the decimals dialog, the progress window and the clipboard, and no total when
// memory runs out. Headless, with a
// scripted user.

#include "tin/TinReports.h"

#include "frame/MainFrm.h"
#include "frame/TinAreaState.h"
#include "platform/kernel/TestSwitches.h"
#include "platform/text/Cp932.h"
#include "platform/testkit/HeadlessUi.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Utf8.h"
#include "tests/tin/TinArraysFixture.h"
#include "ui/Progress.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Adds a frame and a scripted user to the list fixture. The frame is created after the base SetUp
// and destroyed before the base TearDown.
class TinAreaCommandTest : public TinListFixture {
protected:
    void SetUp() override
    {
        TinListFixture::SetUp();
        frame = new CMainFrame;
        ASSERT_TRUE(frame->CreateEx(0, nullptr, "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600, nullptr,
                                    nullptr));
        app.m_pMainWnd = frame;
        // Neither area can be negative, so -1.0 still standing after a run shows that no result
        // was written.
        g_SurfaceAreaResult = g_HorizontalAreaResult = -1.0;
    }
    void TearDown() override
    {
        app.m_pMainWnd = nullptr;
        if (IsWindow(frame->m_hWnd)) frame->DestroyWindow();
        TinListFixture::TearDown();
    }
    // The command with no list file, "before" on the clipboard, the places
    // button and Enter in the decimals dialog; then during, before the run.
    void RunWithoutList(int surface, int placesButton, const std::function<void()>& during)
    {
        ui.ClearMessageBoxes();
        ui.ClipboardSet("before");
        // IDNO declines the list file, IDOK closes the box at the end.
        ui.AnswerMessageBoxes({IDNO, IDOK});
        // The handler is only registered here and runs inside RunTinAreaCommand. A during that
        // holds the clipboard or makes memory fail therefore leaves the steps up to the dialog
        // undisturbed.
        ui.OnModal(2110, [&](DialogDriver& d) {
            d.Click(placesButton);
            d.Click(1793);
            during();
        });
        RunTinAreaCommand(frame, surface);
    }
    HeadlessUi ui;
    CWinApp app{"Terrava"};
    CMainFrame* frame = nullptr;
};

// Runs the whole flow once for each kind of area. The places button sets the decimals of the text:
// 1636 gives 117.00, 1633 gives 100.0.
TEST_F(TinAreaCommandTest, ComputesCopiesAndShowsTheResult)
{
    struct Case {
        const char* name;
        int surface;
        bool list;
        int placesButton;
        const char8_t* text;
        const char8_t* caption;
        // The global that keeps the unrounded value: 116.9970563519642 where the text says 117.00.
        double* result;
    };
    const Case cases[] = {
        {"surface area with a list, two places", TIN_AREA_SURFACE, true, 1636, u8"表面積[ 117.00 ]",
         u8"表面積計算終了", &g_SurfaceAreaResult},
        {"horizontal area without a list, one place", TIN_AREA_HORIZONTAL, false, 1633, u8"水平面積[ 100.0 ]",
         u8"水平面積計算終了", &g_HorizontalAreaResult},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.ClearMessageBoxes();
        // Each case has its own file name, so the case without a list cannot find the file of the
        // one before.
        const std::string list = dir.File(std::string("list") + (c.list ? "1" : "0") + ".txt");
        ui.AnswerMessageBoxes({c.list ? IDYES : IDNO, IDOK});
        if (c.list) ui.NextFileDialog({list});
        ui.OnModal(2110, [&](DialogDriver& d) {
            d.Click(c.placesButton);
            d.Click(1793);
        });
        RunTinAreaCommand(frame, c.surface);
        EXPECT_EQ(g_ProgressHwnd, nullptr);
        EXPECT_EQ(Cp932ToUtf8(ui.ClipboardText()), U8(c.text));
        ASSERT_EQ(ui.MessageBoxes().size(), 2u);
        EXPECT_EQ(ui.MessageBoxes()[0].text, U8(u8"計算リストファイルを作成しますか"));
        EXPECT_EQ(ui.MessageBoxes()[1].text,
                  U8(c.text) + "\n" + U8(u8"計算結果をクリップボードにコピーしました。"));
        EXPECT_EQ(ui.MessageBoxes()[1].caption, U8(c.caption));
        EXPECT_NEAR(*c.result, c.surface == TIN_AREA_SURFACE ? 116.9970563519642 : 100.0, 1e-9);
        // An empty read stands for a list that was not written.
        EXPECT_EQ(!ReadFileBytes(list).empty(), c.list);
        EXPECT_TRUE(frame->IsWindowEnabled());
    }
}

// Another program holds the clipboard: the result is shown without the note
// that it was copied.
TEST_F(TinAreaCommandTest, AClipboardThatCannotBeOpenedIsNotSaidToHoldTheResult)
{
    for (int surface : {TIN_AREA_SURFACE, TIN_AREA_HORIZONTAL}) {
        SCOPED_TRACE(surface);
        // Held open from the dialog on, the clipboard refuses the command's own attempt to open
        // it. The helper has put its text there before that.
        RunWithoutList(surface, 1633, [] { ASSERT_TRUE(OpenClipboard(nullptr)); });
        // The next round opens the clipboard itself and needs it free.
        CloseClipboard();
        ASSERT_EQ(ui.MessageBoxes().size(), 2u);
        EXPECT_EQ(ui.MessageBoxes()[1].text,
                  U8(surface == TIN_AREA_SURFACE ? u8"表面積[ 117.0 ]" : u8"水平面積[ 100.0 ]"));
        EXPECT_EQ(ui.ClipboardText(), "before");
    }
}

// The allocations start to fail while the decimals dialog is still open, so the command has passed
// its questions and fails in the calculation.
TEST_F(TinAreaCommandTest, MemoryThatCannotBeHadShowsNoTotal)
{
    for (int surface : {TIN_AREA_SURFACE, TIN_AREA_HORIZONTAL}) {
        SCOPED_TRACE(surface);
        RunWithoutList(surface, 1636, [] { FailNextGlobalAllocations(1000); });
        // Failures not used up are cancelled before the checks and the next round.
        FailNextGlobalAllocations(0);
        EXPECT_EQ(g_ProgressHwnd, nullptr);
        ASSERT_EQ(ui.MessageBoxes().size(), 2u);
        EXPECT_EQ(ui.MessageBoxes()[1].text, U8(u8"メモリ不足で実行できません。"));
        // The clipboard and both results keep what they held before the run, so no partial total
        // gets out.
        EXPECT_EQ(ui.ClipboardText(), "before");
        EXPECT_EQ(g_SurfaceAreaResult, -1.0);
        EXPECT_EQ(g_HorizontalAreaResult, -1.0);
        EXPECT_TRUE(frame->IsWindowEnabled());
    }
}

// Each case stops the command at another point: at the file dialog, at the decimals dialog, or
// before the first question.
TEST_F(TinAreaCommandTest, CancelsAndABusyProgressWindowStopBeforeAnyComputation)
{
    struct Case {
        const char* name;
        std::function<void()> script;
        // The list question counts as 1. With a progress window already open the command does not
        // get as far as asking it.
        size_t boxes;
    };
    const Case cases[] = {
        {"file dialog cancelled",
         [&] {
             ui.AnswerMessageBoxes({IDYES});
             ui.NextFileDialogCancel();
         },
         1},
        {"decimals cancelled",
         [&] {
             ui.AnswerMessageBoxes({IDNO});
             // The other tests click 1793 here to go on; after 1072 the command ends without a
             // second box.
             ui.OnModal(2110, [](DialogDriver& d) { d.Click(1072); });
         },
         1},
        {"progress window already open",
         [&] { g_ProgressHwnd = CreateDialogParam(nullptr, MAKEINTRESOURCE(114), frame->m_hWnd, ProgressDlgProc, 0); },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.ClearMessageBoxes();
        c.script();
        RunTinAreaCommand(frame, TIN_AREA_SURFACE);
        EXPECT_EQ(ui.MessageBoxes().size(), c.boxes);
        EXPECT_EQ(g_SurfaceAreaResult, -1.0);
        // Closes the window that the last case opened by itself.
        if (g_ProgressHwnd) DestroyWindow(g_ProgressHwnd);
    }
}

} // namespace
