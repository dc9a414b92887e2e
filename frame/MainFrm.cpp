#include "frame/MainFrm.h"

CMainFrame* g_MainFrame = nullptr;
CStatusBar* g_StatusBar = nullptr;

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
    ON_WM_CREATE()
END_MESSAGE_MAP()

CMainFrame::CMainFrame() { g_MainFrame = this; }

CMainFrame::~CMainFrame()
{
    if (g_MainFrame == this) g_MainFrame = nullptr;
    if (g_StatusBar == &m_wndStatusBar) g_StatusBar = nullptr;
}

int CMainFrame::OnCreate(LPCREATESTRUCT cs)
{
    if (CFrameWnd::OnCreate(cs) == -1) return -1;
    static const UINT kIndicators[] = {ID_SEPARATOR};
    if (!m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(kIndicators, 1)) return -1;
    m_wndStatusBar.SetPaneText(0, LoadStringOrEmpty(AFX_IDS_IDLEMESSAGE));
    g_StatusBar = &m_wndStatusBar;
    return 0;
}
