/*
 * Gives each TIN test a headless document with a main frame and a main view, and takes it down
 * again. SetUp registers the resources and resets the arrays before the frame is created, then
 * drops the start-up message boxes so that a test counts its own only. TearDown destroys the
 * windows before the base fixture clears the arrays' side of the test.
 */
#include "tests/tin/TinDocFixture.h"

#include "platform/kernel/TestSwitches.h"
#include "platform/text/Cp932.h"
#include "resources/ProgramResources.h"
#include "ui/Progress.h"
#include "viewer/SilentRun.h"

void TinDocTest::SetUp()
{
    RegisterTerravaResources();
    ResetArrays();
    frame = new CMainFrame;
    ASSERT_TRUE(frame->CreateEx(0, nullptr, "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 1000, 600, nullptr,
                                nullptr));
    app.m_pMainWnd = frame;
    view = new CTerravaView;
    ASSERT_TRUE(view->CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 800, 500, nullptr, nullptr));
    ui.Pump();
    // What the frame said at start-up (a new work folder) is not the test's.
    ui.ClearMessageBoxes();
    ResetTinState();
    g_SilentRun = 0;
}

void TinDocTest::TearDown()
{
    // A test that stopped early may leave failures armed or the progress window open.
    FailNextGlobalAllocations(0);
    if (g_ProgressHwnd) DestroyWindow(g_ProgressHwnd);
    if (IsWindow(view->m_hWnd)) view->DestroyWindow();
    app.m_pMainWnd = nullptr;
    if (IsWindow(frame->m_hWnd)) frame->DestroyWindow();
    TinArraysTest::TearDown();
}

std::vector<std::string> TinDocTest::BoxTexts() const
{
    std::vector<std::string> texts;
    for (const MessageBoxRecord& r : ui.MessageBoxes()) texts.push_back(r.text);
    return texts;
}

std::string TinDocTest::StatusText() { return Cp932ToUtf8(frame->m_wndStatusBar.GetPaneText(0).GetString()); }

void TinDocTest::OpenProgressWindow()
{
    g_ProgressHwnd = CreateDialogParam(nullptr, MAKEINTRESOURCE(114), frame->m_hWnd, ProgressDlgProc, 0);
    ASSERT_NE(g_ProgressHwnd, nullptr);
    SetActiveWindow(g_ProgressHwnd);
}
