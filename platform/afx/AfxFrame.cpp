/*
 * Runs the application's message loop and ties documents, views, frame windows and control bars
 * together. The single-document template creates a document, then a frame whose creation makes the
 * view, handing the document down in a creation context; after that the file is read and the
 * window shown. Commands go from the frame to its active view, the view's document, the document's
 * template, then the frame itself and last the application. Idle time sends the main frame a
 * message that refreshes its visible bars. Views and frames delete themselves once their windows
 * are destroyed, so pointers to them are cleared as they go.
 */
#include "AfxFrame.h"

#include "platform/afx/AfxDialog.h"
#include "platform/fs/FileApi.h"
#include "platform/kernel/KernelObject.h"
#include "platform/fs/Path.h"
#include "platform/fs/Profile.h"
#include "platform/fs/SaveSet.h"
#include "platform/gdi/AfxGdi.h"
#include "platform/gdi/Gdi.h"
#include "platform/res/Resources.h"
#include "platform/user/UiHost.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Set by the constructor of CWinApp and cleared by its destructor. While it is null the accessors
// return null or an empty name, and AfxMessageBox shows a plain box without the application's
// help.
CWinApp* g_afxApp = nullptr;
constexpr int PANE_TEXT_INSET = 2;   // pixels between a status pane's edge and its text

// The text of a resource string up to its first line feed (the rest is a tip).
CString PromptPart(UINT id)
{
    CString s;
    s.LoadString(id);
    int nl = s.Find('\n');
    return nl >= 0 ? s.Left(nl) : s;
}

} // namespace

// ---- Threads and the application --------------------------------------------------------

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

int CWinThread::ExitInstance() { return m_exitCode; }

BOOL CWinThread::PreTranslateMessage(MSG* msg) { return AfxWalkPreTranslate(msg); }

BOOL CWinThread::OnIdle(LONG) { return FALSE; }

// Handles one message and returns FALSE for WM_QUIT, whose wParam becomes the exit code that
// ExitInstance returns. A message that PreTranslateMessage takes, such as an accelerator key of a
// frame, is not dispatched.
BOOL CWinThread::PumpMessage()
{
    MSG msg;
    if (!::GetMessage(&msg, nullptr, 0, 0)) {
        m_exitCode = static_cast<int>(msg.wParam);
        return FALSE;
    }
    if (!PreTranslateMessage(&msg)) {
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
    }
    return TRUE;
}

int CWinThread::Run()
{
    AfxInitWindowLayer();
    while (PumpMessage()) {
    }
    return ExitInstance();
}

// Calls OnIdle with a rising count until it returns FALSE or a message is waiting. With CWinApp's
// OnIdle and an empty queue that makes two calls: count 0 updates the bars and returns TRUE, count
// 1 returns FALSE.
void CWinThread::RunIdle()
{
    // Idle work may itself run a message loop, for instance in a message box; the flag keeps a
    // second round from starting inside the first.
    static bool running = false;
    if (running) return;
    running = true;
    for (LONG count = 0; OnIdle(count); ++count) {
        MSG msg;
        // The message is looked at but not removed, so PumpMessage still gets it and idle work
        // does not hold up input.
        if (::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) break;
    }
    running = false;
}

// ---- Recent files ---------------------------------------------------------------------------

CRecentFileList::CRecentFileList(UINT startId, LPCSTR section, LPCSTR entryFormat, int size)
    : m_nStart(startId), m_section(section), m_entryFormat(entryFormat), m_max(static_cast<size_t>(std::max(size, 0)))
{
}

// Puts the path at the front and drops the oldest names beyond m_max. With m_max 4 and the list a
// b c d, adding c gives c a b d, and adding e after that gives e c a b. The path must not point
// into the list itself, since the erase runs before it is copied.
void CRecentFileList::Add(LPCSTR path)
{
    // A name holding a line break (legal on the application's platform) could
    // not be kept in the profile: it is not listed.
    if (!path || !*path || m_max == 0 || std::strpbrk(path, "\r\n")) return;
    // Names differing only in case are different files here: only the same name is one entry.
    auto same = [&](const CString& n) { return std::strcmp(n.GetString(), path) == 0; };
    m_names.erase(std::remove_if(m_names.begin(), m_names.end(), same), m_names.end());
    m_names.insert(m_names.begin(), CString(path));
    if (m_names.size() > m_max) m_names.resize(m_max);
}

void CRecentFileList::Remove(int index)
{
    if (index >= 0 && index < GetSize()) m_names.erase(m_names.begin() + index);
}

// Entries are numbered from 1, so the format File%d reads File1, File2 and so on. An empty entry
// is skipped and later names move up: with only File1 and File3 set, the list holds two names.
void CRecentFileList::ReadList()
{
    m_names.clear();
    for (size_t i = 0; i < m_max; ++i) {
        CString entry;
        entry.Format(m_entryFormat, static_cast<int>(i + 1));
        CString name = ::GetProfileString(m_section, entry, "");
        if (!name.IsEmpty()) m_names.push_back(name);
    }
}

void CRecentFileList::WriteList()
{
    // One edit of the settings file: another program saving its list at the
    // same time leaves its list or this one, never entries of both.
    std::vector<std::pair<std::string, std::string>> entries;
    // Covers all m_max entries, with empty text past the end of the list. Otherwise a name left
    // over from a longer list would come back at the next ReadList.
    for (size_t i = 0; i < m_max; ++i) {
        CString entry;
        entry.Format(m_entryFormat, static_cast<int>(i + 1));
        entries.emplace_back(entry.GetString(), i < m_names.size() ? m_names[i].GetString() : "");
    }
    ::WriteProfileStrings(m_section, entries);
}

// Rebuilds the recent-file entries at the position of the item being updated. It runs inside the
// loop of AfxUpdateMenuCmdUI, which goes on from the index left in cmdUI.
void CRecentFileList::UpdateMenu(CCmdUI* cmdUI)
{
    CMenu* menu = cmdUI->m_pMenu;
    if (!menu) return;
    // Take out the entries of the last update, then put in the current names.
    for (UINT id = m_nStart; id < m_nStart + m_max; ++id) menu->DeleteMenu(id, MF_BYCOMMAND);
    if (m_names.empty()) {
        // The gray placeholder has the id of the first entry, so the DeleteMenu loop of the next
        // update takes it out like a real name.
        menu->InsertMenu(cmdUI->m_nIndex, MF_BYPOSITION | MF_STRING | MF_GRAYED, m_nStart, "最近使ったファイル");
        cmdUI->m_nIndex += 1;
        cmdUI->m_nIndexMax = menu->GetMenuItemCount();
        cmdUI->m_bEnableChanged = TRUE;
        return;
    }
    for (size_t i = 0; i < m_names.size(); ++i) {
        // A '&' of the name is shown as one, not taken as the mark of the next letter.
        CString name = m_names[i];
        name.Replace("&", "&&");
        CString text;
        text.Format("&%d %s", static_cast<int>(i + 1), name.GetString());
        menu->InsertMenu(cmdUI->m_nIndex++, MF_BYPOSITION | MF_STRING, m_nStart + static_cast<UINT>(i), text);
    }
    // Three names put in at position 5 leave the index at 8. Taking one off gives 7, and the
    // increment of the loop then reaches 8, the first item after the names.
    cmdUI->m_nIndex -= 1;   // the loop over the menu steps past the last entry
    cmdUI->m_nIndexMax = menu->GetMenuItemCount();
    cmdUI->m_bEnableChanged = TRUE;
}

// ---- Application --------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
    ON_COMMAND(ID_FILE_NEW, OnFileNew)
    ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
    ON_COMMAND(ID_APP_EXIT, OnAppExit)
    ON_COMMAND_EX(ID_FILE_MRU_FILE1, OnOpenRecentFile)
    ON_COMMAND_EX(ID_FILE_MRU_FILE1 + 1, OnOpenRecentFile)
    ON_COMMAND_EX(ID_FILE_MRU_FILE1 + 2, OnOpenRecentFile)
    ON_COMMAND_EX(ID_FILE_MRU_FILE1 + 3, OnOpenRecentFile)
    ON_UPDATE_COMMAND_UI(ID_FILE_MRU_FILE1, OnUpdateRecentFileMenu)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCSTR appName)
{
    if (appName) m_appName = appName;
    // Points into the buffer of m_appName, so m_appName must not change while this pointer is in
    // use.
    m_pszAppName = appName ? m_appName.c_str() : "terrava";
    g_afxApp = this;
}

CWinApp::~CWinApp()
{
    // If another application object has registered itself since, its registration is left alone.
    if (g_afxApp == this) g_afxApp = nullptr;
}

int CWinApp::ExitInstance()
{
    // The names added during the run reach the profile here. There is no list unless
    // LoadStdProfileSettings was called with a size above 0.
    if (m_pRecentFileList) m_pRecentFileList->WriteList();
    return m_exitCode;
}

// Returning TRUE at count 0 asks RunIdle for one more call, which ends the round. The update is
// sent, not posted, so the bars are up to date when this returns.
BOOL CWinApp::OnIdle(LONG count)
{
    if (count == 0) {
        if (m_pMainWnd && IsWindow(m_pMainWnd->m_hWnd)) m_pMainWnd->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
        return TRUE;
    }
    return FALSE;
}

// Call this before LoadStdProfileSettings, which reads the recent files from the profile at once.
void CWinApp::SetRegistryKey(LPCSTR key)
{
    m_pszRegistryKey = key;
    SetProfileLocation(key, m_pszAppName);
}

// The message map of CWinApp handles four entry ids from ID_FILE_MRU_FILE1 on, so a maxMru above 4
// needs more ON_COMMAND_EX lines as well.
void CWinApp::LoadStdProfileSettings(UINT maxMru)
{
    if (maxMru == 0) return;
    m_pRecentFileList = std::make_unique<CRecentFileList>(ID_FILE_MRU_FILE1, "Recent File List", "File%d",
                                                          static_cast<int>(maxMru));
    m_pRecentFileList->ReadList();
}

CString CWinApp::GetProfileString(LPCSTR section, LPCSTR entry, LPCSTR def) { return ::GetProfileString(section, entry, def); }
UINT CWinApp::GetProfileInt(LPCSTR section, LPCSTR entry, int def) { return ::GetProfileInt(section, entry, def); }
BOOL CWinApp::WriteProfileString(LPCSTR section, LPCSTR entry, LPCSTR value) { return ::WriteProfileString(section, entry, value); }
BOOL CWinApp::WriteProfileInt(LPCSTR section, LPCSTR entry, int value) { return ::WriteProfileInt(section, entry, value); }

void CWinApp::AddDocTemplate(CDocTemplate* tmpl) { m_templates.emplace_back(tmpl); }

CDocument* CWinApp::OpenDocumentFile(LPCSTR path)
{
    CDocTemplate* t = GetFirstDocTemplate();
    return t ? t->OpenDocumentFile(path) : nullptr;
}

void CWinApp::AddToRecentFileList(LPCSTR path)
{
    if (m_pRecentFileList) m_pRecentFileList->Add(path);
}

int CWinApp::DoMessageBox(LPCSTR text, UINT type, UINT)
{
    // Boxes without an icon get the usual one for their buttons.
    if ((type & MB_ICONMASK) == 0) {
        switch (type & MB_TYPEMASK) {
        case MB_OK:
        case MB_OKCANCEL: type |= MB_ICONEXCLAMATION; break;
        case MB_YESNO:
        case MB_YESNOCANCEL: type |= MB_ICONQUESTION; break;
        default: break;
        }
    }
    // The box belongs to the active window, so that this window cannot be used while the box is
    // up; the main window stands in when none is active.
    HWND owner = ::GetActiveWindow();
    if (!owner && m_pMainWnd) owner = m_pMainWnd->m_hWnd;
    return ::MessageBox(owner, text, m_pszAppName, type);
}

BOOL CWinApp::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    return CWinThread::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// Calls may nest: each needs its EndWaitCursor, and the arrow comes back when the count is down to
// 0. An EndWaitCursor too many does not take the count below 0.
void CWinApp::BeginWaitCursor()
{
    ++m_waitCursorCount;
    ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
}

void CWinApp::EndWaitCursor()
{
    if (m_waitCursorCount > 0) --m_waitCursorCount;
    ::SetCursor(::LoadCursor(nullptr, m_waitCursorCount > 0 ? IDC_WAIT : IDC_ARROW));
}

// Shows the wait cursor again during a wait, for instance after a message box has changed it;
// outside a wait it does nothing.
void CWinApp::RestoreWaitCursor()
{
    if (m_waitCursorCount > 0) ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
}

void CWinApp::OnFileNew()
{
    if (CDocTemplate* t = GetFirstDocTemplate()) t->OpenDocumentFile(nullptr);
}

void CWinApp::OnFileOpen()
{
    CFileDialog dlg(TRUE);
    if (dlg.DoModal() == IDOK) OpenDocumentFile(dlg.GetPathName());
}

// The ids count up from ID_FILE_MRU_FILE1, so the third entry gives index 2. An id outside the
// list returns FALSE, which leaves the command unhandled.
BOOL CWinApp::OnOpenRecentFile(UINT id)
{
    if (!m_pRecentFileList) return FALSE;
    const int index = static_cast<int>(id - ID_FILE_MRU_FILE1);
    if (index < 0 || index >= m_pRecentFileList->GetSize()) return FALSE;
    // A copy, because a successful open goes through SetPathName, which moves the name to the
    // front of the list.
    CString path = (*m_pRecentFileList)[index];
    if (!OpenDocumentFile(path)) m_pRecentFileList->Remove(index);
    return TRUE;
}

void CWinApp::OnUpdateRecentFileMenu(CCmdUI* cmdUI)
{
    if (!m_pRecentFileList || !cmdUI->m_pMenu) {
        cmdUI->Enable(FALSE);
        return;
    }
    m_pRecentFileList->UpdateMenu(cmdUI);
}

// Closes the main window instead of ending the message loop directly, so that CFrameWnd::OnClose
// can ask about unsaved changes and refuse.
void CWinApp::OnAppExit()
{
    if (m_pMainWnd) m_pMainWnd->SendMessage(WM_CLOSE);
}

CWinApp* AfxGetApp() { return g_afxApp; }

CWnd* AfxGetMainWnd() { return g_afxApp ? g_afxApp->GetMainWnd() : nullptr; }

LPCSTR AfxGetAppName() { return g_afxApp ? g_afxApp->m_pszAppName : ""; }

HINSTANCE AfxGetInstanceHandle() { return g_afxApp ? g_afxApp->m_hInstance : nullptr; }

HINSTANCE AfxGetResourceHandle() { return AfxGetInstanceHandle(); }

int AfxMessageBox(LPCSTR text, UINT type, UINT helpId)
{
    if (CWinApp* app = AfxGetApp()) return app->DoMessageBox(text, type, helpId);
    return ::MessageBox(::GetActiveWindow(), text, "", type);
}

int AfxMessageBox(UINT promptId, UINT type, UINT helpId)
{
    // A help id of -1 means that the id of the prompt text serves as the help id too.
    return AfxMessageBox(LoadStringOrEmpty(promptId), type, helpId == static_cast<UINT>(-1) ? promptId : helpId);
}

// ---- Documents --------------------------------------------------------------------------------

void ReportSaveFailure(LPCSTR path, int error)
{
    AfxMessageBox(SaveFailureText(path, error), MB_OK | MB_ICONEXCLAMATION);
}

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
    ON_COMMAND(ID_FILE_CLOSE, OnFileClose)
    ON_COMMAND(ID_FILE_SAVE, OnFileSave)
    ON_COMMAND(ID_FILE_SAVE_AS, OnFileSaveAs)
END_MESSAGE_MAP()

CDocument::~CDocument()
{
    // A view may live longer than its document. With the pointer cleared, its destructor does not
    // call RemoveView on a document that is gone.
    for (CView* v : m_viewList) v->m_pDocument = nullptr;
    if (m_pDocTemplate) m_pDocTemplate->RemoveDocument(this);
}

void CDocument::SetTitle(LPCSTR title)
{
    m_strTitle = title ? title : "";
    for (CView* v : m_viewList)
        if (CFrameWnd* f = v->GetParentFrame()) f->OnUpdateFrameTitle(TRUE);
}

// Sets the path and takes the title from it, so /docs/plan.txt shows as plan.txt; SetTitle in turn
// refreshes the frames of the views. An empty path is not added to the recent files.
void CDocument::SetPathName(LPCSTR path, BOOL addToMru)
{
    m_strPathName = path ? path : "";
    SetTitle(FileNameOf(m_strPathName));
    if (addToMru && !m_strPathName.IsEmpty())
        if (CWinApp* app = AfxGetApp()) app->AddToRecentFileList(m_strPathName);
}

// Keeps both ends of the link, the list here and m_pDocument in the view. Adding a view that is
// already listed changes nothing and does not call OnChangedViewList.
void CDocument::AddView(CView* view)
{
    if (std::find(m_viewList.begin(), m_viewList.end(), view) != m_viewList.end()) return;
    m_viewList.push_back(view);
    view->m_pDocument = this;
    OnChangedViewList();
}

// Called from the destructor of CView, when the derived part of the view is already gone. The view
// is off the list before OnChangedViewList runs, so an override does not meet it there.
void CDocument::RemoveView(CView* view)
{
    m_viewList.erase(std::remove(m_viewList.begin(), m_viewList.end(), view), m_viewList.end());
    view->m_pDocument = nullptr;
    OnChangedViewList();
}

void CDocument::OnChangedViewList() {}

// A POSITION here is the index of the next view plus 1, so that null is free to mean the end; 1 is
// the first view.
POSITION CDocument::GetFirstViewPosition() const
{
    return m_viewList.empty() ? nullptr : reinterpret_cast<POSITION>(static_cast<uintptr_t>(1));
}

// With two views, position 1 returns view 0 and becomes 2, and position 2 returns view 1 and
// becomes null. A position past the end gives null. Since it is an index, removing a view in the
// middle of a walk shifts the ones after it.
CView* CDocument::GetNextView(POSITION& pos) const
{
    const size_t i = reinterpret_cast<uintptr_t>(pos) - 1;
    if (!pos || i >= m_viewList.size()) {
        pos = nullptr;
        return nullptr;
    }
    pos = (i + 1 < m_viewList.size()) ? reinterpret_cast<POSITION>(static_cast<uintptr_t>(i + 2)) : nullptr;
    return m_viewList[i];
}

void CDocument::UpdateAllViews(CView* sender, LPARAM hint, CObject* hintObject)
{
    // A copy, since an OnUpdate that adds or removes a view changes m_viewList. The views
    // themselves must stay alive until the loop ends.
    const std::vector<CView*> views = m_viewList;
    for (CView* v : views)
        if (v != sender) v->OnUpdate(sender, hint, hintObject);
}

// Clearing the path makes the next save ask for a name. The title is left alone:
// CSingleDocTemplate sets it before this call.
BOOL CDocument::OnNewDocument()
{
    DeleteContents();
    m_strPathName.Empty();
    SetModifiedFlag(FALSE);
    return TRUE;
}

// The old contents are deleted only after the file has opened, so a path that cannot be opened
// leaves the document as it was. A failure marked by Serialize comes later, when they are already
// gone.
BOOL CDocument::OnOpenDocument(LPCSTR path)
{
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite)) {
        // Asked straight after Open, before another call can change the last error.
        const bool tooLong = GetLastError() == ERROR_FILENAME_EXCED_RANGE;
        CString msg;
        msg.Format("%s を開けませんでした。%s", path, tooLong ? PATH_TOO_LONG_TEXT : "");
        AfxMessageBox(msg, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    DeleteContents();
    CArchive ar(&file, CArchive::load);
    ar.m_pDocument = this;
    Serialize(ar);
    if (ar.Failed()) return FALSE;
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnSaveDocument(LPCSTR path)
{
    // The document's file and every companion Serialize adds to the archive's
    // save set are written beside their targets and put in place together, only
    // when all of them were written: a failed save leaves the old files as they
    // were. Serialize reports its own failures; the framework those of the set.
    CSaveSet set;
    CFile file;
    const char* temp = set.Add(path);
    if (!temp || !file.Open(temp, CFile::modeCreate | CFile::modeWrite)) {
        ReportSaveFailure(*set.FailedTarget() ? set.FailedTarget() : path, set.FailedError());
        return FALSE;
    }
    // From here on, code in Serialize that asks the file for its path or name gets the target, not
    // the temporary file.
    file.SetFilePath(path);
    CArchive ar(&file, CArchive::store);
    ar.m_pDocument = this;
    ar.m_pSaveSet = &set;
    Serialize(ar);
    // The file must be closed before Commit puts it in place, and an error of the system may show
    // only at the close. When Serialize has marked a failure it has given its own message, so no
    // second one appears for the close.
    if (!file.Close() && !ar.Failed()) {
        ReportSaveFailure(path, 0);
        return FALSE;
    }
    if (ar.Failed()) return FALSE;
    if (!set.Commit()) {
        ReportSaveFailure(*set.FailedTarget() ? set.FailedTarget() : path, set.FailedError());
        return FALSE;
    }
    // Cleared only after Commit: until then the target still holds the old file, and the changes
    // count as unsaved.
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CDocument::Serialize(CArchive&) {}

void CDocument::OnCloseDocument()
{
    // The frames of the views close, then the document goes (when it deletes itself).
    const BOOL autoDelete = m_bAutoDelete;
    // Code that runs while the frames are destroyed and looks at this flag sees a document that
    // must stay. The old value is put back before it decides about the delete below.
    m_bAutoDelete = FALSE;
    const std::vector<CView*> views = m_viewList;
    for (CView* v : views) {
        if (CFrameWnd* f = v->GetParentFrame()) f->DestroyWindow();
    }
    m_bAutoDelete = autoDelete;
    DeleteContents();
    // When the flag is set the object is gone after this, so a caller must not touch the document
    // once OnCloseDocument has returned.
    if (m_bAutoDelete) delete this;
}

// TRUE means that the caller may go on and drop the contents: nothing was modified, the user
// answered No, or the save succeeded. Cancel, a failed save and a cancelled file dialog give
// FALSE, and the close or open that asked stops there.
BOOL CDocument::SaveModified()
{
    if (!IsModified()) return TRUE;
    CString name = m_strPathName.IsEmpty() ? m_strTitle : FileNameOf(m_strPathName);
    CString prompt;
    prompt.Format("%s への変更を保存しますか?", name.GetString());
    switch (AfxMessageBox(prompt, MB_YESNOCANCEL)) {
    case IDCANCEL: return FALSE;
    case IDYES: return DoFileSave();
    default: return TRUE;
    }
}

BOOL CDocument::CanCloseFrame(CFrameWnd*) { return SaveModified(); }

// Saves to path, or asks for a name when it is null or empty. The document takes the new name only
// after the save succeeded and only with replace set; without it the file is written and the
// document keeps its name.
BOOL CDocument::DoSave(LPCSTR path, BOOL replace)
{
    CString target = path ? path : "";
    if (target.IsEmpty()) {
        CFileDialog dlg(FALSE, nullptr, m_strPathName.IsEmpty() ? m_strTitle : m_strPathName,
                        OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY);
        if (dlg.DoModal() != IDOK) return FALSE;
        target = dlg.GetPathName();
    }
    if (!OnSaveDocument(target)) return FALSE;
    if (replace) SetPathName(target);
    return TRUE;
}

// A document without a path, or whose file is read-only, goes to the file dialog.
// INVALID_FILE_ATTRIBUTES has every bit set, so it is ruled out before the read-only bit is
// tested; a file that no longer exists is thus written again under its old path.
BOOL CDocument::DoFileSave()
{
    DWORD attrs = GetFileAttributes(m_strPathName);
    if (m_strPathName.IsEmpty() || (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_READONLY)))
        return DoSave(nullptr);
    return DoSave(m_strPathName);
}

void CDocument::OnFileClose()
{
    if (!SaveModified()) return;
    OnCloseDocument();
}

// Commands that the document does not handle go on to its template, which ends this branch of the
// route; CFrameWnd::OnCmdMsg then tries the frame.
BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    return m_pDocTemplate ? m_pDocTemplate->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo) : FALSE;
}

// ---- Views ------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CView, CWnd)

BEGIN_MESSAGE_MAP(CView, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_PAINT()
    ON_WM_MOUSEACTIVATE()
END_MESSAGE_MAP()

CView::~CView()
{
    // Covers a view that goes before its document. For the other order the document's destructor
    // has already set the pointer to null.
    if (m_pDocument) m_pDocument->RemoveView(this);
}

void CView::OnUpdate(CView*, LPARAM, CObject*) { Invalidate(TRUE); }

// The same method tells the old view that it is no longer active; only the view being activated
// takes the focus.
void CView::OnActivateView(BOOL activate, CView* activateView, CView*)
{
    if (activate && activateView == this) SetFocus();
}

BOOL CView::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!cs.lpszClass)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, ::LoadCursor(nullptr, IDC_ARROW));
    return TRUE;
}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    return m_pDocument ? m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo) : FALSE;
}

// Runs when the window is gone. Views must therefore come from new, and a view that has had a
// window must not be deleted by anyone else.
void CView::PostNcDestroy() { delete this; }

// Climbs from the direct parent upwards, so a view inside another child window still finds its
// frame. Windows without a permanent object are passed over, and null means that no frame lies
// above.
CFrameWnd* CView::GetParentFrame() const
{
    for (HWND h = ::GetParent(m_hWnd); h; h = ::GetParent(h)) {
        CWnd* w = CWnd::FromHandlePermanent(h);
        if (w && w->IsKindOf(RUNTIME_CLASS(CFrameWnd))) return static_cast<CFrameWnd*>(w);
    }
    return nullptr;
}

// Joins the view to its document while the window is being created. The context is the one
// CreateView gave to CreateEx; a view created without one starts with no document.
int CView::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1) return -1;
    auto* context = static_cast<CCreateContext*>(cs->lpCreateParams);
    if (context && context->m_pCurrentDoc) context->m_pCurrentDoc->AddView(this);
    return 0;
}

void CView::OnDestroy()
{
    // The frame would otherwise keep a pointer to a view that PostNcDestroy is about to delete. No
    // notification is asked for, since it would reach a view whose window is going.
    if (CFrameWnd* f = GetParentFrame(); f && f->GetActiveView() == this) f->SetActiveView(nullptr, FALSE);
    CWnd::OnDestroy();
}

void CView::OnPaint()
{
    PAINTSTRUCT ps;
    // The EndPaint below runs even when no CDC was available, because each BeginPaint must be
    // paired with one.
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    if (CDC* cdc = CDC::FromHandle(dc)) {
        OnPrepareDC(cdc);
        OnDraw(cdc);
    }
    ::EndPaint(m_hWnd, &ps);
}

// A click makes this the active view, so that commands reach it first. SetActiveView may already
// have moved the focus through OnActivateView; the last test covers a view that was active all
// along but had lost the focus.
int CView::OnMouseActivate(CWnd* top, UINT hitTest, UINT message)
{
    int r = CWnd::OnMouseActivate(top, hitTest, message);
    if (CFrameWnd* f = GetParentFrame()) {
        if (f->GetActiveView() != this) f->SetActiveView(this);
    }
    if (::GetFocus() != m_hWnd) SetFocus();
    return r;
}

// ---- Control bars -------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CControlBar, CWnd)

CControlBar::~CControlBar()
{
    // The frame clears m_pDockSite when it goes first. Between the two, neither side keeps a
    // pointer to the other after its end.
    if (m_pDockSite) m_pDockSite->RemoveControlBar(this);
}

// 32767 means as long as there is room. RecalcLayout uses only the height and gives the bar the
// client width. A bar without a window reports a height of 0.
CSize CControlBar::CalcFixedLayout(BOOL, BOOL horizontal)
{
    RECT r{};
    if (m_hWnd) GetWindowRect(&r);
    return horizontal ? CSize(32767, r.bottom - r.top) : CSize(r.right - r.left, 32767);
}

CFrameWnd* CControlBar::GetDockingFrame() const { return m_pDockSite; }

// ---- Status bar ------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

BEGIN_MESSAGE_MAP(CStatusBar, CControlBar)
    ON_WM_PAINT()
    ON_WM_SIZE()
    ON_MESSAGE(WM_SETTEXT, OnSetText)
    ON_MESSAGE(WM_GETTEXT, OnGetText)
END_MESSAGE_MAP()

BOOL CStatusBar::Create(CWnd* parent, DWORD style, UINT id)
{
    // RecalcLayout reads these bits to choose the side of the bar. They are taken out of the
    // window style below together with the rest of the low word.
    m_dwStyle = style & CBRS_ALIGN_ANY;
    const DWORD ws = (style & ~CBRS_ALIGN_ANY & ~0xFFFFu) | WS_CHILD;
    const LPCSTR cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW));
    if (!CreateEx(0, cls, "", ws | (style & WS_VISIBLE), 0, 0, 100, 22, SafeHwnd(parent),
                  reinterpret_cast<HMENU>(static_cast<uintptr_t>(id))))
        return FALSE;
    // The font must be in place before SetIndicators, which measures the pane texts with it.
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)));
    if (auto* frame = dynamic_cast<CFrameWnd*>(parent)) frame->AddControlBar(this);
    return TRUE;
}

// Replaces all panes, so the widest text shown so far is forgotten as well. A separator in first
// place becomes the borderless message pane; its width of 1 is only a start, since Layout
// stretches it. A null ids makes every pane a separator.
BOOL CStatusBar::SetIndicators(const UINT* ids, int count)
{
    m_panes.clear();
    for (int i = 0; i < count; ++i) {
        Pane p;
        p.id = ids ? ids[i] : ID_SEPARATOR;
        if (p.id != ID_SEPARATOR) p.text = LoadStringOrEmpty(p.id);
        // The width of a pane is that of its resource text in the bar's font.
        p.width = TextWidth(p.text);
        if (i == 0 && p.id == ID_SEPARATOR) {
            p.style = SBPS_NOBORDERS | SBPS_STRETCH;
            p.width = 1;
        }
        m_panes.push_back(p);
    }
    Invalidate();
    return TRUE;
}

BOOL CStatusBar::SetPaneText(int index, LPCSTR text, BOOL update)
{
    if (index < 0 || index >= GetCount()) return FALSE;
    Pane& pane = m_panes[static_cast<size_t>(index)];
    // The idle update sets every pane each time: the same text repaints nothing.
    if (pane.text == (text ? text : "")) return TRUE;
    pane.text = text ? text : "";
    // A pane is never narrower than the widest text it has shown, so that a
    // number is not cut and the panes do not move as it changes; the message
    // pane gives the room.
    const int fit = TextWidth(pane.text) + 2 * PANE_TEXT_INSET;
    // For a pane of width 50 and fit 0, a text of 40 pixels gives 44: it is stored, but the panes
    // stay where they are and only this one is repainted. A text of 60 gives 64, which moves the
    // other panes, so the whole bar is repainted.
    if (fit > pane.fit) {
        const bool grows = fit > std::max(pane.width, pane.fit);
        pane.fit = fit;
        if (grows) {
            Invalidate();
            if (update) UpdateWindow();
            return TRUE;
        }
    }
    RECT r;
    GetItemRect(index, &r);
    InvalidateRect(&r, TRUE);
    if (update) UpdateWindow();
    return TRUE;
}

// Measures with the font that OnPaint also draws with, so the widths agree. The old font is
// selected back before the device context is released; without a device context the width is 0.
int CStatusBar::TextWidth(const CString& text) const
{
    SIZE extent{0, 0};
    if (HDC dc = ::GetDC(m_hWnd)) {
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessage(m_hWnd, WM_GETFONT, 0, 0)));
        GetTextExtentPoint32(dc, text, text.GetLength(), &extent);
        SelectObject(dc, old);
        ::ReleaseDC(m_hWnd, dc);
    }
    return extent.cx;
}

CString CStatusBar::GetPaneText(int index) const
{
    if (index < 0 || index >= GetCount()) return CString();
    return m_panes[static_cast<size_t>(index)].text;
}

// The widest text shown still counts: Layout takes the larger of width and fit, so a smaller width
// given here does not narrow the pane below it.
void CStatusBar::SetPaneInfo(int index, UINT id, UINT style, int width)
{
    if (index < 0 || index >= GetCount()) return;
    Pane& p = m_panes[static_cast<size_t>(index)];
    p.id = id;
    p.style = style;
    p.width = width;
    Invalidate();
}

void CStatusBar::GetPaneInfo(int index, UINT& id, UINT& style, int& width) const
{
    if (index < 0 || index >= GetCount()) {
        id = style = 0;
        width = 0;
        return;
    }
    const Pane& p = m_panes[static_cast<size_t>(index)];
    id = p.id;
    style = p.style;
    width = p.width;
}

UINT CStatusBar::GetItemID(int index) const { return (index >= 0 && index < GetCount()) ? m_panes[static_cast<size_t>(index)].id : 0; }
UINT CStatusBar::GetPaneStyle(int index) const { return (index >= 0 && index < GetCount()) ? m_panes[static_cast<size_t>(index)].style : 0; }

// The idle update sets the style of the command panes again and again; an unchanged style returns
// here and repaints nothing.
void CStatusBar::SetPaneStyle(int index, UINT style)
{
    if (index < 0 || index >= GetCount() || m_panes[static_cast<size_t>(index)].style == style) return;
    m_panes[static_cast<size_t>(index)].style = style;
    Invalidate();
}

// When several panes share an id, the first one is found; -1 means none.
int CStatusBar::CommandToIndex(UINT id) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (m_panes[static_cast<size_t>(i)].id == id) return i;
    return -1;
}

// Panes lie left to right with a 2-pixel gap, each as wide as its width or
// the widest text it has shown; the first stretching pane takes the room left
// over, or gives what the others lack.
void CStatusBar::Layout(std::vector<RECT>* rects) const
{
    constexpr int kGap = 2, kBorder = 2;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    std::vector<int> widths;
    int total = kBorder;
    size_t stretch = m_panes.size();
    for (size_t i = 0; i < m_panes.size(); ++i) {
        const Pane& p = m_panes[i];
        widths.push_back(std::max(p.width, p.fit));
        total += widths.back() + kGap;
        if ((p.style & SBPS_STRETCH) && stretch == m_panes.size()) stretch = i;
    }
    // In a client 300 wide with pane widths 1 and 50, the first stretching, total is 2 + 3 + 52 =
    // 57, and the first pane gets 1 + 300 - 2 - 57 = 242. The panes lie from 2 to 244 and from 246
    // to 296, which leaves a gap and a border at the right. When the others need more than the
    // client has, it shrinks to 0 at the least.
    if (stretch < widths.size())
        widths[stretch] = std::max(0, widths[stretch] + static_cast<int>(client.right) - kBorder - total);
    int x = kBorder;
    rects->clear();
    for (int w : widths) {
        rects->push_back({x, kBorder, x + w, client.bottom - 1});
        x += w + kGap;
    }
}

void CStatusBar::GetItemRect(int index, LPRECT rect) const
{
    std::vector<RECT> rects;
    Layout(&rects);
    *rect = (index >= 0 && static_cast<size_t>(index) < rects.size()) ? rects[static_cast<size_t>(index)] : RECT{};
}

// The height follows the font: a text height of 13 gives 21. Below 12 the floor of 20 holds, as it
// does when there is no device context.
CSize CStatusBar::CalcFixedLayout(BOOL, BOOL)
{
    TEXTMETRIC tm{};
    if (HDC dc = ::GetDC(m_hWnd)) {
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessage(WM_GETFONT)));
        GetTextMetrics(dc, &tm);
        SelectObject(dc, old);
        ::ReleaseDC(m_hWnd, dc);
    }
    return CSize(32767, std::max<int>(tm.tmHeight + 8, 20));
}

void CStatusBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler)
{
    // Turns the calls of an update handler into changes of the pane at m_nIndex, so the handler
    // works for a pane as it does for a menu item. Enable changes only the disabled bit and keeps
    // the rest of the style.
    class CStatusCmdUI : public CCmdUI {
    public:
        CStatusBar* bar = nullptr;
        void Enable(BOOL on) override
        {
            m_bEnableChanged = TRUE;
            UINT style = bar->GetPaneStyle(static_cast<int>(m_nIndex)) & ~SBPS_DISABLED;
            bar->SetPaneStyle(static_cast<int>(m_nIndex), on ? style : (style | SBPS_DISABLED));
        }
        void SetText(LPCSTR text) override { bar->SetPaneText(static_cast<int>(m_nIndex), text, FALSE); }
    } state;
    state.bar = this;
    state.m_pOther = this;
    for (int i = 0; i < GetCount(); ++i) {
        state.m_nIndex = static_cast<UINT>(i);
        state.m_nID = m_panes[static_cast<size_t>(i)].id;
        // Pane 0 carries messages; it has no command of its own.
        if (state.m_nID == ID_SEPARATOR) continue;
        state.DoUpdate(target, FALSE);
        (void)disableIfNoHandler;
    }
}

void CStatusBar::OnPaint()
{
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    if (dc) {
        RECT client;
        ::GetClientRect(m_hWnd, &client);
        FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessage(WM_GETFONT)));
        SetBkMode(dc, TRANSPARENT);
        std::vector<RECT> rects;
        Layout(&rects);
        for (size_t i = 0; i < m_panes.size(); ++i) {
            RECT r = rects[i];
            if (!(m_panes[i].style & SBPS_NOBORDERS)) DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
            SetTextColor(dc, GetSysColor((m_panes[i].style & SBPS_DISABLED) ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
            // The text keeps this inset on both sides, which is why SetPaneText adds it twice to
            // the width of the text.
            RECT t = {r.left + PANE_TEXT_INSET, r.top, r.right - PANE_TEXT_INSET, r.bottom};
            DrawText(dc, m_panes[i].text, -1, &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
        SelectObject(dc, old);
    }
    ::EndPaint(m_hWnd, &ps);
}

void CStatusBar::OnSize(UINT type, int cx, int cy)
{
    CControlBar::OnSize(type, cx, cy);
    // The stretching pane depends on the client width, so a new size moves the panes after it too.
    Invalidate();
}

LRESULT CStatusBar::OnSetText(WPARAM, LPARAM lParam)
{
    // The window text is pane 0's text (the message pane).
    SetPaneText(0, reinterpret_cast<LPCSTR>(lParam), TRUE);
    return TRUE;
}

// Copies at most wParam - 1 bytes and ends them with a zero: with a buffer of 5, Ready! comes back
// as Read and the result is 4. A size of 0 returns first, because the subtraction would wrap to a
// huge count.
LRESULT CStatusBar::OnGetText(WPARAM wParam, LPARAM lParam)
{
    CString t = GetPaneText(0);
    if (wParam == 0) return 0;
    size_t n = std::min(static_cast<size_t>(t.GetLength()), static_cast<size_t>(wParam) - 1);
    std::memcpy(reinterpret_cast<char*>(lParam), t.GetString(), n);
    reinterpret_cast<char*>(lParam)[n] = '\0';
    return static_cast<LRESULT>(n);
}

// ---- Dialog bars ---------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDialogBar, CControlBar)

BOOL CDialogBar::Create(CWnd* parent, UINT templateId, UINT style, UINT id)
{
    m_dwStyle = style & CBRS_ALIGN_ANY;
    // Between hook and unhook the window being created is attached to this object, so that the
    // member calls below have a window to work on.
    AfxHookWindowCreate(this);
    HWND h = CreateDialogFromTemplate(static_cast<int>(templateId), SafeHwnd(parent), nullptr, 0);
    AfxUnhookWindowCreate();
    if (!h) return FALSE;
    // A bar is a child of its frame, whatever its template says.
    SetWindowLongPtr(h, GWL_STYLE, (GetWindowLongPtr(h, GWL_STYLE) & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU)) | WS_CHILD);
    ::SetParent(h, SafeHwnd(parent));
    SetDlgCtrlID(static_cast<int>(id));
    RECT r;
    ::GetWindowRect(h, &r);
    // Taken once, before the frame lays the bar out. CalcFixedLayout answers from this size, so
    // stretching the bar does not change the height it asks for later.
    m_sizeDefault = CSize(r.right - r.left, r.bottom - r.top);
    if (style & WS_VISIBLE) ShowWindow(SW_SHOWNA);
    if (auto* frame = dynamic_cast<CFrameWnd*>(parent)) frame->AddControlBar(this);
    return TRUE;
}

CSize CDialogBar::CalcFixedLayout(BOOL stretch, BOOL horizontal)
{
    if (stretch) return horizontal ? CSize(32767, m_sizeDefault.cy) : CSize(m_sizeDefault.cx, 32767);
    return m_sizeDefault;
}

void CDialogBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler)
{
    UpdateDialogControls(target, disableIfNoHandler);
}

BOOL CDialogBar::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    return CControlBar::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CDialogBar::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Button clicks of the bar are commands of its frame.
    if (CControlBar::OnCmdMsg(LOWORD(wParam), static_cast<SHORT>(HIWORD(wParam)), nullptr, nullptr)) return TRUE;
    // The click is posted, not sent, so the frame runs the command after the button has finished
    // with it. With code 0 and no control handle it arrives like a menu command.
    if (m_pDockSite && HIWORD(wParam) == BN_CLICKED) {
        m_pDockSite->PostMessage(WM_COMMAND, MAKEWPARAM(LOWORD(wParam), 0), 0);
        return TRUE;
    }
    return CControlBar::OnCommand(wParam, lParam);
}

// Only messages without a control handle in lParam are swallowed. A button of the bar with the id
// IDOK or IDCANCEL sends its handle when clicked and still gets through.
LRESULT CDialogBar::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // A bar never ends like a dialog: Enter and Escape do nothing.
    if (msg == WM_COMMAND && lParam == 0 && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) return 0;
    return CControlBar::WindowProc(msg, wParam, lParam);
}

// ---- Frame ---------------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_CLOSE()
    ON_WM_DESTROY()
    ON_WM_INITMENUPOPUP()
    ON_WM_SETFOCUS()
    ON_WM_DROPFILES()
    ON_MESSAGE(WM_SETMESSAGESTRING, OnSetMessageString)
    ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

CFrameWnd::~CFrameWnd()
{
    for (CControlBar* b : m_listControlBars) b->m_pDockSite = nullptr;
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!cs.lpszClass) cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW));
    return TRUE;
}

// One id names the title string, the menu and the accelerators. The view is made during CreateEx,
// through OnCreate, so the title can show the document only afterwards. FWS_ADDTOTITLE is a flag
// of this layer and is taken out before the style reaches the window.
BOOL CFrameWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context)
{
    m_nIDHelp = resourceId;
    CString title = PromptPart(resourceId);
    if (!title.IsEmpty()) m_strTitle = title;
    m_hMenuDefault = ::LoadMenu(nullptr, MAKEINTRESOURCE(resourceId));
    m_hAccelTable = ::LoadAccelerators(nullptr, MAKEINTRESOURCE(resourceId));
    if (!CreateEx(0, nullptr, m_strTitle, style & ~FWS_ADDTOTITLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                  CW_USEDEFAULT, SafeHwnd(parent), m_hMenuDefault, context))
        return FALSE;
    if (style & FWS_ADDTOTITLE) OnUpdateFrameTitle(TRUE);
    return TRUE;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1) return -1;
    auto* context = static_cast<CCreateContext*>(cs->lpCreateParams);
    if (!OnCreateClient(cs, context)) return -1;
    return 0;
}

// A context without a view class is no error: the frame then opens with an empty client area.
BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* context)
{
    if (context && context->m_pNewViewClass) return CreateView(context) != nullptr;
    return TRUE;
}

// The view starts with no size; RecalcLayout gives it its place, and finds it by the id
// AFX_IDW_PANE_FIRST. The runtime class must make a CWnd, or the new object is deleted and null
// returned.
CWnd* CFrameWnd::CreateView(CCreateContext* context, UINT id)
{
    CObject* obj = context->m_pNewViewClass->CreateObject();
    auto* view = dynamic_cast<CWnd*>(obj);
    if (!view) {
        delete obj;
        return nullptr;
    }
    if (!view->CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, m_hWnd,
                        reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), context))
        return nullptr;   // a view that failed has deleted itself
    return view;
}

void CFrameWnd::AddControlBar(CControlBar* bar)
{
    if (std::find(m_listControlBars.begin(), m_listControlBars.end(), bar) == m_listControlBars.end())
        m_listControlBars.push_back(bar);
    bar->m_pDockSite = this;
}

// The bar's own m_pDockSite stays set. The call comes from the destructor of the bar, which has no
// more use for it.
void CFrameWnd::RemoveControlBar(CControlBar* bar)
{
    m_listControlBars.erase(std::remove(m_listControlBars.begin(), m_listControlBars.end(), bar), m_listControlBars.end());
}

// Shares out the client area: top bars downwards, bottom bars upwards, and the first pane gets the
// rest. In a client 400 high, a top bar of 30 and a status bar of 21 leave the pane from 30 to
// 379. Hidden bars take no room, and the order of the list decides which bar lies nearest the
// edge.
void CFrameWnd::RecalcLayout(BOOL)
{
    RECT client;
    GetClientRect(&client);
    int top = client.top, bottom = client.bottom;
    for (CControlBar* b : m_listControlBars) {
        if (!b->m_hWnd || !b->IsVisible() || !(b->m_dwStyle & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM))) continue;
        CSize size = b->CalcFixedLayout(TRUE, TRUE);
        const int h = std::min<int>(size.cy, bottom - top);
        if (b->m_dwStyle & CBRS_ALIGN_TOP) {
            b->MoveWindow(client.left, top, client.right - client.left, h);
            top += h;
        }
    }
    // Bottom bars stack upwards in reverse order, so the status bar created
    // first stays lowest.
    for (auto it = m_listControlBars.begin(); it != m_listControlBars.end(); ++it) {
        CControlBar* b = *it;
        if (!b->m_hWnd || !b->IsVisible() || !(b->m_dwStyle & CBRS_ALIGN_BOTTOM) || (b->m_dwStyle & CBRS_ALIGN_TOP)) continue;
        CSize size = b->CalcFixedLayout(TRUE, TRUE);
        const int h = std::min<int>(size.cy, bottom - top);
        bottom -= h;
        b->MoveWindow(client.left, bottom, client.right - client.left, h);
    }
    if (HWND pane = ::GetDlgItem(m_hWnd, static_cast<int>(AFX_IDW_PANE_FIRST)))
        ::MoveWindow(pane, client.left, top, client.right - client.left, std::max(0, bottom - top), TRUE);
}

void CFrameWnd::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    // Minimizing leaves no useful area to share out; the WM_SIZE sent on restoring does the
    // layout.
    if (type != SIZE_MINIMIZED) RecalcLayout();
}

void CFrameWnd::SetActiveView(CView* view, BOOL notify)
{
    CView* old = m_pViewActive;
    if (old == view) return;
    // Set before the calls, so that both views already find the new one active. The old view is
    // told first, and only if it still has a window.
    m_pViewActive = view;
    if (notify) {
        if (old && IsWindow(old->m_hWnd)) old->OnActivateView(FALSE, view, old);
        if (view) view->OnActivateView(TRUE, view, old);
    }
}

CDocument* CFrameWnd::GetActiveDocument()
{
    CView* v = GetActiveView();
    return v ? v->GetDocument() : nullptr;
}

// The bar is found by its child id, not by type. SetMessageText sets its window text, which
// CStatusBar::OnSetText puts into pane 0.
CWnd* CFrameWnd::GetMessageBar() { return GetDescendantWindow(static_cast<int>(AFX_IDW_STATUS_BAR), TRUE); }

void CFrameWnd::SetMessageText(LPCSTR text)
{
    if (CWnd* bar = GetMessageBar()) bar->SetWindowText(text);
}

void CFrameWnd::SetMessageText(UINT id)
{
    CString text;
    GetMessageString(id, text);
    SetMessageText(text);
}

void CFrameWnd::GetMessageString(UINT id, CString& message) const { message = PromptPart(id); }

// A text in lParam goes before a string id in wParam; with both 0 the idle message is shown. The
// text must still exist when the message is handled, so a local buffer may be sent but not posted.
LRESULT CFrameWnd::OnSetMessageString(WPARAM wParam, LPARAM lParam)
{
    if (lParam) {
        SetMessageText(reinterpret_cast<LPCSTR>(lParam));
    } else {
        SetMessageText(wParam ? static_cast<UINT>(wParam) : AFX_IDS_IDLEMESSAGE);
    }
    return 0;
}

void CFrameWnd::ShowControlBar(CControlBar* bar, BOOL show, BOOL)
{
    if (!bar || !bar->m_hWnd) return;
    bar->ShowWindow(show ? SW_SHOWNA : SW_HIDE);
    RecalcLayout();
}

void CFrameWnd::DockControlBar(CControlBar* bar, UINT, const RECT*)
{
    AddControlBar(bar);
    RecalcLayout();
}

// A document titled plan.txt in a frame named App shows as plan.txt - App. Without a document, or
// with addToTitle off, the frame's own name stands alone.
void CFrameWnd::OnUpdateFrameTitle(BOOL addToTitle)
{
    CDocument* doc = GetActiveDocument();
    if (addToTitle && doc) {
        CString title = doc->GetTitle();
        if (!m_strTitle.IsEmpty()) title += " - " + m_strTitle;
        SetWindowText(title);
    } else {
        SetWindowText(m_strTitle);
    }
}

// CSingleDocTemplate calls this after the document has its contents, so OnInitialUpdate can read
// them. The first pane becomes the active view without notification, and the window is shown last,
// when the views are ready. Views of the same document in other frames are left alone.
void CFrameWnd::InitialUpdateFrame(CDocument* doc, BOOL makeVisible)
{
    if (!m_pViewActive) {
        if (auto* v = dynamic_cast<CView*>(GetDescendantWindow(static_cast<int>(AFX_IDW_PANE_FIRST), TRUE)))
            SetActiveView(v, FALSE);
    }
    if (doc) {
        POSITION pos = doc->GetFirstViewPosition();
        while (pos) {
            CView* v = doc->GetNextView(pos);
            if (v && v->GetParentFrame() == this) v->OnInitialUpdate();
        }
    }
    OnUpdateFrameTitle(TRUE);
    if (makeVisible) {
        CWinApp* app = AfxGetApp();
        ShowWindow(app && app->m_pMainWnd == this ? app->m_nCmdShow : SW_SHOW);
        UpdateWindow();
    }
}

// The order decides who gets a command that several classes handle: the active view with its
// document and template, then the frame, then the application. The first one that returns TRUE
// ends the search.
BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CView* v = GetActiveView(); v && v->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    CWinApp* app = AfxGetApp();
    return app ? app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo) : FALSE;
}

// Tries key messages as accelerators of this frame. TRUE tells PumpMessage that the key is used
// up, so the focused window does not see it as well.
BOOL CFrameWnd::PreTranslateMessage(MSG* msg)
{
    if (msg->message >= WM_KEYDOWN && msg->message <= WM_SYSCHAR && m_hAccelTable &&
        ::TranslateAccelerator(m_hWnd, m_hAccelTable, msg))
        return TRUE;
    return CWnd::PreTranslateMessage(msg);
}

BOOL CFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam) { return CWnd::OnCommand(wParam, lParam); }

// Brings the items up to date just before the pop-up opens, so their state need not be kept
// current in between. The system menu has no command handlers here and is left alone.
void CFrameWnd::OnInitMenuPopup(CMenu* popup, UINT, BOOL sysMenu)
{
    if (sysMenu || !popup) return;
    AfxUpdateMenuCmdUI(popup, this, m_bAutoMenuEnable);
}

void CFrameWnd::OnSetFocus(CWnd* old)
{
    // When the frame gets the focus it passes it on, so that typing goes to the active view.
    if (m_pViewActive && IsWindow(m_pViewActive->m_hWnd))
        m_pViewActive->SetFocus();
    else
        CWnd::OnSetFocus(old);
}

void CFrameWnd::OnDropFiles(HDROP drop)
{
    // The paths are taken and the handle let go before any file opens: an open
    // may ask questions and run other messages meanwhile.
    std::vector<std::string> paths;
    const UINT count = ::DragQueryFile(drop, kDragQueryFileCount, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        // The query without a buffer gives the length without the terminator, so one byte is added
        // for it. A path of 10 bytes gets 11, and the second query returns 10, which cuts the
        // terminator off again.
        std::string path(::DragQueryFile(drop, i, nullptr, 0) + 1, '\0');
        path.resize(::DragQueryFile(drop, i, path.data(), static_cast<UINT>(path.size())));
        paths.push_back(std::move(path));
    }
    const std::string refused = ::DragRefusedText(drop);
    ::DragFinish(drop);
    CWinApp* app = AfxGetApp();
    // A frame disabled by a modal dialog takes no files. The drop handle has been finished by this
    // point, so leaving early holds nothing back.
    if (!app || !IsWindowEnabled() || (paths.empty() && refused.empty())) return;
    SetForegroundWindow();
    if (!refused.empty()) AfxMessageBox(refused.c_str(), MB_OK | MB_ICONEXCLAMATION);
    // A single-document program keeps one document: a second file would only replace the first.
    if (dynamic_cast<CSingleDocTemplate*>(app->GetFirstDocTemplate()) && paths.size() > 1) paths.resize(1);
    for (const std::string& path : paths) app->OpenDocumentFile(path.c_str());
}

void CFrameWnd::OnClose()
{
    CDocument* doc = GetActiveDocument();
    // CanCloseFrame asks about unsaved changes; FALSE leaves the window, the document and its
    // contents as they are.
    if (doc && !doc->CanCloseFrame(this)) return;
    if (doc) {
        // Closing the document closes its frames, this one included, and a
        // destroyed frame has deleted itself: only the handle may be asked.
        const HWND self = m_hWnd;
        doc->OnCloseDocument();
        // Still true for a frame that OnCloseDocument did not reach. The second test makes sure
        // that the handle still belongs to this object before a member is called.
        if (IsWindow(self) && CWnd::FromHandlePermanent(self) == this) DestroyWindow();
        return;
    }
    DestroyWindow();
}

void CFrameWnd::OnDestroy()
{
    // Bars may still exist when the frame's window is gone. With m_pDockSite null their
    // destructors do not call RemoveControlBar on it.
    for (CControlBar* b : m_listControlBars) b->m_pDockSite = nullptr;
    m_listControlBars.clear();
    CWnd::OnDestroy();
}

// Destroying the main frame ends the program: the quit message makes PumpMessage return FALSE and
// Run return. The pointer in the application is cleared before the object goes. Frames must come
// from new, as they delete themselves here.
void CFrameWnd::PostNcDestroy()
{
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this) {
        app->m_pMainWnd = nullptr;
        ::PostQuitMessage(0);
    }
    delete this;
}

void CFrameWnd::UpdateControlBars()
{
    // A copy, since an update handler may add or remove bars and so change the list.
    const std::vector<CControlBar*> bars = m_listControlBars;
    for (CControlBar* b : bars)
        if (b->m_hWnd && b->IsVisible()) b->OnUpdateCmdUI(this, TRUE);
}

LRESULT CFrameWnd::OnIdleUpdateCmdUI(WPARAM, LPARAM)
{
    UpdateControlBars();
    return 0;
}

// ---- Update-UI of menus ---------------------------------------------------------------------------

void AfxUpdateMenuCmdUI(CMenu* popup, CCmdTarget* target, BOOL autoMenuEnable)
{
    // Applies the calls of an update handler to the item at m_nIndex. Items are addressed by
    // position, which stays exact when two of them share an id.
    class CMenuCmdUI : public CCmdUI {
    public:
        void Enable(BOOL on) override
        {
            m_bEnableChanged = TRUE;
            m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (on ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
        }
        void SetCheck(int check) override
        {
            m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (check ? MF_CHECKED : MF_UNCHECKED));
        }
        void SetText(LPCSTR text) override
        {
            // ModifyMenu replaces the flags of the item along with its text, so the gray and check
            // states are read first and passed back in.
            const UINT state = m_pMenu->GetMenuState(m_nIndex, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
            m_pMenu->ModifyMenu(m_nIndex, MF_BYPOSITION | MF_STRING | state, m_nID, text);
        }
    } state;
    state.m_pMenu = popup;
    state.m_nIndexMax = popup->GetMenuItemCount();
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        state.m_nID = popup->GetMenuItemID(static_cast<int>(state.m_nIndex));
        if (state.m_nID == 0) continue;   // separator
        if (state.m_nID == static_cast<UINT>(-1)) continue;   // a pop-up of its own
        state.m_pSubMenu = nullptr;
        // Items with an id from 0xF000 up still get their update, but DoUpdate is not asked to
        // disable them for want of a handler.
        state.DoUpdate(target, autoMenuEnable && state.m_nID < 0xF000);
        // Handlers may have added or removed items (the recent-file list).
        const UINT count = popup->GetMenuItemCount();
        if (count < state.m_nIndexMax) {
            // With 10 items and the index at 5, a handler that takes out 2 leaves 8 and puts the
            // index back to 3. Items there with the id just handled are stepped over, so they are
            // not updated a second time.
            state.m_nIndex -= (state.m_nIndexMax - count);
            while (state.m_nIndex < count && popup->GetMenuItemID(static_cast<int>(state.m_nIndex)) == state.m_nID)
                ++state.m_nIndex;
        }
        state.m_nIndexMax = count;
    }
}

// ---- Document templates -------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)

CDocTemplate::CDocTemplate(UINT resourceId, const CRuntimeClass* docClass, const CRuntimeClass* frameClass,
                           const CRuntimeClass* viewClass)
    : m_nIDResource(resourceId), m_pDocClass(docClass), m_pFrameClass(frameClass), m_pViewClass(viewClass)
{
}

// The runtime class must make a CDocument; any other object is deleted and null returned. The back
// pointer lets the document pass commands on to the template and sign off from it in its
// destructor.
CDocument* CDocTemplate::CreateNewDocument()
{
    CObject* obj = m_pDocClass ? m_pDocClass->CreateObject() : nullptr;
    auto* doc = dynamic_cast<CDocument*>(obj);
    if (!doc) {
        delete obj;
        return nullptr;
    }
    doc->m_pDocTemplate = this;
    return doc;
}

// The context travels through LoadFrame as the creation parameter: CreateView takes the view class
// from it, and CView::OnCreate the document. The document must therefore exist before the frame.
CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* doc, CFrameWnd*)
{
    CCreateContext context;
    context.m_pCurrentDoc = doc;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pNewDocTemplate = this;
    CObject* obj = m_pFrameClass ? m_pFrameClass->CreateObject() : nullptr;
    auto* frame = dynamic_cast<CFrameWnd*>(obj);
    if (!frame) {
        delete obj;
        return nullptr;
    }
    if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context)) return nullptr;
    return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* frame, CDocument* doc, BOOL makeVisible)
{
    frame->InitialUpdateFrame(doc, makeVisible);
}

void CDocTemplate::RemoveDocument(CDocument*) {}

CSingleDocTemplate::~CSingleDocTemplate()
{
    // A document still there when the application ends goes with its template.
    CDocument* doc = m_pOnlyDoc;
    m_pOnlyDoc = nullptr;
    if (!doc) return;
    // Cleared before the delete, so that the document's destructor does not call back into a
    // template that is itself being destroyed.
    doc->m_pDocTemplate = nullptr;
    if (doc->m_bAutoDelete) delete doc;
}

// Called from the document's destructor. Forgetting the pointer makes the next OpenDocumentFile
// create a new document instead of using one that is gone.
void CSingleDocTemplate::RemoveDocument(CDocument* doc)
{
    if (m_pOnlyDoc == doc) m_pOnlyDoc = nullptr;
}

// Uses the one document and its frame again when they exist, so a second file replaces the first
// once SaveModified agrees. A null path starts an untitled document. The result is null when the
// user cancels, when something could not be created, or when the contents could not be set up.
CDocument* CSingleDocTemplate::OpenDocumentFile(LPCSTR path, BOOL makeVisible)
{
    CDocument* doc = m_pOnlyDoc;
    CFrameWnd* frame = nullptr;
    bool created = false;
    if (doc) {
        if (!doc->SaveModified()) return nullptr;
        if (POSITION pos = doc->GetFirstViewPosition()) frame = doc->GetNextView(pos)->GetParentFrame();
    } else {
        doc = CreateNewDocument();
        if (!doc) {
            AfxMessageBox("ドキュメントを作成できませんでした。");
            return nullptr;
        }
        m_pOnlyDoc = doc;
        created = true;
    }
    if (!frame) {
        frame = CreateNewFrame(doc, nullptr);
        if (!frame) {
            if (created) {
                m_pOnlyDoc = nullptr;
                delete doc;
            }
            return nullptr;
        }
        // The first frame becomes the main window before the file is read, so a message box of a
        // failing open can already have it as owner.
        if (CWinApp* app = AfxGetApp(); app && !app->m_pMainWnd) app->m_pMainWnd = frame;
    }
    if (!path) {
        doc->SetTitle("無題");
        if (!doc->OnNewDocument()) return nullptr;
    } else {
        if (!doc->OnOpenDocument(path)) return nullptr;
        // Follows the successful read, so a file that failed to open neither renames the document
        // nor enters the recent files.
        doc->SetPathName(path);
    }
    InitialUpdateFrame(frame, doc, makeVisible);
    return doc;
}
