#pragma once
// The application, document, view and frame of a single-document program:
// command routing view -> document -> frame -> application, update-UI of
// menus, bars and status panes, the document template that ties them to one
// menu resource, control bars and the status bar, and the recent-file list.

#include "platform/afx/AfxFile.h"
#include "platform/afx/AfxWin.h"

#include <memory>
#include <vector>

class CDocument;
class CView;
class CFrameWnd;
class CDocTemplate;
class CControlBar;
class CStatusBar;
class CArchive;
class CSaveSet;

using POSITION = struct __POSITION*;

// ---- Application ------------------------------------------------------------------------

class CWinThread : public CCmdTarget {
    DECLARE_DYNAMIC(CWinThread)
public:
    CWnd* m_pMainWnd = nullptr;
    virtual BOOL InitInstance() { return TRUE; }
    virtual int ExitInstance();
    // The message loop with idle processing; returns the exit code.
    virtual int Run();
    virtual BOOL PreTranslateMessage(MSG* msg);
    virtual BOOL OnIdle(LONG count);
    // Takes one message from the queue (waiting for it) and dispatches it;
    // FALSE when it was the quit message.
    virtual BOOL PumpMessage();
    virtual CWnd* GetMainWnd() { return m_pMainWnd; }
    // Idle work until nothing asks for more (the window layer's idle hook).
    void RunIdle();

protected:
    int m_exitCode = 0;
};

class CRecentFileList {
public:
    CRecentFileList(UINT startId, LPCSTR section, LPCSTR entryFormat, int size);
    int GetSize() const { return static_cast<int>(m_names.size()); }
    const CString& operator[](int index) const { return m_names[static_cast<size_t>(index)]; }
    void Add(LPCSTR path);
    void Remove(int index);
    void ReadList();
    void WriteList();
    // Puts the names into the menu in place of the item ID_FILE_MRU_FILE1.
    void UpdateMenu(CCmdUI* cmdUI);
    UINT m_nStart;

private:
    CString m_section;
    CString m_entryFormat;
    std::vector<CString> m_names;
    size_t m_max;
};

class CWinApp : public CWinThread {
    DECLARE_DYNAMIC(CWinApp)
public:
    explicit CWinApp(LPCSTR appName = nullptr);
    ~CWinApp() override;

    const char* m_pszAppName = nullptr;     // the caption of message boxes; may be swapped for a while
    const char* m_pszExeName = "terrava";
    const char* m_pszRegistryKey = nullptr;
    const char* m_pszProfileName = nullptr;
    HINSTANCE m_hInstance = nullptr;
    CString m_lpCmdLine;
    int m_nCmdShow = SW_SHOWNORMAL;
    std::unique_ptr<CRecentFileList> m_pRecentFileList;

    BOOL InitInstance() override { return TRUE; }
    int ExitInstance() override;
    BOOL OnIdle(LONG count) override;

    void SetRegistryKey(LPCSTR key);
    void LoadStdProfileSettings(UINT maxMru = 4);
    CString GetProfileString(LPCSTR section, LPCSTR entry, LPCSTR def = nullptr);
    UINT GetProfileInt(LPCSTR section, LPCSTR entry, int def);
    BOOL WriteProfileString(LPCSTR section, LPCSTR entry, LPCSTR value);
    BOOL WriteProfileInt(LPCSTR section, LPCSTR entry, int value);

    void AddDocTemplate(CDocTemplate* tmpl);
    CDocTemplate* GetFirstDocTemplate() const { return m_templates.empty() ? nullptr : m_templates.front().get(); }
    virtual CDocument* OpenDocumentFile(LPCSTR path);
    virtual void AddToRecentFileList(LPCSTR path);
    virtual int DoMessageBox(LPCSTR text, UINT type, UINT helpId);
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    HCURSOR LoadCursor(UINT id) const { return ::LoadCursor(reinterpret_cast<HINSTANCE>(1), MAKEINTRESOURCE(id)); }
    HCURSOR LoadStandardCursor(LPCSTR id) const { return ::LoadCursor(nullptr, id); }
    HICON LoadIcon(UINT id) const { return ::LoadIcon(m_hInstance, MAKEINTRESOURCE(id)); }
    void BeginWaitCursor();
    void EndWaitCursor();
    void RestoreWaitCursor();

    void OnFileNew();
    void OnFileOpen();
    BOOL OnOpenRecentFile(UINT id);
    void OnUpdateRecentFileMenu(CCmdUI* cmdUI);
    void OnAppExit();

    DECLARE_MESSAGE_MAP()

protected:
    std::vector<std::unique_ptr<CDocTemplate>> m_templates;
    int m_waitCursorCount = 0;
    std::string m_appName;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
LPCSTR AfxGetAppName();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
int AfxMessageBox(LPCSTR text, UINT type = MB_OK, UINT helpId = 0);
int AfxMessageBox(UINT promptId, UINT type = MB_OK, UINT helpId = static_cast<UINT>(-1));
// "<path> に保存できませんでした。" with the reason an errno gives (0: none) and
// that the old files are unchanged.
void ReportSaveFailure(LPCSTR path, int error);

// ---- Documents and views ----------------------------------------------------------------

struct CCreateContext {
    const CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
    CDocTemplate* m_pNewDocTemplate = nullptr;
    CView* m_pLastView = nullptr;
    CFrameWnd* m_pCurrentFrame = nullptr;
};

class CDocument : public CCmdTarget {
    DECLARE_DYNAMIC(CDocument)
public:
    CDocument() = default;
    ~CDocument() override;

    const CString& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(LPCSTR title);
    const CString& GetPathName() const { return m_strPathName; }
    virtual void SetPathName(LPCSTR path, BOOL addToMru = TRUE);
    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }
    virtual BOOL IsModified() { return m_bModified; }
    virtual void SetModifiedFlag(BOOL modified = TRUE) { m_bModified = modified; }

    void AddView(CView* view);
    void RemoveView(CView* view);
    POSITION GetFirstViewPosition() const;
    CView* GetNextView(POSITION& pos) const;
    void UpdateAllViews(CView* sender, LPARAM hint = 0, CObject* hintObject = nullptr);

    virtual void DeleteContents() {}
    virtual BOOL OnNewDocument();
    virtual BOOL OnOpenDocument(LPCSTR path);
    virtual BOOL OnSaveDocument(LPCSTR path);
    virtual void OnCloseDocument();
    virtual void Serialize(CArchive& ar);
    virtual BOOL SaveModified();
    virtual BOOL CanCloseFrame(CFrameWnd* frame);
    virtual BOOL DoSave(LPCSTR path, BOOL replace = TRUE);
    virtual BOOL DoFileSave();
    virtual void OnChangedViewList();
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    void OnFileSave() { DoFileSave(); }
    void OnFileSaveAs() { DoSave(nullptr); }
    void OnFileClose();

    CString m_strTitle;
    CString m_strPathName;
    CDocTemplate* m_pDocTemplate = nullptr;
    BOOL m_bModified = FALSE;
    BOOL m_bAutoDelete = TRUE;

    DECLARE_MESSAGE_MAP()

protected:
    std::vector<CView*> m_viewList;
};

class CView : public CWnd {
    DECLARE_DYNAMIC(CView)
public:
    ~CView() override;
    CDocument* GetDocument() const { return m_pDocument; }
    virtual void OnDraw(CDC* dc) = 0;
    virtual void OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }
    virtual void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject);
    virtual void OnPrepareDC(CDC*, void* info = nullptr) { (void)info; }
    virtual void OnActivateView(BOOL activate, CView* activateView, CView* deactiveView);
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    void PostNcDestroy() override;
    CFrameWnd* GetParentFrame() const;

    int OnCreate(LPCREATESTRUCT cs);
    void OnDestroy();
    void OnPaint();
    int OnMouseActivate(CWnd* top, UINT hitTest, UINT message);

    CDocument* m_pDocument = nullptr;

    DECLARE_MESSAGE_MAP()
};

// ---- Control bars ----------------------------------------------------------------------------

constexpr DWORD CBRS_ALIGN_LEFT = 0x1000;
constexpr DWORD CBRS_ALIGN_TOP = 0x2000;
constexpr DWORD CBRS_ALIGN_RIGHT = 0x4000;
constexpr DWORD CBRS_ALIGN_BOTTOM = 0x8000;
constexpr DWORD CBRS_ALIGN_ANY = 0xF000;
constexpr DWORD CBRS_TOP = CBRS_ALIGN_TOP | 0x0100;
constexpr DWORD CBRS_BOTTOM = CBRS_ALIGN_BOTTOM | 0x0200;
constexpr DWORD CBRS_LEFT = CBRS_ALIGN_LEFT | 0x0080;
constexpr DWORD CBRS_RIGHT = CBRS_ALIGN_RIGHT | 0x0040;
constexpr DWORD CBRS_NOALIGN = 0x0000;
constexpr DWORD CBRS_TOOLTIPS = 0x0010;
constexpr DWORD CBRS_FLYBY = 0x0020;
constexpr DWORD CBRS_SIZE_DYNAMIC = 0x0400;
constexpr DWORD CBRS_SIZE_FIXED = 0x0800;
constexpr DWORD CBRS_GRIPPER = 0x00400000;

class CControlBar : public CWnd {
    DECLARE_DYNAMIC(CControlBar)
public:
    ~CControlBar() override;
    DWORD GetBarStyle() const { return m_dwStyle; }
    void SetBarStyle(DWORD style) { m_dwStyle = style; }
    void EnableDocking(DWORD) {}
    // Height (horizontal bars) or width (vertical bars) the frame gives it.
    virtual CSize CalcFixedLayout(BOOL stretch, BOOL horizontal);
    // Update-UI of the bar's items with target as the routing start.
    virtual void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) = 0;
    BOOL IsVisible() const { return m_hWnd && (GetStyle() & WS_VISIBLE); }
    CFrameWnd* GetDockingFrame() const;

    DWORD m_dwStyle = 0;
    CFrameWnd* m_pDockSite = nullptr;
};

class CStatusBar : public CControlBar {
    DECLARE_DYNAMIC(CStatusBar)
public:
    BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, UINT id = AFX_IDW_STATUS_BAR);
    BOOL SetIndicators(const UINT* ids, int count);
    int GetCount() const { return static_cast<int>(m_panes.size()); }
    BOOL SetPaneText(int index, LPCSTR text, BOOL update = TRUE);
    CString GetPaneText(int index) const;
    void GetPaneText(int index, CString& text) const { text = GetPaneText(index); }
    void SetPaneInfo(int index, UINT id, UINT style, int width);
    void GetPaneInfo(int index, UINT& id, UINT& style, int& width) const;
    UINT GetItemID(int index) const;
    int CommandToIndex(UINT id) const;
    void GetItemRect(int index, LPRECT rect) const;
    UINT GetPaneStyle(int index) const;
    void SetPaneStyle(int index, UINT style);
    CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
    void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;

    void OnPaint();
    void OnSize(UINT type, int cx, int cy);
    LRESULT OnSetText(WPARAM, LPARAM lParam);
    LRESULT OnGetText(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    struct Pane {
        UINT id = 0;
        UINT style = 0;
        int width = 0;
        CString text;
        int fit = 0;   // the room the widest text shown so far needs
    };
    std::vector<Pane> m_panes;
    void Layout(std::vector<RECT>* rects) const;
    // The pixels text takes in the bar's font.
    int TextWidth(const CString& text) const;
};

constexpr UINT SBPS_NORMAL = 0x0000;
constexpr UINT SBPS_NOBORDERS = 0x0100;
constexpr UINT SBPS_POPOUT = 0x0200;
constexpr UINT SBPS_OWNERDRAW = 0x1000;
constexpr UINT SBPS_DISABLED = 0x04000000;
constexpr UINT SBPS_STRETCH = 0x08000000;
constexpr UINT ID_SEPARATOR = 0;

// A bar built from a dialog template; its buttons send their commands to the frame.
class CDialogBar : public CControlBar {
    DECLARE_DYNAMIC(CDialogBar)
public:
    BOOL Create(CWnd* parent, UINT templateId, UINT style, UINT id);
    CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
    void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    CSize m_sizeDefault;
};

// ---- Frame --------------------------------------------------------------------------------------

constexpr UINT FWS_ADDTOTITLE = 0x00008000;

class CFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CFrameWnd)
public:
    ~CFrameWnd() override;
    // Creates the frame with the menu, title and icon of resource id.
    virtual BOOL LoadFrame(UINT resourceId, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd* parent = nullptr, CCreateContext* context = nullptr);
    virtual BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context);
    CWnd* CreateView(CCreateContext* context, UINT id = AFX_IDW_PANE_FIRST);
    virtual void RecalcLayout(BOOL notify = TRUE);
    virtual CView* GetActiveView() const { return m_pViewActive; }
    void SetActiveView(CView* view, BOOL notify = TRUE);
    virtual CDocument* GetActiveDocument();
    virtual CWnd* GetMessageBar();
    void SetMessageText(LPCSTR text);
    void SetMessageText(UINT id);
    virtual void GetMessageString(UINT id, CString& message) const;
    void ShowControlBar(CControlBar* bar, BOOL show, BOOL delay);
    void DockControlBar(CControlBar* bar, UINT dockBarId = 0, const RECT* rect = nullptr);
    void EnableDocking(DWORD) {}
    void AddControlBar(CControlBar* bar);
    void RemoveControlBar(CControlBar* bar);
    virtual void OnUpdateFrameTitle(BOOL addToTitle);
    void InitialUpdateFrame(CDocument* doc, BOOL makeVisible);
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;
    // Runs update-UI over the control bars (called at idle).
    void UpdateControlBars();
    BOOL m_bAutoMenuEnable = TRUE;
    CString m_strTitle;
    HMENU m_hMenuDefault = nullptr;
    HACCEL m_hAccelTable = nullptr;   // the keys of the frame's resource, if it has a table
    UINT m_nIDHelp = 0;

    int OnCreate(LPCREATESTRUCT cs);
    void OnSize(UINT type, int cx, int cy);
    void OnClose();
    void OnDestroy();
    void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu);
    void OnSetFocus(CWnd* old);
    // Files dropped on the frame: it comes to the front and opens them through
    // the application's OpenDocumentFile (a single-document program the first
    // only). A drop that arrives while the frame is disabled under a modal
    // dialog opens nothing.
    void OnDropFiles(HDROP drop);
    LRESULT OnSetMessageString(WPARAM wParam, LPARAM lParam);
    LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

protected:
    CView* m_pViewActive = nullptr;
    std::vector<CControlBar*> m_listControlBars;
    CCreateContext* m_pContextPending = nullptr;
};

// Runs update-UI for the items of a menu (the frame does it when a pop-up opens;
// tests call it to read a menu's states).
void AfxUpdateMenuCmdUI(CMenu* popup, CCmdTarget* target, BOOL autoMenuEnable);

// ---- Document template ---------------------------------------------------------------------------

class CDocTemplate : public CCmdTarget {
    DECLARE_DYNAMIC(CDocTemplate)
public:
    CDocTemplate(UINT resourceId, const CRuntimeClass* docClass, const CRuntimeClass* frameClass,
                 const CRuntimeClass* viewClass);
    virtual CDocument* OpenDocumentFile(LPCSTR path, BOOL makeVisible = TRUE) = 0;
    virtual CDocument* CreateNewDocument();
    virtual CFrameWnd* CreateNewFrame(CDocument* doc, CFrameWnd* other);
    virtual void InitialUpdateFrame(CFrameWnd* frame, CDocument* doc, BOOL makeVisible = TRUE);
    virtual CDocument* GetDocument() const = 0;
    // A document of this template is going (its destructor calls this).
    virtual void RemoveDocument(CDocument* doc);
    UINT m_nIDResource;

protected:
    const CRuntimeClass* m_pDocClass;
    const CRuntimeClass* m_pFrameClass;
    const CRuntimeClass* m_pViewClass;
};

class CSingleDocTemplate : public CDocTemplate {
    DECLARE_DYNAMIC(CSingleDocTemplate)
public:
    using CDocTemplate::CDocTemplate;
    ~CSingleDocTemplate() override;
    CDocument* OpenDocumentFile(LPCSTR path, BOOL makeVisible = TRUE) override;
    CDocument* GetDocument() const override { return m_pOnlyDoc; }
    void RemoveDocument(CDocument* doc) override;

protected:
    CDocument* m_pOnlyDoc = nullptr;
};
