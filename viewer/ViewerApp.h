#pragma once
// The viewer program: its application object (one document template on
// resource 157: the main program's document and view under a frame that shows
// the viewer menu), the version box 219, the help command, and the partner
// channel it listens on while it runs.

#include "app/TerravaApp.h"
#include "frame/MainFrm.h"
#include "platform/fs/FolderWatch.h"

#include <functional>

class CPartnerListener;

// The viewer menu's command ids and the main program's command each one runs;
// 0 when the viewer id has no counterpart yet.
UINT MainCommandOfViewerId(UINT viewerId);

// A file of a set held was put in place in its folder (wParam the watch's
// descriptor); a change that came under a modal run is looked at once the
// frame is enabled again.
constexpr UINT WM_HELD_SET_CHANGED = WM_APP + 101;
constexpr UINT WM_HELD_SET_LOOK = WM_APP + 102;

// The main frame under the viewer menu: viewer ids run their main commands,
// and partner requests arrive as WM_USER + 100 (lParam the operation).
// The folders of the point set the document shows and of the alignment set
// (".ALG" with its stations and other companions) are watched: when another
// program puts new files of a set there, the user is asked once per change
// whether to read it again. Changes that come while a command or a partner
// request runs, or while a dialog or a box holds the frame disabled (one a
// click in the view opened), are looked at when it is done; those it made
// itself (a snapshot or an export written over the set) ask nothing.
class CViewerMainFrame : public CMainFrame {
    DECLARE_DYNCREATE(CViewerMainFrame)
public:
    ~CViewerMainFrame();
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    // The TIN and random-point editing bar is the mouse bar.
    BOOL PreTranslateMessage(MSG* msg) override;
    // Watches the folders of the point and alignment sets held now (none held: no watch).
    void FollowHeldSet();

protected:
    // The top bar is the highlight bar.
    int OnCreate(LPCREATESTRUCT cs);
    LRESULT OnPartnerHandOff(WPARAM partner, LPARAM op);
    // The partner channel has something to read.
    LRESULT OnPartnerReady(WPARAM, LPARAM);
    // The data import (2394) in the viewer's form of the import dialog.
    void OnViewerDataImport();
    LRESULT OnHeldSetChanged(WPARAM fd, LPARAM);
    LRESULT OnHeldSetLook(WPARAM, LPARAM);
    void OnEnable(BOOL enable);
    DECLARE_MESSAGE_MAP()

private:
    // The viewer's ids run as their main commands.
    BOOL RouteCommand(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);
    // Work of the viewer's own (a command, a partner request, the question
    // below) begins and ends; at its end the held set is followed and a change
    // that came meanwhile is looked at.
    void BeginOwnWork() { ++m_ownWork; }
    void EndOwnWork();
    // Runs work of the viewer's own between the two. The work may close the
    // frame (the exit command): nothing of it is touched afterwards then.
    void RunOwnWork(const std::function<void()>& work);
    // Asks whether to read a held set again when it changed since it was read
    // and since the user was last asked; reads it again on Yes.
    void AskAboutHeldSetChanges();

    CFolderWatch m_heldWatch[2];   // by DataSetKind; the alignment's only in a folder of its own
    int m_ownWork = 0;
    bool* m_gone = nullptr;   // set true when the frame is destroyed inside RunOwnWork
    bool m_heldChangeCame = false;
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
