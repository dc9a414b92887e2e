#pragma once
// The program's main frame for tests that need it (its status bar, its enabled
// state): created visible as the application's main window with the program's
// resources, destroyed with the object. Make it after the HeadlessUi that
// drives it. Header only: used by test programs that link the system's code.

#include "frame/MainFrm.h"
#include "platform/testkit/HeadlessUi.h"
#include "resources/ProgramResources.h"

#include <gtest/gtest.h>

class CTestFrame {
public:
    explicit CTestFrame(HeadlessUi& ui)
    {
        RegisterTerravaResources();
        frame = new CMainFrame;
        EXPECT_TRUE(frame->CreateEx(0, nullptr, "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 1000, 600, nullptr,
                                    nullptr));
        frameWindow = frame->m_hWnd;
        app.m_pMainWnd = frame;
        ui.Pump();
        // What the frame said at start-up (a new work folder) is not the test's.
        ui.ClearMessageBoxes();
    }
    ~CTestFrame()
    {
        app.m_pMainWnd = nullptr;
        // A frame a test destroyed has deleted itself: only its handle is asked.
        if (IsWindow(frameWindow)) frame->DestroyWindow();
    }
    CTestFrame(const CTestFrame&) = delete;
    CTestFrame& operator=(const CTestFrame&) = delete;

    CWinApp app{"Terrava"};
    CMainFrame* frame = nullptr;
    HWND frameWindow = nullptr;
};
