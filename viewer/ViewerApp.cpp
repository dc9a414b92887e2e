#include "viewer/ViewerApp.h"
#include "frame/WindowRequests.h"

#include "app/DataSetGuard.h"
#include "app/DocumentFiles.h"
#include "app/WindowHelpers.h"
#include "app/TerravaDoc.h"
#include "app/TerravaView.h"
#include "app/Version.h"
#include "platform/fs/Path.h"
#include "platform/fs/SaveSet.h"
#include "app/FileHelpers.h"
#include "platform/kernel/Process.h"
#include "platform/text/Cp932.h"
#include "viewer/PartnerHandOff.h"
#include "viewer/ViewerImportDlg.h"
#include "viewer/StrokeFontTable.h"
#include "viewer/SystemPalette.h"
#include "viewer/ViewerToolBars.h"
#include "viewer/ViewerDialogs.h"
#include "viewer/ViewerDoc.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

constexpr char REGISTRY_KEY[] = "Local AppWizard-Generated Applications";
constexpr int RECENT_FILES = 4;
constexpr char SOFT_NAME[] = "CORVENTIS";
constexpr int RELEASE_YEAR = 2026, RELEASE_MONTH = 12, RELEASE_DAY = 14;
constexpr UINT PARTNER_POLL_TIMER = 0x5054;     // polls the partner channel where it cannot be watched
constexpr UINT PARTNER_POLL_MS = 100;
constexpr UINT ID_HELP_CONTENTS = 57667;

constexpr char TEXT_READ_AGAIN[] = "%s\nは、読み込んだ後に別のプログラムによって書き換えられました。%s\n\n"
                                  "読み込み直しますか？";

constexpr int IDC_SOFT_NAME = 1210;
constexpr int IDC_VERSION = 1211;
constexpr int IDC_DATE = 1214;

struct stIdPair {
    UINT viewer, main;
    bool referenceFirst = false;   // the coordinate-input reference is asked for first
};
// Menu 157 and the frame command of partner operation 0, with the main
// program's commands of the same meaning.
constexpr stIdPair kViewerIds[] = {
    {32771, 2299}, {32772, 2268}, {32775, 2424}, {32776, 2239}, {32777, 2225}, {32778, 2224}, {32779, 2426},
    {32780, 2226}, {32781, 2228}, {32782, 2229}, {32786, 2240}, {32787, 2407}, {32789, 0},    {32790, 2425},
    {32792, 2348}, {32793, 2339}, {32794, 2338}, {32797, 2359}, {32800, 2423}, {32805, 2227}, {32814, 2233},
    {32822, 2321}, {32823, 2291}, {32830, 2385}, {32844, 2349}, {32854, 2340}, {32855, 2246}, {32865, 2242},
    {32866, 2241}, {32885, 2363}, {32886, 2209}, {32961, 2297}, {32966, 2367}, {32970, 2391}, {32974, 2388},
    {32979, 2270}, {33002, 2360}, {33003, 2361}, {33004, 2362}, {33046, 2260}, {33063, 2415}, {33070, 2196},
    {33087, 2195},
    // Not on the menu: the alignment and section inputs, which ask for the
    // coordinate-input reference first.
    {32808, 2290, true}, {32809, 2287, true}, {32911, 2380, true}, {33083, 2181, true},
};

const stIdPair* FindViewerId(UINT id)
{
    const auto it = std::find_if(std::begin(kViewerIds), std::end(kViewerIds), [id](const stIdPair& p) { return p.viewer == id; });
    return it == std::end(kViewerIds) ? nullptr : it;
}

void PollPartner()
{
    if (auto* app = dynamic_cast<CDunex_3DApp*>(AfxGetApp()); app && app->Partner()) app->Partner()->Poll();
}

void CALLBACK PollPartnerTimer(HWND, UINT, UINT_PTR, DWORD) { PollPartner(); }

} // namespace

UINT MainCommandOfViewerId(UINT viewerId)
{
    const stIdPair* p = FindViewerId(viewerId);
    return p ? p->main : viewerId;
}

// ---- Frame --------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CViewerMainFrame, CMainFrame)

BEGIN_MESSAGE_MAP(CViewerMainFrame, CMainFrame)
    ON_WM_CREATE()
    ON_MESSAGE(WM_PARTNER_HANDOFF, OnPartnerHandOff)
    ON_MESSAGE(WM_PARTNER_READY, OnPartnerReady)
    ON_COMMAND(ID_DATA_IMPORT, OnViewerDataImport)
    ON_MESSAGE(WM_HELD_SET_CHANGED, OnHeldSetChanged)
    ON_MESSAGE(WM_HELD_SET_LOOK, OnHeldSetLook)
    ON_WM_ENABLE()
END_MESSAGE_MAP()

int CViewerMainFrame::OnCreate(LPCREATESTRUCT cs)
{
    if (CMainFrame::OnCreate(cs) == -1) return -1;
    MakeHighlightBar(m_wndTopBar);
    return 0;
}

BOOL CViewerMainFrame::PreTranslateMessage(MSG* msg)
{
    HandleMouseBarRelease(*msg, m_wndGeoBar);
    return CMainFrame::PreTranslateMessage(msg);
}

BOOL CViewerMainFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (nCode != CN_COMMAND || pHandlerInfo) return RouteCommand(nID, nCode, pExtra, pHandlerInfo);
    BOOL handled = FALSE;
    RunOwnWork([&] { handled = RouteCommand(nID, nCode, pExtra, pHandlerInfo); });
    return handled;
}

CViewerMainFrame::~CViewerMainFrame()
{
    if (m_gone) *m_gone = true;
}

void CViewerMainFrame::RunOwnWork(const std::function<void()>& work)
{
    bool gone = false;
    bool* const outer = m_gone;
    m_gone = &gone;
    BeginOwnWork();
    work();
    if (gone) {   // the frame is freed: tell the work around this one, touch nothing
        if (outer) *outer = true;
        return;
    }
    m_gone = outer;
    EndOwnWork();
}

BOOL CViewerMainFrame::RouteCommand(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (const stIdPair* p = FindViewerId(nID)) {
        if (p->main == 0) return FALSE;   // nothing behind it yet: the item stays disabled
        if (nCode == CN_COMMAND && !pHandlerInfo && p->referenceFirst) {
            CCoordInputParamDlg reference(this);
            if (reference.DoModal() != IDOK) return TRUE;
        }
        return CMainFrame::OnCmdMsg(p->main, nCode, pExtra, pHandlerInfo);
    }
    return CMainFrame::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// ---- The sets held, changed on disk ----------------------------------------------------------

namespace {

// The folder of a native path ("" none).
std::string FolderOf(const std::string& native)
{
    const size_t slash = native.rfind('/');
    return slash == std::string::npos ? std::string() : native.substr(0, std::max<size_t>(slash, 1));
}

// watch follows folder ("" none). Where the folder or the window system cannot
// be watched, nothing looks on a timer instead: a save over the set still asks.
void FollowFolder(HWND hwnd, CFolderWatch& watch, const std::string& folder)
{
    if (folder == watch.Folder()) return;
    if (watch.Descriptor() >= 0) WatchReadable(hwnd, watch.Descriptor(), 0);
    watch.Stop();
    if (folder.empty() || !watch.Start(folder)) return;
    if (!WatchReadable(hwnd, watch.Descriptor(), WM_HELD_SET_CHANGED)) watch.Stop();
}

} // namespace

void CViewerMainFrame::FollowHeldSet()
{
    const std::string points = FolderOf(HeldDataSetTarget(DATA_SET_POINTS));
    std::string alignment = FolderOf(HeldDataSetTarget(DATA_SET_ALIGNMENT));
    if (alignment == points) alignment.clear();   // the points' watch tells of both
    FollowFolder(m_hWnd, m_heldWatch[DATA_SET_POINTS], points);
    FollowFolder(m_hWnd, m_heldWatch[DATA_SET_ALIGNMENT], alignment);
}

LRESULT CViewerMainFrame::OnHeldSetChanged(WPARAM fd, LPARAM)
{
    for (CFolderWatch& watch : m_heldWatch) {
        if (watch.Descriptor() < 0 || watch.Descriptor() != static_cast<int>(fd)) continue;
        watch.Drain();
        WatchReadable(m_hWnd, watch.Descriptor(), WM_HELD_SET_CHANGED);
    }
    m_heldChangeCame = true;
    return OnHeldSetLook(0, 0);
}

LRESULT CViewerMainFrame::OnHeldSetLook(WPARAM, LPARAM)
{
    if (m_ownWork == 0) RunOwnWork([] {});
    return 0;
}

void CViewerMainFrame::OnEnable(BOOL enable)
{
    CMainFrame::OnEnable(enable);
    // Posted: the modal run that ends here has not yet returned to its caller.
    if (enable && m_heldChangeCame && m_ownWork == 0) PostMessage(WM_HELD_SET_LOOK);
}

void CViewerMainFrame::EndOwnWork()
{
    if (--m_ownWork > 0) return;
    FollowHeldSet();
    // A dialog or a box holds the frame (one a click in the view opened, with
    // the points it works on): not under it, but once it is enabled again.
    if (!m_heldChangeCame || !IsWindowEnabled()) return;
    m_heldChangeCame = false;
    RunOwnWork([this] { AskAboutHeldSetChanges(); });
}

namespace {

// Asks whether to read the set of kind at path again when its files changed
// since it was read and since the user was last asked; read reads it. Read
// again, or kept (the user said No, kept unsaved changes, or the files were
// refused): this change is not asked about again.
void AskAboutChanges(DataSetKind kind, const CString& path, const std::function<bool()>& read)
{
    const std::string changed = UnseenDataSetChanges(kind);
    if (changed.empty()) return;
    CString text;
    text.Format(TEXT_READ_AGAIN, path.GetString(), changed.c_str());
    if (AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION) != IDYES || !read()) MarkDataSetChangesSeen(kind);
}

} // namespace

void CViewerMainFrame::AskAboutHeldSetChanges()
{
    // The points only while the document shows the set held (not data a partner request put in its place).
    CDocument* doc = GetActiveDocument();
    const CString path = doc ? doc->GetPathName() : CString();
    const std::string target = HeldDataSetTarget(DATA_SET_POINTS);
    if (!path.IsEmpty() && !target.empty() && SaveTargetPath(path) == target)
        AskAboutChanges(DATA_SET_POINTS, path, [&] { return AfxGetApp()->OpenDocumentFile(path) != nullptr; });
    // The alignment set is held only while the alignment shown is read from it.
    // (Its file under a name the program cannot hold is never read in its place.)
    const std::string alignment = HeldDataSetTarget(DATA_SET_ALIGNMENT);
    bool named = false;
    const CString algPath = Utf8ToCp932(alignment, &named).c_str();
    if (alignment.empty() || !named) return;
    AskAboutChanges(DATA_SET_ALIGNMENT, algPath, [&] {
        // Its unsaved changes are asked about first, as reading another alignment asks.
        return g_MainDoc && g_MainDoc->SaveModifiedParts(DATA_PARTS_ALIGNMENT_SET) &&
               g_MainDoc->OnOpenDocument(algPath);
    });
}

void CViewerMainFrame::OnViewerDataImport()
{
    CViewerImportDlg dialog(this);
    RunDataImport(&dialog);
}

LRESULT CViewerMainFrame::OnPartnerReady(WPARAM, LPARAM)
{
    PollPartner();
    return 0;
}

LRESULT CViewerMainFrame::OnPartnerHandOff(WPARAM, LPARAM op)
{
    RunOwnWork([op] { HandlePartnerHandOff(static_cast<int32_t>(op)); });
    return 0;
}

// ---- Version box ----------------------------------------------------------------------------

CViewerAboutDlg::CViewerAboutDlg() : CDialogEx(219) {}

BOOL CViewerAboutDlg::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    CString text;
    text.Format("Soft name : %s", SOFT_NAME);
    SetDlgItemText(IDC_SOFT_NAME, text);
    text.Format("Version : %s", TERRAVA_VERSION);
    SetDlgItemText(IDC_VERSION, text);
    text.Format("Date : %d-%d-%d", RELEASE_YEAR, RELEASE_MONTH, RELEASE_DAY);
    SetDlgItemText(IDC_DATE, text);
    return TRUE;
}

// ---- Application ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDunex_3DApp, CTerravaApp)
    ON_COMMAND(ID_APP_ABOUT_BOX, OnAppAbout)
    ON_COMMAND(ID_HELP_CONTENTS, OnHelpContents)
END_MESSAGE_MAP()

CDunex_3DApp::CDunex_3DApp() { InstallWindowRequests(); }

CDunex_3DApp::~CDunex_3DApp() { delete m_Partner; }

BOOL CDunex_3DApp::InitInstance()
{
    CWinApp::InitInstance();
    m_nCmdShow = SW_SHOWNORMAL;
    SetRegistryKey(REGISTRY_KEY);
    SayUnheldUserFolders();
    LoadStdProfileSettings(RECENT_FILES);
    AddDocTemplate(new CSingleDocTemplate(VIEWER_RESOURCE, RUNTIME_CLASS(CDunex_3DDoc), RUNTIME_CLASS(CViewerMainFrame),
                                          RUNTIME_CLASS(CTerravaView)));
    if (!OpenStartDocument() || !m_pMainWnd) return FALSE;
    if (auto* frame = dynamic_cast<CViewerMainFrame*>(m_pMainWnd)) frame->FollowHeldSet();
    // The display's own colours on a palette display (the view packs the table
    // before every paint), and the stroke font.
    SetupSystemPalette();
    LoadStrokeFontTable();
    m_pMainWnd->CenterWindow();
    m_pMainWnd->ShowWindow(SW_SHOWNORMAL);
    m_pMainWnd->UpdateWindow();

    // Partner requests: a second viewer of the same user takes none. The
    // channel is watched, so that nothing runs while no partner calls.
    m_Partner = new CPartnerListener;
    if (m_Partner->Start()) {
        if (!m_Partner->Watch(m_pMainWnd->m_hWnd, WM_PARTNER_READY))
            ::SetTimer(m_pMainWnd->m_hWnd, PARTNER_POLL_TIMER, PARTNER_POLL_MS, PollPartnerTimer);
    } else {
        delete m_Partner;
        m_Partner = nullptr;
    }
    return TRUE;
}

int CDunex_3DApp::ExitInstance()
{
    delete m_Partner;
    m_Partner = nullptr;
    return CTerravaApp::ExitInstance();
}

void CDunex_3DApp::OnAppAbout()
{
    CViewerAboutDlg about;
    about.DoModal();
}

void CDunex_3DApp::OnHelpContents()
{
    const CString help = JoinFolderPath(g_ProgramFolder, VIEWER_HELP_FILE);
    if (PathFileExists(help)) {
        ShellExecute(nullptr, "open", help, nullptr, nullptr, SW_SHOWNORMAL);
    } else {
        AfxMessageBox(help + "  is not exist.", MB_OK);
    }
}
