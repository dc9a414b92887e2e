// The heights dialog: its controls, the file choices and the run with its result box.

#include "mesh/HeightCalcDlg.h"

#include "app/DataSetGuard.h"
#include "app/DocFileShared.h"
#include "app/FileHelpers.h"
#include "frame/MainFrm.h"
#include "platform/fs/Path.h"
#include "platform/res/Resources.h"
#include "ui/FileDialogs.h"

#include <cstring>

// Runs a modal dialog that collects a reference terrain file and a coordinate file, then starts a
// height calculation into a chosen output file. The browse handlers write only the path controls;
// UpdateOutputButton copies those texts into the members inherited from CHeightCalcRun and decides
// whether IDOK is enabled. OnOutput asks for the output path, refuses one that names an input, and
// calls RunHeightCalc between MayWriteOverDataSet and EndDataSetWrite. Status text comes back
// through the virtual SetStatus, which keeps it and shows it in the pane.
CHightCalcNew* g_HeightCalcDlg = nullptr;

namespace {

constexpr UINT IDS_COORDINATE_FILTER = 5525;   // "座標ファイル|*.TXT;*.CSV;*.RND|..."
constexpr UINT IDS_COORDINATE_TITLE = 5529;    // "座標ファイル指定"
constexpr UINT IDI_BROWSE = 180, IDI_OUTPUT = 182, IDI_CLOSE = 373;
constexpr int ICON_UNITS = 16;
// Longest filter text without its terminator; OnOutput adds one byte for that and cuts a longer
// resource string.
constexpr int FILTER_MAX_BYTES = 511;
constexpr char REFERENCE_FILTER[] = "ランダムファイル (*.RND)|*.RND||";
constexpr char REFERENCE_TITLE[] = "基準地形ファイルの選択";
constexpr char SAVE_TITLE[] = "ファイルの保存";
constexpr char MSG_NO_TIN[] = "計算に必要な三角網データがありません。\n( %s が必要です。)";
constexpr char MSG_SAME_FILE[] = "入力ファイルと同じファイルは選択できません。";
constexpr char STATUS_START[] = "   RND形式 or X, Y, Z, 点名 順 で出力されます。";
constexpr char RESULT_TAIL[] = "出力されました。";

// Filter indices of the coordinate filter.
constexpr DWORD FILTER_COORDINATES = 1, FILTER_CSV = 3, FILTER_RND = 4;

}   // namespace

// IDOK and IDCANCEL need no entry: the base class routes them to the virtual OnOK and OnCancel.
// OnOK is overridden to run OnOutput and never calls the base, so the dialog stays open.
BEGIN_MESSAGE_MAP(CHightCalcNew, CDialogEx)
    ON_BN_CLICKED(IDC_USE_SHOWN, OnReferenceSource)
    ON_BN_CLICKED(IDC_USE_FILE, OnReferenceSource)
    ON_BN_CLICKED(IDC_BROWSE_REFERENCE, OnBrowseReference)
    ON_BN_CLICKED(IDC_BROWSE_INPUT, OnBrowseInput)
    ON_BN_CLICKED(IDC_APPEND, OnAppendCheck)
    ON_BN_CLICKED(IDC_UNCOMPUTED, OnUncomputedCheck)
    ON_WM_SIZE()
END_MESSAGE_MAP()

CHightCalcNew::CHightCalcNew() : CDialogEx(IDD, nullptr) { g_HeightCalcDlg = this; }

CHightCalcNew::~CHightCalcNew()
{
    if (m_StatusBar.m_hWnd) m_StatusBar.DestroyWindow();
    // Cleared only when it still points here: a dialog constructed later has replaced the pointer,
    // and its entry must survive.
    if (g_HeightCalcDlg == this) g_HeightCalcDlg = nullptr;
}

void CHightCalcNew::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_BROWSE_REFERENCE, m_BrowseReference);
    DDX_Control(dx, IDC_BROWSE_INPUT, m_BrowseInput);
    DDX_Control(dx, IDOK, m_Output);
    DDX_Control(dx, IDCANCEL, m_Close);
}

BOOL CHightCalcNew::OnInitDialog()
{
    // The base call runs the first data exchange, which attaches the four button members to their
    // controls. SetIconAndText has to come after it.
    CDialogEx::OnInitDialog();
    m_BrowseReference.SetIconAndText(IDI_BROWSE, ICON_UNITS, ICON_UNITS);
    m_BrowseInput.SetIconAndText(IDI_BROWSE, ICON_UNITS, ICON_UNITS);
    m_Output.SetIconAndText(IDI_OUTPUT, ICON_UNITS, ICON_UNITS);
    m_Close.SetIconAndText(IDI_CLOSE, ICON_UNITS, ICON_UNITS);

    // CheckDlgButton sends no click notification, so the members and the controls are set
    // separately and OnReferenceSource is called by hand.
    m_ReferenceFromFile = true;
    m_OutputUncomputed = false;
    m_AppendToRandom = false;
    CheckDlgButton(IDC_USE_SHOWN, BST_UNCHECKED);
    CheckDlgButton(IDC_USE_FILE, BST_CHECKED);
    OnReferenceSource();
    CheckDlgButton(IDC_APPEND, BST_UNCHECKED);
    CheckDlgButton(IDC_UNCOMPUTED, BST_UNCHECKED);
    UpdateOutputButton();

    // Without its status bar the dialog still works; the line is then only kept.
    if (m_StatusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, IDC_STATUS_BAR)) {
        // ID_SEPARATOR as the only indicator gives one text pane that needs no string resource.
        const UINT pane = ID_SEPARATOR;
        m_StatusBar.SetIndicators(&pane, 1);
        m_StatusBar.SetPaneText(0, STATUS_START);
        CRect client;
        GetClientRect(&client);
        // OnSize places the bar only once its window exists. This message with the present client
        // size puts it at the bottom without waiting for the user to resize.
        SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.Width(), client.Height()));
    }
    m_StatusText = STATUS_START;
    return TRUE;
}

void CHightCalcNew::OnSize(UINT type, int cx, int cy)
{
    CDialogEx::OnSize(type, cx, cy);
    // WM_SIZE can arrive before OnInitDialog has created the bar.
    if (!m_StatusBar.m_hWnd) return;
    const int height = m_StatusBar.CalcFixedLayout(TRUE, TRUE).cy;
    // With a client area of 400 x 300 and a bar 20 high, the bar goes to y = 280 and spans all
    // 400.
    m_StatusBar.MoveWindow(0, cy - height, cx, height);
    m_StatusBar.SetPaneInfo(0, ID_SEPARATOR, SBPS_STRETCH | SBPS_NOBORDERS, cx);
}

void CHightCalcNew::SetStatus(const char* text)
{
    // The base stores the text first, so m_StatusText is right even without a bar; OnOutput builds
    // its result box from it.
    CHeightCalcRun::SetStatus(text);
    if (m_StatusBar.m_hWnd) m_StatusBar.SetPaneText(0, text);
}

void CHightCalcNew::UpdateOutputButton()
{
    if (m_ReferenceFromFile) GetDlgItemText(IDC_REFERENCE_PATH, m_ReferencePath);
    GetDlgItemText(IDC_INPUT_PATH, m_CoordinatePath);
    // With IDC_USE_FILE chosen both texts must be non-empty; with IDC_USE_SHOWN the input path is
    // enough. Only emptiness is tested here, so a file that cannot be opened shows up in the run.
    const bool ready = (!m_ReferencePath.IsEmpty() || !m_ReferenceFromFile) && !m_CoordinatePath.IsEmpty();
    if (CWnd* output = GetDlgItem(IDOK)) output->EnableWindow(ready);
}

void CHightCalcNew::OnReferenceSource()
{
    // Only IDC_USE_SHOWN is read, and both buttons are then written back from the result, so
    // exactly one ends up checked. Neither checked counts as the file source.
    m_ReferenceFromFile = IsDlgButtonChecked(IDC_USE_SHOWN) != BST_CHECKED;
    CheckDlgButton(IDC_USE_SHOWN, m_ReferenceFromFile ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(IDC_USE_FILE, m_ReferenceFromFile ? BST_CHECKED : BST_UNCHECKED);
    for (int id : {IDC_REFERENCE_PATH, IDC_BROWSE_REFERENCE})
        if (CWnd* w = GetDlgItem(id)) w->EnableWindow(m_ReferenceFromFile);
    // Comes last because it uses the new m_ReferenceFromFile to decide whether the reference path
    // is read and required.
    UpdateOutputButton();
}

void CHightCalcNew::OnAppendCheck() { m_AppendToRandom = IsDlgButtonChecked(IDC_APPEND) == BST_CHECKED; }

void CHightCalcNew::OnUncomputedCheck() { m_OutputUncomputed = IsDlgButtonChecked(IDC_UNCOMPUTED) == BST_CHECKED; }

void CHightCalcNew::OnBrowseReference()
{
    CKEZFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, REFERENCE_FILTER, this);
    dlg.m_ofn.lpstrInitialDir = g_WorkFolder;
    dlg.m_ofn.lpstrTitle = REFERENCE_TITLE;
    if (dlg.DoModal() == IDOK) {
        const CString chosen = dlg.GetPathName();
        char triPath[MAX_PATH];
        CompanionPath(chosen, ".TRI", triPath);
        // A choice without its .TRI companion is refused, and the control keeps the path it had
        // before.
        if (!PathFileExists(triPath)) {
            CString text;
            text.Format(MSG_NO_TIN, triPath);
            AfxMessageBox(text, MB_OK | MB_ICONERROR);
        } else {
            SetDlgItemText(IDC_REFERENCE_PATH, chosen);
        }
    }
    UpdateOutputButton();
}

void CHightCalcNew::OnBrowseInput()
{
    CKEZFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       LoadStringOrEmpty(IDS_COORDINATE_FILTER), this);
    dlg.m_ofn.lpstrInitialDir = g_WorkFolder;
    dlg.m_ofn.lpstrTitle = LoadStringOrEmpty(IDS_COORDINATE_TITLE);
    if (dlg.DoModal() == IDOK) SetDlgItemText(IDC_INPUT_PATH, dlg.GetPathName());
    UpdateOutputButton();
}

CString CompleteOutputExtension(const char* path, DWORD filterIndex)
{
    char drive[_MAX_DRIVE], dir[_MAX_DIR], name[_MAX_FNAME], ext[_MAX_EXT];
    _splitpath(path, drive, dir, name, ext);
    // An extension already typed wins over the filter: "A.DAT" with index 3 stays as it is, while
    // "A" becomes "A.CSV" with index 3 and "A.TXT" with index 2. A lone trailing dot also counts
    // as an extension.
    if (ext[0] != '\0') return path;
    const char* completed = ".TXT";
    if (filterIndex == FILTER_COORDINATES || filterIndex == FILTER_RND) completed = ".RND";
    if (filterIndex == FILTER_CSV) completed = ".CSV";
    char out[_MAX_PATH];
    _makepath(out, drive, dir, name, completed);
    return out;
}

void CHightCalcNew::OnOutput()
{
    SetStatus("");
    m_OutputPath.Empty();
    char filter[FILTER_MAX_BYTES + 1];
    std::snprintf(filter, sizeof(filter), "%s", LoadStringOrEmpty(IDS_COORDINATE_FILTER));
    CKEZFileDialog dlg(FALSE, "RND", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter, this);
    dlg.m_ofn.lpstrInitialDir = g_WorkFolder;
    dlg.m_ofn.lpstrTitle = SAVE_TITLE;
    if (dlg.DoModal() != IDOK) return;
    const CString chosen = dlg.GetPathName();
    // The same file under another spelling (letter case, a link, "..") counts too:
    // the run would replace an input while it reads it.
    if (IsSamePath(m_ReferencePath, chosen) || IsSamePath(m_CoordinatePath, chosen)) {
        AfxMessageBox(MSG_SAME_FILE, MB_OK);
        return;
    }
    // After DoModal, nFilterIndex holds the filter the user left selected.
    m_OutputPath = CompleteOutputExtension(chosen, dlg.m_ofn.nFilterIndex);
    // A completed name may name an input as well.
    if (IsSamePath(m_ReferencePath, m_OutputPath) || IsSamePath(m_CoordinatePath, m_OutputPath)) {
        AfxMessageBox(MSG_SAME_FILE, MB_OK);
        m_OutputPath.Empty();
        return;
    }
    if (!MayWriteOverDataSet(m_OutputPath)) {
        m_OutputPath.Empty();
        return;
    }
    int32_t count = 0;
    const bool written = RunHeightCalc(&count);
    // Called after a failed run too, with the result, so that each granted MayWriteOverDataSet is
    // followed by its end.
    EndDataSetWrite(m_OutputPath, written);
    if (written && count != 0 && !m_StatusText.IsEmpty()) {
        CString text = m_StatusText;
        text += "\n\n ";
        text += RESULT_TAIL;
        AfxMessageBox(text, MB_OK | MB_ICONINFORMATION);
    }
    if (g_StatusBar && g_StatusBar->m_hWnd) g_StatusBar->SetPaneText(0, "");
}

void RunHeightCalcDialog()
{
    // The constructor sets g_HeightCalcDlg and the destructor clears it, so the pointer is valid
    // only while this function runs.
    CHightCalcNew dlg;
    dlg.DoModal();
}
