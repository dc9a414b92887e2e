// The SIMA and SUNMAP export windows.

#include "exchange/SimaOutDlg.h"

#include "app/DataStore.h"
#include "app/DocumentFiles.h"
#include "app/FileHelpers.h"
#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "contour/ContourState.h"
#include "exchange/SimaExport.h"
#include "exchange/TextExports.h"
#include "modes/ModeFactory.h"
#include "modes/ModeHolder.h"
#include "modes/ToolWindows.h"
#include "platform/fs/Path.h"
#include "platform/res/Resources.h"
#include "ui/AlphaMessage.h"
#include "ui/DlgNumbers.h"
#include "ui/FileDialogs.h"
#include "ui/Progress.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr UINT IDC_OUTPUT = 2136;
constexpr UINT IDI_OUTPUT = 182, IDI_CANCEL = 373;
constexpr int ICON_UNITS = 16;
constexpr UINT IDS_NOTHING = 5614;   // "出力するデータがありません。"
constexpr char CONTOURS_LEFT_OUT[] = "等高線の作業ファイルが読めないため、等高線は出力していません。";

// IDC_PARCELS and IDC_TRIANGLE_LIST must stay neighbours in this order: the message map and
// CheckRadioButton use them as the first and last id of a range.
constexpr UINT IDC_CONTOURS = 1249, IDC_TIN = 1944, IDC_TRIANGLE_LIST = 1774, IDC_PARCELS = 1773;
constexpr UINT IDS_SIMA_FILTER = 5261, IDS_SIMA_PROGRESS = 5263;
constexpr int32_t PROGRESS_KIND_SIMA = 4;
constexpr char SIMA_WINDOW_TEXT[] = "SIMA 出力";

// IDC_INDEX_LINE (1521) is the lowest and IDC_MAIN_LAYER (1791) the highest of the five ids, and
// the kill-focus range of CSunmapOut runs between them. An edit added outside 1521 to 1791 would
// not take its typed number.
constexpr UINT IDC_SCALE = 1751, IDC_MAIN_LINE = 1779, IDC_INDEX_LINE = 1521, IDC_MAIN_LAYER = 1791,
               IDC_INDEX_LAYER = 1527;
constexpr UINT SUNMAP_EDITS[] = {IDC_SCALE, IDC_MAIN_LINE, IDC_INDEX_LINE, IDC_MAIN_LAYER, IDC_INDEX_LAYER};
constexpr UINT IDS_SUNMAP_FILTER = 5270, IDS_SUNMAP_PROGRESS = 5271, IDS_SUNMAP_TITLE = 5272;
constexpr int32_t PROGRESS_KIND_SUNMAP = 6;
// Format fills in the path first, then the value that did not fit.
constexpr char SUNMAP_TOO_WIDE_TEXT[] =
    "%s\nは作成しませんでした。\n値 %.15g がSUNMAPファイルの欄の桁数に収まりません"
    "（レイヤとラインは -999～9999）。";

void ShowNothingToWrite(HWND owner)
{
    ::MessageBox(owner, LoadStringOrEmpty(IDS_NOTHING), "", MB_OK | MB_ICONINFORMATION);
}

} // namespace

// ---- Common part -------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CExportToolWindow, CDialogEx)
    ON_WM_SETFOCUS()
    ON_WM_RBUTTONDOWN()
    ON_BN_CLICKED(IDC_OUTPUT, OnOutputClicked)
END_MESSAGE_MAP()

CExportToolWindow::CExportToolWindow(UINT templateId, CWnd** slot, int modeId)
    : CDialogEx(templateId), m_Slot(slot), m_ModeId(modeId)
{
}

// The slot is cleared only while it still points here, so another window registered in it
// meanwhile is kept.
CExportToolWindow::~CExportToolWindow()
{
    if (*m_Slot == this) *m_Slot = nullptr;
}

void CExportToolWindow::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    // The buttons are attached here, during the base class OnInitDialog, so their icons can be set
    // only after that call.
    DDX_Control(dx, IDC_OUTPUT, m_Output);
    DDX_Control(dx, IDCANCEL, m_Cancel);
}

BOOL CExportToolWindow::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    m_Output.SetIconAndText(IDI_OUTPUT, ICON_UNITS, ICON_UNITS);
    m_Cancel.SetIconAndText(IDI_CANCEL, ICON_UNITS, ICON_UNITS);
    return TRUE;
}

BOOL CExportToolWindow::PreTranslateMessage(MSG* msg)
{
    // Enter acts as Tab unless the output button has the focus. In the SUNMAP window this moves on
    // from an edit, whose kill-focus handler then takes the number, instead of starting the
    // export.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && ::GetFocus() != ::GetDlgItem(m_hWnd, IDC_OUTPUT))
        msg->wParam = VK_TAB;
    return CDialogEx::PreTranslateMessage(msg);
}

// The window is modeless, so it is destroyed rather than ended with EndDialog; PostNcDestroy then
// frees the object.
void CExportToolWindow::OnCancel() { DestroyWindow(); }

void CExportToolWindow::OnRButtonDown(UINT, CPoint) { DestroyWindow(); }

void CExportToolWindow::OnSetFocus(CWnd* old)
{
    CDialogEx::OnSetFocus(old);
    RestartModeOnFocus(m_ModeId, m_Slot);
}

// Last step of every closing path. The slot is emptied first, so nothing run by the mode removal
// or the redraw finds this window through it. The object deletes itself, so it must come from new,
// and no member may be touched after a DestroyWindow call.
void CExportToolWindow::PostNcDestroy()
{
    if (*m_Slot == this) *m_Slot = nullptr;
    HideAlphaMessage();
    if (CEventModeParent* modes = MainModeHolder(); modes && modes->HasMode(m_ModeId)) {
        modes->RemoveMode(m_ModeId);
        RedrawMainView();
    }
    delete this;
}

// Proposes the data file's base name with the new extension: a data file named site1 gives
// "site1.sim", and no data file gives "No_Name.sim". When the dialog is not confirmed, the result
// is false and *path is unchanged.
bool CExportToolWindow::AskPath(const char* ext, UINT filterId, UINT titleId, CString* path)
{
    char fname[_MAX_FNAME];
    _splitpath(g_DataFilePath, nullptr, nullptr, fname, nullptr);
    CString initial;
    initial.Format("%s.%s", fname[0] ? fname : "No_Name", ext);
    const CString filter = LoadStringOrEmpty(filterId);
    // The dialog structure holds only a pointer to this text, so the string must live until
    // DoModal returns. A titleId of 0 keeps the dialog's default title.
    const CString title = titleId ? CString(LoadStringOrEmpty(titleId)) : CString();
    CKEZFileDialog dialog(FALSE, ext, initial, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter, this);
    if (titleId) dialog.m_ofn.lpstrTitle = title;
    dialog.m_ofn.lpstrInitialDir = g_WorkFolder;
    if (dialog.DoModal() != IDOK) return false;
    *path = dialog.GetPathName();
    return true;
}

// ---- SIMA ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSimaOut, CExportToolWindow)
    ON_COMMAND_RANGE(IDC_PARCELS, IDC_TRIANGLE_LIST, OnFormat)
END_MESSAGE_MAP()

CSimaOut::CSimaOut() : CExportToolWindow(IDD, &g_SimaOutDlg, MODE_SIMA_OUT)
{
    // Set before Create, because Create already runs OnInitDialog and sends messages to the
    // window.
    g_SimaOutDlg = this;
    if (!Create(IDD, AfxGetMainWnd()) && g_SimaOutDlg == this) g_SimaOutDlg = nullptr;
}

BOOL CSimaOut::OnInitDialog()
{
    CExportToolWindow::OnInitDialog();
    SetWindowText(SIMA_WINDOW_TEXT);
    CheckDlgButton(IDC_CONTOURS, g_ContourValid ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_TIN, g_TriValid ? BST_CHECKED : BST_UNCHECKED);
    m_TinAsParcels = 1;
    CheckRadioButton(IDC_PARCELS, IDC_TRIANGLE_LIST, IDC_PARCELS);
    ShowWindow(SW_SHOW);
    return TRUE;
}

void CSimaOut::OnFormat(UINT id) { m_TinAsParcels = id == IDC_PARCELS ? 1 : 0; }

void CSimaOut::OnOutput()
{
    // The choices are read again at output time. The document can change while this modeless
    // window is open, so a box still checked counts only if its contours or TIN are valid now.
    m_TinAsParcels = IsDlgButtonChecked(IDC_PARCELS) == BST_CHECKED ? 1 : 0;
    m_ContoursOn = IsDlgButtonChecked(IDC_CONTOURS) == BST_CHECKED && g_ContourValid ? 1 : 0;
    m_TinOn = IsDlgButtonChecked(IDC_TIN) == BST_CHECKED && g_TriValid ? 1 : 0;
    if (!m_ContoursOn && !m_TinOn) {
        ShowNothingToWrite(m_hWnd);
        return;
    }
    CString path;
    if (!AskPath("sim", IDS_SIMA_FILTER, 0, &path)) return;
    bool leftOut = false;
    int result;
    {
        // The inner block closes the progress window before any message box appears.
        CProgressWindow progress(PROGRESS_KIND_SIMA, LoadStringOrEmpty(IDS_SIMA_PROGRESS), m_hWnd);
        result = WriteSimaFile(path, m_ContoursOn, m_TinOn, m_TinAsParcels, &leftOut);
    }
    // Both messages can appear: with contours alone and an unreadable work file, the writer fails
    // and also sets leftOut. With the TIN chosen too, the file can be written and only the second
    // message shows.
    if (result != SIMA_WRITTEN) ShowFileNotCreated(m_hWnd);
    if (leftOut) ::MessageBox(m_hWnd, CONTOURS_LEFT_OUT, "", MB_OK | MB_ICONWARNING);
    DestroyWindow();
}

// ---- SUNMAP --------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSunmapOut, CExportToolWindow)
    ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_INDEX_LINE, IDC_MAIN_LAYER, OnEditKillFocus)
END_MESSAGE_MAP()

CSunmapOut::CSunmapOut() : CExportToolWindow(IDD, &g_SunmapOutDlg, MODE_SUNMAP_OUT)
{
    if (!Create(IDD, AfxGetMainWnd()) && g_SunmapOutDlg == this) g_SunmapOutDlg = nullptr;
}

BOOL CSunmapOut::OnInitDialog()
{
    // Registered here rather than in the constructor body; Create runs this before it returns.
    g_SunmapOutDlg = this;
    CExportToolWindow::OnInitDialog();
    for (UINT id : SUNMAP_EDITS) ShowNumber(id);
    ShowWindow(SW_SHOW);
    return TRUE;
}

// Null for an unknown id matters to OnEditKillFocus, whose id range is wider than the five edits.
// ShowNumber does not test for it and must get one of the five.
int32_t* CSunmapOut::Member(UINT id)
{
    switch (id) {
    case IDC_SCALE: return &m_Scale;
    case IDC_MAIN_LINE: return &m_MainLine;
    case IDC_INDEX_LINE: return &m_IndexLine;
    case IDC_MAIN_LAYER: return &m_MainLayer;
    case IDC_INDEX_LAYER: return &m_IndexLayer;
    default: return nullptr;
    }
}

void CSunmapOut::ShowNumber(UINT id)
{
    char text[32];
    // Padded to five columns, so 500 shows with two leading spaces.
    std::snprintf(text, sizeof text, "%5d", *Member(id));
    SetDlgItemText(id, text);
}

// An edit left with text takes its number; the scale only when it is above 0.
// The edit then shows the number in force.
void CSunmapOut::OnEditKillFocus(UINT id)
{
    int32_t* member = Member(id);
    if (!member) return;
    CString text;
    GetDlgItemText(id, text);
    // An emptied edit keeps its previous number, which ShowNumber puts back.
    if (!text.IsEmpty()) {
        // Column limits are not checked here: a layer of 10000 is accepted and refused only when
        // the file is written.
        const long value = id == IDC_SCALE ? TypedScale(text) : TypedInteger(text);
        if (id != IDC_SCALE || value > 0) *member = static_cast<int32_t>(value);
    }
    ShowNumber(id);
}

void CSunmapOut::OnOutput()
{
    // Unlike the SIMA window, this one closes when there is nothing to write, as contours are its
    // only content.
    if (!g_ContourValid) {
        ShowNothingToWrite(m_hWnd);
        DestroyWindow();
        return;
    }
    CString path;
    if (!AskPath("dat", IDS_SUNMAP_FILTER, IDS_SUNMAP_TITLE, &path)) return;
    int result;
    double wide = 0;
    {
        CProgressWindow progress(PROGRESS_KIND_SUNMAP, LoadStringOrEmpty(IDS_SUNMAP_PROGRESS), m_hWnd);
        result = WriteSunmapFile(path, m_Scale, m_MainLine, m_IndexLine, m_MainLayer, m_IndexLayer, &wide);
    }
    // The window stays open only for this failure, since other codes may cure it. A main layer of
    // 10000, for example, exceeds 9999 and comes back in wide; any other result closes the window
    // below.
    if (result == SUNMAP_TOO_WIDE) {
        // The codes and values stay as typed, for a new try.
        CString text;
        text.Format(SUNMAP_TOO_WIDE_TEXT, path.GetString(), wide);
        ::MessageBox(m_hWnd, text, "", MB_OK | MB_ICONERROR);
        return;
    }
    if (result != SIMA_WRITTEN) ShowFileNotCreated(m_hWnd);
    DestroyWindow();
}
