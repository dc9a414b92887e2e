// The LandXML content tree dialog. The scan's worker touches the reader only;
// every window change happens on the window's thread: at the start, on the
// timer, and when the worker's posted message says it has returned.

#include "exchange/LandXmlTreeDlg.h"

#include "app/WindowHelpers.h"

#include <algorithm>
#include <cstring>

namespace {

// Runs the modal content tree of one LandXML file. Showing the window starts a worker that scans
// the file into m_Reader, while a timer adds dots to the caption. The worker's only word to the
// window is a posted message; its handler joins the worker, shows the held messages and fills the
// tree. m_Scanning gates the handlers: while it is set, OK does nothing and Cancel aborts the scan
// instead of closing. The tree's row positions, read against m_Roots, decide which scanned item is
// marked for the caller.
constexpr int IDC_PATH = 2449, IDC_TREE = 2444, IDC_MESSAGE = 1817;
constexpr UINT IDI_READ = 372, IDI_CLOSE = 373;
constexpr int ICON_UNITS = 16;
constexpr UINT WM_LANDXML_SCAN_DONE = WM_APP + 122;
constexpr char READING[] = "  Reading ";
constexpr char CLOSE_TEXT[] = "閉じる";
constexpr char ABORT_TEXT[] = "中止";

} // namespace

CLandXMLTreeDlg* g_LandXmlScanThread = nullptr;

BEGIN_MESSAGE_MAP(CLandXMLTreeDlg, CDialogEx)
    ON_WM_SHOWWINDOW()
    ON_WM_TIMER()
    ON_WM_CTLCOLOR()
    ON_NOTIFY(TVN_SELCHANGED, IDC_TREE, OnSelChanged)
    ON_MESSAGE(WM_LANDXML_SCAN_DONE, OnScanDone)
END_MESSAGE_MAP()

CLandXMLTreeDlg::CLandXMLTreeDlg(CWnd* parent) : CDialogEx(IDD, parent)
{
    m_White.CreateSolidBrush(RGB(255, 255, 255));
}

CLandXMLTreeDlg::~CLandXMLTreeDlg()
{
    m_Scan.Cancel();
    if (g_LandXmlScanThread == this)
        g_LandXmlScanThread = nullptr;
}

INT_PTR CLandXMLTreeDlg::DoModalForFile(const char* pathCp932)
{
    std::memset(m_Path, 0, sizeof(m_Path));
    // strncpy writes no terminator when the path fills the count; the zeroed last byte supplies
    // it.
    if (pathCp932)
        std::strncpy(m_Path, pathCp932, sizeof(m_Path) - 1);
    return DoModal();
}

void CLandXMLTreeDlg::SetMessageText(const char* textCp932)
{
    m_Message = textCp932 ? textCp932 : "";
    // Before the window exists the text is only kept, and OnInitDialog puts it in the control.
    if (m_hWnd)
        SetDlgItemText(IDC_MESSAGE, m_Message);
}

void CLandXMLTreeDlg::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_TREE, m_Tree);
    DDX_Control(dx, IDOK, m_Read);
    DDX_Control(dx, IDCANCEL, m_Close);
}

BOOL CLandXMLTreeDlg::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    m_Read.SetIconAndText(IDI_READ, ICON_UNITS, ICON_UNITS);
    m_Close.SetIconAndText(IDI_CLOSE, ICON_UNITS, ICON_UNITS);
    SetDlgItemText(IDC_PATH, m_Path);
    SetDlgItemText(IDC_MESSAGE, m_Message);
    PlaceDialogOnView(this, 0, 0);
    return TRUE;
}

// The scan starts once, when the dialog first shows.
void CLandXMLTreeDlg::OnShowWindow(BOOL show, UINT status)
{
    CDialogEx::OnShowWindow(show, status);
    if (!show || m_Started)
        return;
    // Never reset, so hiding and showing the dialog again does not start a second scan.
    m_Started = true;
    m_Cancelled = false;
    KillTimer(LANDXML_SCAN_TIMER);
    SetTimer(LANDXML_SCAN_TIMER, LANDXML_SCAN_PERIOD_MS, nullptr);
    m_Read.EnableWindow(FALSE);
    m_Close.SetWindowText(ABORT_TEXT);
    SetWindowText(READING);
    m_Scanning = true;
    g_LandXmlScanThread = this;
    // The worker gets a copy of the handle and posts rather than sends: it never waits for the
    // window's thread, which may itself be waiting for the worker.
    const HWND self = m_hWnd;
    m_Scan.Start(m_Path, [self] { ::PostMessage(self, WM_LANDXML_SCAN_DONE, 0, 0); });
}

void CLandXMLTreeDlg::OnTimer(UINT_PTR id)
{
    if (id != LANDXML_SCAN_TIMER)
        return CDialogEx::OnTimer(id);
    // The caption itself holds the count: after two ticks (4 seconds) "  Reading " has become "
    // Reading ..".
    CString caption;
    GetWindowText(caption);
    SetWindowText(caption + ".");
}

// The worker has returned: its messages, the tree, then the word on an empty one.
LRESULT CLandXMLTreeDlg::OnScanDone(WPARAM, LPARAM)
{
    if (!m_Scanning)
        return 0;   // cancelled meanwhile
    // Joined first, as the worker may write the reader's messages and items until it has returned.
    m_Scan.Finish();
    std::vector<std::string> messages;
    messages.swap(m_Reader.deferredMessages);
    for (const std::string& text : messages)
        AfxMessageBox(text.c_str(), MB_OK);
    FinishScan();
    ReportEmptyResult();
    return 0;
}

void CLandXMLTreeDlg::FinishScan()
{
    KillTimer(LANDXML_SCAN_TIMER);
    m_Scanning = false;
    if (g_LandXmlScanThread == this)
        g_LandXmlScanThread = nullptr;
    m_Read.EnableWindow(TRUE);
    m_Close.SetWindowText(CLOSE_TEXT);
    FillTree();
    SetWindowText("");
}

void CLandXMLTreeDlg::FillTree()
{
    m_Tree.ShowWindow(SW_HIDE);
    m_Tree.DeleteAllItems();
    m_Tree.ShowWindow(SW_SHOW);
    // Kept after the fill because ApplySelection turns tree positions back into entries of
    // m_Roots. Inserting with TVI_LAST keeps both in the same order.
    m_Roots = BuildLandXmlTree(m_Reader.items, m_OfferedKinds);
    for (const LandXmlTreeRoot& root : m_Roots) {
        HTREEITEM parent = m_Tree.InsertItem(TVIF_TEXT | TVIF_PARAM, root.text.c_str(), 0, 0, 0, 0, root.kind,
                                             TVI_ROOT, TVI_LAST);
        for (const std::string& name : root.names)
            m_Tree.InsertItem(TVIF_TEXT | TVIF_PARAM, name.c_str(), 0, 0, 0, 0, root.kind, parent, TVI_LAST);
        m_Tree.Expand(parent, TVE_EXPAND);
    }
}

// Marks the item the chosen child stands for; the number marked (0 or 1).
int CLandXMLTreeDlg::ApplySelection()
{
    // Both indexes count from 0, and -1 means none: the second child of the first root gives 0 and
    // 1, that root itself 0 and -1, no selection -1 and -1.
    int rootIndex = -1, childIndex = -1;
    if (HTREEITEM chosen = m_Tree.GetSelectedItem()) {
        HTREEITEM parent = m_Tree.GetParentItem(chosen);
        HTREEITEM root = parent ? parent : chosen;
        for (HTREEITEM at = m_Tree.GetRootItem(); at; at = m_Tree.GetNextSiblingItem(at)) {
            ++rootIndex;
            if (at == root)
                break;
        }
        if (parent)
            for (HTREEITEM at = m_Tree.GetChildItem(parent); at; at = m_Tree.GetNextSiblingItem(at)) {
                ++childIndex;
                if (at == chosen)
                    break;
            }
    }
    return ApplyLandXmlSelection(m_Reader.items, m_Roots, rootIndex, childIndex);
}

void CLandXMLTreeDlg::OnSelChanged(NMHDR*, LRESULT* result)
{
    if (!m_Scanning)
        ApplySelection();
    *result = 0;
}

void CLandXMLTreeDlg::OnOK()
{
    if (m_Scanning)
        return;
    // Marked again from the tree as it stands now; unless exactly one item is marked, the dialog
    // stays open.
    if (ApplySelection() == 1) {
        EndDialog(IDOK);
        return;
    }
    AfxMessageBox(LANDXML_CHOOSE_ITEM, MB_OK);
}

// The close button, Escape and the close box: abort a running scan, else close.
void CLandXMLTreeDlg::OnCancel()
{
    if (m_Scanning) {
        CancelScan();
        return;
    }
    CDialogEx::OnCancel();
}

void CLandXMLTreeDlg::CancelScan()
{
    m_Close.EnableWindow(FALSE);
    m_Cancelled = true;
    m_Scan.Cancel();   // aborts the reader, waits for the worker, empties the items
    // Messages of an aborted scan are dropped unseen. FinishScan then builds the tree from the
    // emptied items, and the dialog stays open until it is closed by a second Cancel.
    m_Reader.deferredMessages.clear();
    FinishScan();
    m_Close.EnableWindow(TRUE);
}

void CLandXMLTreeDlg::ReportEmptyResult()
{
    const char* text = LandXmlEmptyResultMessage(m_Tree.GetCount() == 0, m_Reader.isLandXml, m_Cancelled,
                                                 m_Reader.errorFlag);
    // Null leaves the dialog open for a choice; with a text it ends as cancelled, so
    // ChooseLandXmlItems returns false.
    if (!text)
        return;
    AfxMessageBox(text, MB_OK);
    EndDialog(IDCANCEL);
}

HBRUSH CLandXMLTreeDlg::OnCtlColor(CDC* dc, CWnd* wnd, UINT kind)
{
    if (wnd && wnd->GetDlgCtrlID() == IDC_MESSAGE) {
        dc->SetTextColor(RGB(0, 0, 255));
        dc->SetBkColor(RGB(255, 255, 255));
        // The dialog keeps ownership of the brush, which must outlive this call because the
        // control paints with it afterwards.
        return static_cast<HBRUSH>(m_White.GetSafeHandle());
    }
    return CDialogEx::OnCtlColor(dc, wnd, kind);
}
