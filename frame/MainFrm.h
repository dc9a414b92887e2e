#pragma once
// The main window of the program: its frame with the command bars and the
// status bar.

#include "platform/afx/Afx.h"

class CMainFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CMainFrame)
public:
    CMainFrame();
    ~CMainFrame() override;
    // The status bar whose pane 0 shows messages and progress.
    CStatusBar m_wndStatusBar;

protected:
    int OnCreate(LPCREATESTRUCT cs);
    DECLARE_MESSAGE_MAP()
};

// The main frame while it exists.
extern CMainFrame* g_MainFrame;
// The frame's status bar once it has a window; pane 0 shows prompts.
extern CStatusBar* g_StatusBar;
