// The plotter drawing dialog: its fields, and the output through the progress
// window and the writer.

#include "exchange/TraseMDlg.h"

#include "app/DataStore.h"
#include "app/DocFileShared.h"
#include "app/DocumentFiles.h"
#include "exchange/TraceMaster.h"
#include "exchange/TextExports.h"
#include "app/EditPoint.h"
#include "contour/ContourState.h"
#include "platform/fs/Path.h"
#include "ui/DlgNumbers.h"
#include "ui/FileDialogs.h"
#include "ui/Progress.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Lets the user set paper, scale and tolerance for the contour drawing and writes it to a chosen
// file. The fields change the g_Trace globals directly, so scale and tolerance outlive the dialog,
// while OnInitDialog sets paper and path anew. OnOutput asks for the file, gets the origin, shows
// the progress window, runs the writer, reports the result and closes the dialog.
CTraseM* g_TraseMDlg = nullptr;

namespace {

constexpr UINT IDC_SCALE = 1751;
constexpr UINT IDC_TOLERANCE = 1468;
constexpr UINT IDC_OUTPUT = 2126;
// In the order of the paper numbers, not of the ids: B4 is 1030 and AK 1019. The place in the
// table gives the paper.
constexpr UINT PAPER_RADIOS[TRACE_PAPERS] = {1013, 1014, 1015, 1016, 1017, 1030, 1019};
constexpr UINT IDI_OUTPUT = 182, IDI_CANCEL = 373;
constexpr int ICON_UNITS = 16;
constexpr UINT IDS_TEXT_FILTER = 5314;       // "テキストファイル (*.TXT)|*.TXT| すべてのファイル|*.*|"
constexpr UINT IDS_PROGRESS_TITLE = 5324;    // "トレースマスター出力"
constexpr int PROGRESS_WINDOW = 114;
constexpr int32_t PROGRESS_KIND_TRACE = 9;
// The drawing writes a mark's name between double quotes, which it cannot escape.
constexpr char NAME_QUOTED_TEXT[] = "基準点の名前に「\"」があるため出力できません。名前を変えてから出力してください。";

// The integer flag must match the format, since a variadic call does not turn a double into the
// int that %d reads.
void ShowValue(CWnd* dialog, UINT id, const char* format, double value, bool integer)
{
    char text[64];
    if (integer)
        std::snprintf(text, sizeof(text), format, static_cast<int>(value));
    else
        std::snprintf(text, sizeof(text), format, value);
    dialog->SetDlgItemText(id, text);
}

CString FieldText(CWnd* dialog, UINT id)
{
    CString text;
    dialog->GetDlgItemText(id, text);
    return text;
}

void ShowOffPaper(const stTraceBounds& drawn)
{
    double width, height;
    TracePaperSize(g_TracePaper, &width, &height);
    // Paper units are 0.1 mm.
    CString text;
    // Dividing by 10 gives millimetres: an A3 sheet of 2970 by 4200 units shows as 297 × 420 mm.
    text.Format("縮尺 1/%d の図面は x %.1f ～ %.1f mm、y %.1f ～ %.1f mm にあり、\n"
                "用紙 %s（%.0f × %.0f mm）に収まりません。\n%s",
                g_TraceScale, drawn.minX / 10.0, drawn.maxX / 10.0, drawn.minY / 10.0, drawn.maxY / 10.0,
                TracePaperName(g_TracePaper), width / 10.0, height / 10.0, g_TraceOutputPath);
    AfxMessageBox(text, MB_ICONWARNING);
}

} // namespace

// Scale and tolerance are taken when their field loses the focus. A click on the output button
// moves the focus first, so a value just typed is in force when OnOutput runs.
BEGIN_MESSAGE_MAP(CTraseM, CDialogEx)
    ON_COMMAND_RANGE(1013, 1030, OnPaper)
    ON_EN_KILLFOCUS(IDC_SCALE, OnScaleKillFocus)
    ON_EN_KILLFOCUS(IDC_TOLERANCE, OnToleranceKillFocus)
    ON_BN_CLICKED(IDC_OUTPUT, OnOutput)
END_MESSAGE_MAP()

CTraseM::CTraseM(CWnd* parent) : CDialogEx(IDD, parent) {}

CTraseM::~CTraseM()
{
    // The pointer is cleared only if it still names this dialog, so another one set there is kept.
    if (g_TraseMDlg == this) g_TraseMDlg = nullptr;
}

void CTraseM::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_OUTPUT, m_Output);
    DDX_Control(dx, IDCANCEL, m_Cancel);
}

BOOL CTraseM::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    char drive[_MAX_DRIVE], dir[_MAX_DIR], fname[_MAX_FNAME];
    // The default output lies beside the data file under its name: C:\work\site.dat gives
    // C:\work\site.txt.
    _splitpath(g_DataFilePath, drive, dir, fname, nullptr);
    std::snprintf(g_TraceOutputPath, sizeof(g_TraceOutputPath), "%s%s%s.txt", drive, dir, fname);
    g_TracePaper = 0;
    for (int k = 0; k < TRACE_PAPERS; ++k) CheckDlgButton(PAPER_RADIOS[k], k == 0 ? BST_CHECKED : BST_UNCHECKED);
    ShowValue(this, IDC_SCALE, " %5d", g_TraceScale, true);
    m_Shown.Show(this, IDC_TOLERANCE, " %8.3f", g_TraceTolerance);
    m_Output.SetIconAndText(IDI_OUTPUT, ICON_UNITS, ICON_UNITS);
    m_Cancel.SetIconAndText(IDI_CANCEL, ICON_UNITS, ICON_UNITS);
    return TRUE;
}

// Enter moves on like Tab, except on the output button.
BOOL CTraseM::PreTranslateMessage(MSG* msg)
{
    // The key is changed before the base class sees it, so its dialog handling moves the focus
    // instead of pressing a default button. Leaving the field then runs its kill-focus handler.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && ::GetFocus() != ::GetDlgItem(m_hWnd, IDC_OUTPUT))
        msg->wParam = VK_TAB;
    return CDialogEx::PreTranslateMessage(msg);
}

// The message map sends ids from 1013 to 1030 here; one that is not in PAPER_RADIOS leaves the
// paper as it is.
void CTraseM::OnPaper(UINT id)
{
    for (int k = 0; k < TRACE_PAPERS; ++k)
        if (PAPER_RADIOS[k] == id) g_TracePaper = k;
}

void CTraseM::OnScaleKillFocus()
{
    const int32_t value = TypedScale(FieldText(this, IDC_SCALE));
    // Text that gives no positive scale keeps the old one. The field is rewritten either way and
    // shows the value in force.
    if (value > 0) g_TraceScale = value;
    ShowValue(this, IDC_SCALE, " %5d", g_TraceScale, true);
}

void CTraseM::OnToleranceKillFocus()
{
    // A tolerance left as shown (three decimals) keeps the value it stands for.
    if (!m_Shown.Changed(this, IDC_TOLERANCE)) return;
    const double value = TypedNumber(FieldText(this, IDC_TOLERANCE));
    if (value > 0.0) g_TraceTolerance = value;
    m_Shown.Show(this, IDC_TOLERANCE, "%8.3f", g_TraceTolerance);
}

void CTraseM::OnOutput()
{
    // The window handle serves as the busy flag: no output starts while a progress window is up.
    if (g_ProgressHwnd) return;
    char fname[_MAX_FNAME];
    _splitpath(g_DataFilePath, nullptr, nullptr, fname, nullptr);
    CString initial;
    initial.Format("%s.txt", fname[0] ? fname : "No_Name");
    CKEZFileDialog dialog(FALSE, "txt", initial, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                          LoadStringOrEmpty(IDS_TEXT_FILTER), this);
    if (dialog.DoModal() != IDOK) return;
    // The writer takes the path from this global, so it must be set before WriteTraceMasterFile
    // runs.
    std::snprintf(g_TraceOutputPath, sizeof(g_TraceOutputPath), "%s", dialog.GetPathName().GetString());
    double X0, Y0;
    TraceMasterOrigin(&X0, &Y0);

    g_ProgressKind = PROGRESS_KIND_TRACE;
    g_ProgressHwnd = CreateDialogParam(nullptr, MAKEINTRESOURCE(PROGRESS_WINDOW), SafeHwnd(AfxGetMainWnd()),
                                       ProgressDlgProc, 0);
    if (g_ProgressHwnd) {
        ::SetWindowText(g_ProgressHwnd, LoadStringOrEmpty(IDS_PROGRESS_TITLE));
        ::ShowWindow(g_ProgressHwnd, SW_SHOW);
    }
    // One byte longer than the record's name and filled with zeros, so a name that uses all
    // RND_NAME_BYTES still ends with a NUL.
    char name1[RND_NAME_BYTES + 1] = {}, name2[RND_NAME_BYTES + 1] = {};
    std::memcpy(name1, g_TraceRefPoint1.name, RND_NAME_BYTES);
    std::memcpy(name2, g_TraceRefPoint2.name, RND_NAME_BYTES);
    stFileCheck damage;
    stTraceBounds drawn;
    const int result = WriteTraceMasterFile(X0, Y0, g_TraceScale, name1, g_TraceRefPoint1.X, g_TraceRefPoint1.Y,
                                            name2, g_TraceRefPoint2.X, g_TraceRefPoint2.Y, &damage, &drawn);
    if (result == TRACE_WORK_DAMAGED)
        ShowFileRefused(g_ContourTempPath1, damage);
    else if (result == TRACE_NAME_QUOTED)
        AfxMessageBox((std::string(std::strchr(name1, '"') ? name1 : name2) + "\n" + NAME_QUOTED_TEXT).c_str(),
                      MB_OK | MB_ICONERROR);
    else if (result != TRACE_WRITTEN)
        ShowFileNotCreated(m_hWnd);
    if (g_ProgressHwnd && ::IsWindow(g_ProgressHwnd)) ::DestroyWindow(g_ProgressHwnd);
    // Must go back to null even if the window is already gone, or the check at the top would
    // refuse the next output.
    g_ProgressHwnd = nullptr;
    // The drawing is written as it is; a plot of the sheet would cut what lies outside it.
    if (result == TRACE_WRITTEN && !drawn.OnPaper(g_TracePaper)) ShowOffPaper(drawn);
    // Closes after a failed output too; a cancelled file dialog returns earlier and leaves this
    // one open.
    EndDialog(IDOK);
}
