// The LAS export dialog and its output run.

#include "exchange/LasOutDlg.h"
#include "app/ViewRequests.h"

#include "app/BusyWindows.h"
#include "app/DataStore.h"
#include "app/DocumentFiles.h"
#include "app/PointHeight.h"
#include "app/StartValues.h"
#include "app/WindowHelpers.h"
#include "exchange/Cloudlink.h"
#include "exchange/SurfaceExport.h"
#include "frame/MainFrm.h"
#include "platform/fs/Path.h"
#include "ui/FileDialogs.h"
#include "ui/Progress.h"
#include "ui/ProgressPacer.h"

namespace {

// Lets the user choose the export settings and runs the export. The handlers write each choice
// straight into the g_LasOut globals, which the filter in LasExport.cpp reads, so a choice
// outlives the dialog even when it is cancelled. OnOutput takes the header first, asks for a file
// name only if some point passes, then writes with that same header. The main frame is locked for
// the whole run, and this window is disabled during the two passes.
constexpr UINT IDC_VERSION = 2585, IDC_SKIP_UNCOLOURED = 1636, IDC_FILL_UNCOLOURED = 1633, IDC_SWATCH = 2482,
               IDC_VALID_ONLY = 1085;
constexpr UINT IDI_OUTPUT = 182, IDI_CANCEL = 373;
constexpr int ICON_UNITS = 16;
constexpr char TITLE[] = "  LAS(LAZ)出力設定";
constexpr char NO_WRITE_LIBRARY[] = "LAS(LAZ)ファイルを書き込むためのDLLが見つかりませんでした";
constexpr char NO_POINTS[] = "対象点がありません。";
constexpr char EXTENTS_TEXT[] = "点群の最大最小値取得中... ";
constexpr char SAVING_TEXT[] = "ファイル保存中... ";
constexpr char FILTER[] = "LAS 形式 (*.las,*.laz)|*.las;*.laz||";
constexpr char SAVE_TITLE[] = "LAS(LAZ)形式 ファイル保存";
constexpr char OPEN_FAILED[] = "ファイル '%s' を書き込み用に開けませんでした。";
constexpr char SAVED[] = " に保存されました。";
constexpr char NOT_SAVED[] = "ファイル '%s' を書き終えられなかったため、削除しました。";
// The position in this list is the value of g_LasOutVersionIndex, and LasOutHeader makes the minor
// version from it as index + 1, so the order must stay: "1.4" at 3 gives minor 4.
constexpr char VERSIONS[][4] = {"1.1", "1.2", "1.3", "1.4"};

} // namespace

// Each way out of OnOutput after the frame is locked has to come through here, with the frame
// state read before the lock.
void RestoreUiAfterLasExport(bool frameWasEnabled)
{
    ShowWaitCursor(false);
    // Behind this modal window the frame was disabled: it stays so.
    if (frameWasEnabled) LockMainFrame(false);
    ShowStatusText("");
}

BEGIN_MESSAGE_MAP(CLasOutDlg, CDialogEx)
    ON_WM_PAINT()
    ON_WM_LBUTTONUP()
    ON_BN_CLICKED(IDOK, OnOutput)
    ON_CBN_SELCHANGE(IDC_VERSION, OnVersionChange)
    ON_BN_CLICKED(IDC_VALID_ONLY, OnValidOnly)
    ON_BN_CLICKED(IDC_SKIP_UNCOLOURED, OnNoColourChoice)
    ON_BN_CLICKED(IDC_FILL_UNCOLOURED, OnNoColourChoice)
END_MESSAGE_MAP()

CLasOutDlg::CLasOutDlg(CWnd* parent) : CDialogEx(IDD, parent) {}

// Only ties the controls to their members. The settings do not travel through here, so UpdateData
// neither loads nor stores them.
void CLasOutDlg::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_VERSION, m_Version);
    DDX_Control(dx, IDOK, m_Output);
    DDX_Control(dx, IDCANCEL, m_Cancel);
}

BOOL CLasOutDlg::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches the combo box and the buttons; they can't
    // be used before it.
    CDialogEx::OnInitDialog();
    // WriteLasPoints relies on the library being loaded already, so the dialog does not open
    // without it.
    if (!LoadCloudlink()) {
        AfxMessageBox(NO_WRITE_LIBRARY, MB_OK);
        EndDialog(IDCANCEL);
        return TRUE;
    }
    CheckDlgButton(IDC_FILL_UNCOLOURED, g_LasOutUseFillColour == 1 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_SKIP_UNCOLOURED, g_LasOutUseFillColour == 1 ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(IDC_VALID_ONLY, g_LasOutValidOnly ? BST_CHECKED : BST_UNCHECKED);
    m_Output.SetIconAndText(IDI_OUTPUT, ICON_UNITS, ICON_UNITS);
    m_Cancel.SetIconAndText(IDI_CANCEL, ICON_UNITS, ICON_UNITS);
    for (const char* v : VERSIONS) m_Version.AddString(v);
    m_Version.SetCurSel(g_LasOutVersionIndex);
    // The one swatch of the set, hence the index 0 in OnPaint and OnLButtonUp.
    m_Swatch.Take(this, {static_cast<int>(IDC_SWATCH)});
    if (CWnd* swatch = GetDlgItem(IDC_SWATCH)) swatch->EnableWindow(g_LasOutUseFillColour == 1);
    SetWindowText(TITLE);
    return TRUE;
}

void CLasOutDlg::OnVersionChange() { g_LasOutVersionIndex = m_Version.GetCurSel(); }

void CLasOutDlg::OnValidOnly() { g_LasOutValidOnly = IsDlgButtonChecked(IDC_VALID_ONLY) == BST_CHECKED ? 1 : 0; }

// Serves both buttons of the pair. Only the fill button is read, as the other stands for its
// opposite.
void CLasOutDlg::OnNoColourChoice()
{
    g_LasOutUseFillColour = IsDlgButtonChecked(IDC_FILL_UNCOLOURED) == BST_CHECKED ? 1 : 0;
    if (CWnd* swatch = GetDlgItem(IDC_SWATCH)) swatch->EnableWindow(g_LasOutUseFillColour == 1);
}

void CLasOutDlg::OnPaint()
{
    CPaintScope paint(this);
    if (paint.Dc()) m_Swatch.Fill(paint.Dc(), 0, g_LasOutFillColour);
}

void CLasOutDlg::OnLButtonUp(UINT, CPoint point)
{
    // The click is found by its position in this window, so the setting is tested here as well as
    // shown by the disabled swatch.
    if (m_Swatch.HitTest(point) == 0 && g_LasOutUseFillColour == 1) OnPickFillColour();
}

void CLasOutDlg::OnPickFillColour()
{
    COLORREF chosen = g_LasOutFillColour;
    if (!ChooseSwatchColor(this, &chosen)) return;
    g_LasOutFillColour = chosen;
    // The new colour shows only once OnPaint fills the swatch again.
    Invalidate(FALSE);
}

void CLasOutDlg::OnOutput()
{
    if (g_RndCount < 1) {
        AfxMessageBox(NO_POINTS, MB_OK);
        return;
    }
    // Asked before the first pass, so that a missing entry point is reported without reading
    // through all the points first.
    if (!CloudlinkWriteCalls().ok) {
        AfxMessageBox(CLOUDLINK_ENTRY_MISSING, MB_OK);
        return;
    }
    SetCursor(LoadCursor(nullptr, IDC_WAIT));
    // Read before the lock, since afterwards the frame would look disabled in any case and would
    // never be released.
    const bool frameWasEnabled = g_MainFrame && g_MainFrame->IsWindowEnabled();
    LockMainFrame(true);
    // This window takes no input while the points are read and written: both
    // let the screen run, and Output pressed again would start a second output
    // inside this one, a close or a changed setting would end or change it
    // under the write.
    EnableWindow(FALSE);
    stLasHeaderInfo header;
    int32_t withoutHeight = 0;
    {
        CProgressBar bar(EXTENTS_TEXT, 40, static_cast<uint64_t>(g_RndCount));
        CProgressPacer pace(&bar);
        header = LasOutHeader(&pace, &withoutHeight);
        bar.SetPos(static_cast<uint64_t>(g_RndCount));
        // Runs while this window is still disabled, so that waiting input does not reach its
        // buttons.
        PumpPendingMessages();
    }
    EnableWindow(TRUE);
    // With no point the extents are still reversed and there is nothing to write. The note tells
    // the user how many points were left out only for lack of a height.
    if (header.count == 0) {
        ShowStatusText("");
        AfxMessageBox((NO_POINTS + PointsWithoutHeightLeftOutNote(withoutHeight)).c_str(), MB_OK);
        RestoreUiAfterLasExport(frameWasEnabled);
        return;
    }
    char fname[_MAX_FNAME];
    _splitpath(g_DataFilePath, nullptr, nullptr, fname, nullptr);
    CString initial;
    // The data file's name without folder and extension is proposed: "C:\work\site.abc" gives
    // "site.las".
    initial.Format("%s.las", fname);
    // Both forms share one filter entry, so the extension of the chosen name alone decides on
    // compression: WriteLasPoints looks for ".laz" in either case.
    CKEZFileDialog dialog(FALSE, "las", initial, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, FILTER, this);
    dialog.m_ofn.lpstrTitle = SAVE_TITLE;
    // The frame stays locked while the file is being chosen, which keeps the header true to the
    // points. Cancelling ends the run but leaves this dialog open.
    if (dialog.DoModal() != IDOK) {
        RestoreUiAfterLasExport(frameWasEnabled);
        return;
    }
    const CString path = dialog.GetPathName();
    UpdateData(TRUE);
    eLasOutResult result;
    EnableWindow(FALSE);
    {
        CProgressBar bar(SAVING_TEXT, 40, static_cast<uint64_t>(g_RndCount));
        CProgressPacer pace(&bar);
        result = WriteLasPoints(path, header, &pace);
    }
    EnableWindow(TRUE);
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    CString text;
    // Only a finished file closes the dialog. After a failure it stays open, so the user can try
    // another name or other settings.
    switch (result) {
    case LAS_OUT_DONE:
        AfxMessageBox(path + SAVED + PointsWithoutHeightLeftOutNote(withoutHeight).c_str(), MB_OK | MB_ICONINFORMATION);
        // EndDialog only marks the dialog as ended; the function runs on, and the frame is still
        // released below.
        EndDialog(IDOK);
        break;
    case LAS_OUT_NO_ENTRY: AfxMessageBox(CLOUDLINK_ENTRY_MISSING, MB_OK); break;
    case LAS_OUT_OPEN_FAILED:
        text.Format(OPEN_FAILED, path.GetString());
        AfxMessageBox(text, MB_OK | MB_ICONERROR);
        break;
    case LAS_OUT_WRITE_FAILED:
        text.Format(NOT_SAVED, path.GetString());
        AfxMessageBox(text, MB_OK | MB_ICONERROR);
        break;
    }
    RestoreUiAfterLasExport(frameWasEnabled);
}
