#pragma once
// The viewer program: its application object (one document template on
// resource 157: the main program's document and view under a frame that shows
// the viewer menu), the version box 219, the help command, and the partner
// channel it listens on while it runs.

#include "app/TerravaApp.h"
#include "frame/MainFrm.h"

class CPartnerListener;

// The viewer menu's command ids and the main program's command each one runs;
// 0 when the viewer id has no counterpart yet.
UINT MainCommandOfViewerId(UINT viewerId);

// The main frame under the viewer menu: viewer ids run their main commands,
// and partner requests arrive as WM_USER + 100 (lParam the operation).
class CViewerMainFrame : public CMainFrame {
    DECLARE_DYNCREATE(CViewerMainFrame)
public:
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    // The TIN and random-point editing bar is the mouse bar.
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    // The top bar is the highlight bar.
    int OnCreate(LPCREATESTRUCT cs);
    LRESULT OnPartnerHandOff(WPARAM partner, LPARAM op);
    // The partner channel has something to read.
    LRESULT OnPartnerReady(WPARAM, LPARAM);
    // The data import (2394) in the viewer's form of the import dialog.
    void OnViewerDataImport();
    DECLARE_MESSAGE_MAP()
};

// Modal dialog 219: program name, version and release date.
class CViewerAboutDlg : public CDialogEx {
public:
    CViewerAboutDlg();
    BOOL OnInitDialog() override;
};

class CDunex_3DApp : public CTerravaApp {
public:
    CDunex_3DApp();
    ~CDunex_3DApp() override;
    BOOL InitInstance() override;
    int ExitInstance() override;

    void OnAppAbout();
    void OnHelpContents();

    // The partner channel of this run (null before InitInstance or when another
    // viewer of this user listens already).
    CPartnerListener* Partner() const { return m_Partner; }

    DECLARE_MESSAGE_MAP()

private:
    CPartnerListener* m_Partner = nullptr;
};

constexpr char VIEWER_HELP_FILE[] = "VISTOLA.hlp";
constexpr UINT VIEWER_RESOURCE = 157;
