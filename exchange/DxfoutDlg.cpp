// The 3D DXF export dialog and its settings file.

#include "exchange/DxfoutDlg.h"

#include "app/DataStore.h"
#include "app/DocFileFormats.h"
#include "app/DocumentFiles.h"
#include "app/FileHelpers.h"
#include "app/StartValues.h"
#include "contour/ContourState.h"
#include "exchange/DxfExports.h"
#include "exchange/ExportFile.h"
#include "exchange/TextExports.h"
#include "platform/fs/FileStream.h"
#include "platform/fs/Path.h"
#include "ui/DlgNumbers.h"
#include "ui/FileDialogs.h"
#include "ui/Progress.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Stays 0 until the dialog first opens. OnInitDialog then sets it whether or not a file was found,
// so later openings show the values held in memory instead of reading the file again.
int32_t g_DxfSettingsLoaded = 0;
// Nonzero (-1) while WriteTinContourDxf runs; OnOutput tests it together with g_ProgressHwnd to
// refuse a second export.
int32_t g_DxfExportBusy = 0;
HWND g_DxfoutWnd = nullptr;

namespace {

constexpr char SETTINGS_FILE[] = "TERRAVA.DXP";
constexpr size_t SETTINGS_LINE_MAX = 511;   // the longest line the settings file has ever been read with
// The message map repeats several of these numbers as bare ranges, and EnableLevelControls uses
// two edit numbers directly, so a changed ID must be changed there too.
constexpr UINT IDC_CONTOURS = 1249, IDC_TIN = 1944, IDC_OUTLINE = 1606;
constexpr UINT IDC_CONTOUR_LINE = 1539, IDC_CONTOUR_POLYLINE = 1630, IDC_CONTOUR_LWPOLYLINE = 1554;
constexpr UINT IDC_TIN_LINE = 1542, IDC_TIN_FACE = 1455;
constexpr UINT IDC_PUBLIC = 1524, IDC_DRAWING = 1979;
constexpr UINT IDC_3D = 1009, IDC_2D = 1008;
constexpr UINT IDC_LAYER_PER_LEVEL = 1121, IDC_LEVEL_M = 1670, IDC_LEVEL_MM = 1671;
constexpr UINT IDC_OUTPUT = 2136;
constexpr UINT IDI_OUTPUT = 182, IDI_CANCEL = 373;
constexpr int ICON_UNITS = 16;
constexpr UINT IDS_FILTER = 5232;            // "DXFファイル (*.DXF)|*.DXF| すべてのファイル|*.*|"
constexpr UINT IDS_PROGRESS_TITLE = 5235;    // "DXFファイル出力中"
constexpr UINT IDS_SAVE_TITLE = 5236;        // "DXFファイル名設定"
constexpr UINT IDS_NOTHING = 5614;           // "出力するデータがありません。"
constexpr char CONTOURS_LEFT_OUT[] = "等高線の作業ファイルが読めないため、等高線は出力していません。";
constexpr int PROGRESS_WINDOW = 114;
constexpr int32_t PROGRESS_KIND_DXF = 3;

constexpr char COLOUR_TOO_WIDE[] = "色 %d はDXFの色番号の範囲（-32768～32767）の外にあります。";

// The sixteen edits in the order of the settings file: layer and colour by turns.
constexpr UINT NUMBER_EDITS[DXF_SETTINGS_STORED] = {1915, 1914, 1514, 1513, 1951, 1945, 1952, 1946,
                                                     1953, 1947, 1954, 1948, 1955, 1949, 1608, 1607};

// Element 0 of the list is taken as the count; a null list counts as no outlines.
int OutlineCount() { return g_BndList ? g_BndList[0] : 0; }

// Pads to five places, so 12 appears as three spaces and "12". A longer number is shown whole, and
// 32 bytes hold any int32_t with its sign.
void ShowNumber(CWnd* dialog, UINT id, int32_t value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%5d", value);
    dialog->SetDlgItemText(id, text);
}

} // namespace

// ---- Settings file ---------------------------------------------------------------

std::string DxfSettingsPath()
{
    // An empty result means that no user data folder was found; ReadDxfExportSettings treats that
    // like a file that is not there.
    char folder[MAX_PATH];
    if (GetUserDataFolder(folder) == 0) return {};
    return std::string(folder) + (PathEndsWithSeparator(folder) ? "" : "/") + SETTINGS_FILE;
}

// Returns 1 once the file could be opened, even if some of its lines were rejected, and 0 with all
// settings untouched when it could not.
int ReadDxfExportSettings()
{
    const std::string path = DxfSettingsPath();
    FILE* fp = path.empty() ? nullptr : kfopen(path.c_str(), "rt");
    if (!fp) return 0;
    // One whole integer a line, each in its place; a line that holds none (or
    // is missing, or too long for the file) keeps its setting. A file saved by
    // an editor may carry the UTF-8 mark before its first number.
    CLineReader lines(fp, SETTINGS_LINE_MAX);
    const char* line = nullptr;
    size_t length = 0;
    // A rejected line still uses up its k, so the following lines stay aligned: if the third line
    // is "abc", setting 2 is kept and the fourth line still goes to setting 3. Lines past the
    // stored count are not read.
    for (int k = 0; k < DXF_SETTINGS_STORED && lines.Next(&line, &length); ++k) {
        SkipUtf8Mark(lines.LineNumber(), &line, &length);
        int32_t v = 0;
        if (ReadIntegerField(line, line + length, INT32_MIN, INT32_MAX, &v) == NUMBER_OK)
            *DxfStoredSetting(g_DxfExportSettings, k) = v;
    }
    std::fclose(fp);
    return 1;
}

// Writes one number a line by the same index that ReadDxfExportSettings uses, so changing the
// order of DxfStoredSetting would make existing files load into the wrong settings.
int WriteDxfExportSettings()
{
    // The settings held are replaced only by a file written whole.
    CExportFile out;
    if (!out.Open(DxfSettingsPath().c_str(), "wt")) return 0;
    bool ok = true;
    for (int k = 0; k < DXF_SETTINGS_STORED; ++k)
        ok = std::fprintf(out.Stream(), "%d\n", *DxfStoredSetting(g_DxfExportSettings, k)) > 0 && ok;
    // Close stands before ok so that it runs even after a failed print; the result is 1 only when
    // both succeeded.
    return out.Close() && ok ? 1 : 0;
}

// ---- Dialog ------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDxfout, CDialogEx)
    ON_WM_PAINT()
    ON_WM_RBUTTONDOWN()
    ON_WM_DESTROY()
    ON_BN_CLICKED(IDC_OUTPUT, OnOutput)
    ON_BN_CLICKED(IDC_LAYER_PER_LEVEL, OnLayerPerLevel)
    ON_COMMAND_RANGE(1008, 1009, OnRadio)
    ON_COMMAND_RANGE(1455, 1455, OnRadio)
    ON_COMMAND_RANGE(1524, 1524, OnRadio)
    ON_COMMAND_RANGE(1539, 1542, OnRadio)
    ON_COMMAND_RANGE(1554, 1554, OnRadio)
    ON_COMMAND_RANGE(1630, 1630, OnRadio)
    ON_COMMAND_RANGE(1670, 1671, OnRadio)
    ON_COMMAND_RANGE(1979, 1979, OnRadio)
    ON_CONTROL_RANGE(EN_KILLFOCUS, 1513, 1955, OnEditKillFocus)
END_MESSAGE_MAP()

CDxfout::CDxfout(CWnd* parent) : CDialogEx(IDD, parent) {}

void CDxfout::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_OUTPUT, m_Output);
    DDX_Control(dx, IDCANCEL, m_Cancel);
}

BOOL CDxfout::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches m_Output and m_Cancel to their windows;
    // the button calls further down depend on that.
    CDialogEx::OnInitDialog();
    g_DxfoutWnd = m_hWnd;
    stDxfExportSettings& s = g_DxfExportSettings;
    // Contours or a TIN without valid data start unticked, whatever the previous opening left.
    // OnOutput tests the same conditions again.
    if (!g_ContourValid) s.contoursOn = 0;
    if (!g_TriValid) s.tinOn = 0;
    if (!g_DxfSettingsLoaded) {
        ReadDxfExportSettings();
        g_DxfSettingsLoaded = 1;
    }
    CheckDlgButton(IDC_CONTOURS, s.contoursOn == 1 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_TIN, s.tinOn == 1 ? BST_CHECKED : BST_UNCHECKED);
    // The position in this array is compared with g_DxfContourEntity, so the order must follow the
    // values of the constants that OnRadio stores.
    const UINT contourRadios[] = {IDC_CONTOUR_LINE, IDC_CONTOUR_POLYLINE, IDC_CONTOUR_LWPOLYLINE};
    for (int k = 0; k < 3; ++k) CheckDlgButton(contourRadios[k], g_DxfContourEntity == k ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_TIN_LINE, s.tinAsFace == 0 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_TIN_FACE, s.tinAsFace == 1 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_PUBLIC, g_DxfDrawingCoords == 0 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_DRAWING, g_DxfDrawingCoords == 1 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_3D, g_Dxf2D == 0 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_2D, g_Dxf2D != 0 ? BST_CHECKED : BST_UNCHECKED);
    if (OutlineCount() < 1) s.outlineOn = 0;
    CheckDlgButton(IDC_OUTLINE, s.outlineOn == 1 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_LAYER_PER_LEVEL, g_DxfLayerPerLevel == 1 ? BST_CHECKED : BST_UNCHECKED);
    EnableLevelControls();
    CheckDlgButton(IDC_LEVEL_M, g_DxfLevelInMm == 0 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_LEVEL_MM, g_DxfLevelInMm == 1 ? BST_CHECKED : BST_UNCHECKED);
    m_Output.SetIconAndText(IDI_OUTPUT, ICON_UNITS, ICON_UNITS);
    m_Cancel.SetIconAndText(IDI_CANCEL, ICON_UNITS, ICON_UNITS);
    m_Output.EnableWindow(TRUE);
    ShowNumbers();
    return TRUE;
}

// Enter moves on like Tab, except on the output button.
BOOL CDxfout::PreTranslateMessage(MSG* msg)
{
    // The message is altered before the base class handles dialog keys; otherwise Enter in an edit
    // would act as the default button instead of moving the focus.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && ::GetFocus() != ::GetDlgItem(m_hWnd, IDC_OUTPUT))
        msg->wParam = VK_TAB;
    return CDialogEx::PreTranslateMessage(msg);
}

void CDxfout::ShowNumbers()
{
    for (int k = 0; k < DXF_SETTINGS_STORED; ++k)
        ShowNumber(this, NUMBER_EDITS[k], *DxfStoredSetting(g_DxfExportSettings, k));
}

// With a layer per level the metre and millimetre choices are open and two of the layer edits,
// entries 0 and 2 of NUMBER_EDITS, are locked; without it, the reverse.
void CDxfout::EnableLevelControls()
{
    const BOOL perLevel = g_DxfLayerPerLevel == 1;
    for (UINT id : {IDC_LEVEL_M, IDC_LEVEL_MM})
        if (CWnd* w = GetDlgItem(id)) w->EnableWindow(perLevel);
    for (UINT id : {1915u, 1514u})
        if (CWnd* w = GetDlgItem(id)) w->EnableWindow(!perLevel);
}

// Choices go straight into the shared settings, so cancelling the dialog does not undo them. The
// mapped ranges also take in IDs that are no radio here, such as 1540, and these fall to the
// default.
void CDxfout::OnRadio(UINT id)
{
    switch (id) {
    case IDC_CONTOUR_LINE: g_DxfContourEntity = DXF_CONTOUR_LINE; break;
    case IDC_CONTOUR_POLYLINE: g_DxfContourEntity = DXF_CONTOUR_POLYLINE; break;
    case IDC_CONTOUR_LWPOLYLINE: g_DxfContourEntity = DXF_CONTOUR_LWPOLYLINE; break;
    case IDC_TIN_LINE: g_DxfExportSettings.tinAsFace = 0; break;
    case IDC_TIN_FACE: g_DxfExportSettings.tinAsFace = 1; break;
    case IDC_PUBLIC: g_DxfDrawingCoords = 0; break;
    case IDC_DRAWING: g_DxfDrawingCoords = 1; break;
    case IDC_3D: g_Dxf2D = 0; break;
    case IDC_2D: g_Dxf2D = 1; break;
    case IDC_LEVEL_M: g_DxfLevelInMm = 0; break;
    case IDC_LEVEL_MM: g_DxfLevelInMm = 1; break;
    default: break;
    }
}

void CDxfout::OnLayerPerLevel()
{
    // Flips the stored value instead of reading the box; the two agree because OnInitDialog sets
    // the box from this value. Anything other than 1 counts as off and becomes 1.
    g_DxfLayerPerLevel = g_DxfLayerPerLevel == 1 ? 0 : 1;
    EnableLevelControls();
}

// Stores a number when the focus leaves its edit, so clicking the output button saves the last
// entry before OnOutput checks it. The mapped range is wider than the table, and IDs not in
// NUMBER_EDITS are ignored.
void CDxfout::OnEditKillFocus(UINT id)
{
    for (int k = 0; k < DXF_SETTINGS_STORED; ++k) {
        if (NUMBER_EDITS[k] != id) continue;
        CString text;
        GetDlgItemText(id, text);
        int32_t* value = DxfStoredSetting(g_DxfExportSettings, k);
        *value = static_cast<int32_t>(TypedInteger(text));
        ShowNumber(this, id, *value);
    }
}

void CDxfout::OnPaint()
{
    CDialogEx::OnPaint();
    // Refills the edits from the settings at every repaint, so text that OnEditKillFocus has not
    // yet stored gives way to the stored number.
    ShowNumbers();
}

// A right click closes the dialog as a cancel. EndDialog does not pass through OnCancel, so the
// window handle is cleared here as well.
void CDxfout::OnRButtonDown(UINT, CPoint)
{
    g_DxfoutWnd = nullptr;
    EndDialog(IDCANCEL);
}

void CDxfout::OnCancel()
{
    g_DxfoutWnd = nullptr;
    CDialogEx::OnCancel();
}

void CDxfout::OnDestroy()
{
    // Catches any other way of closing; the comparison keeps a handle that belongs to a different
    // window.
    if (g_DxfoutWnd == m_hWnd) g_DxfoutWnd = nullptr;
    CDialogEx::OnDestroy();
}

void CDxfout::OnOutput()
{
    // Group 62 holds a 16-bit integer: a colour beyond it is no colour a reader takes.
    for (int k = 1; k < DXF_SETTINGS_STORED; k += 2) {
        // Colours sit at the odd indices, hence the start at 1 and the step of 2. A colour of
        // 40000 stops the export before a file name is asked for and puts the focus on its edit;
        // layers are not checked.
        const int32_t colour = *DxfStoredSetting(g_DxfExportSettings, k);
        if (colour < INT16_MIN || colour > INT16_MAX) {
            CString text;
            text.Format(COLOUR_TOO_WIDE, static_cast<int>(colour));
            ::MessageBox(m_hWnd, text, "", MB_OK | MB_ICONERROR);
            GotoDlgCtrl(GetDlgItem(NUMBER_EDITS[k]));
            return;
        }
    }
    char fname[_MAX_FNAME];
    _splitpath(g_DataFilePath, nullptr, nullptr, fname, nullptr);
    CString initial;
    // A data file named Site1 with any extension proposes "Site1.dxf"; with no data file name the
    // proposal is "No_Name.dxf".
    initial.Format("%s.dxf", fname[0] ? fname : "No_Name");
    const CString filter = LoadStringOrEmpty(IDS_FILTER);
    // Kept in a named variable because lpstrTitle holds only a pointer, which must stay valid
    // until DoModal returns.
    const CString title = LoadStringOrEmpty(IDS_SAVE_TITLE);
    CKEZFileDialog dialog(FALSE, "dxf", initial, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter, this);
    dialog.m_ofn.lpstrTitle = title;
    dialog.m_ofn.lpstrInitialDir = g_WorkFolder;
    if (dialog.DoModal() != IDOK) return;
    std::snprintf(g_DxfOutPath, sizeof g_DxfOutPath, "%s", dialog.GetPathName().GetString());
    if (g_DxfExportBusy || g_ProgressHwnd) return;

    stDxfExportSettings& s = g_DxfExportSettings;
    // The three data boxes have no click handler; their state is read only here, when the output
    // starts.
    auto ticked = [&](UINT id) { return IsDlgButtonChecked(id) == BST_CHECKED; };
    s.contoursOn = g_ContourValid && ticked(IDC_CONTOURS) ? 1 : 0;
    s.tinOn = g_TriValid && ticked(IDC_TIN) ? 1 : 0;
    // A tick alone is not enough: with fewer than two in the list the outline is left out.
    s.outlineOn = OutlineCount() >= 2 && ticked(IDC_OUTLINE) ? 1 : 0;
    if (!s.contoursOn && !s.tinOn && !s.outlineOn) {
        ::MessageBox(m_hWnd, LoadStringOrEmpty(IDS_NOTHING), "", MB_OK | MB_ICONINFORMATION);
        return;
    }

    // Set before the window is created, so that it is already in place while ProgressDlgProc
    // handles the creation messages. If creation fails, the export goes on without a progress
    // window.
    g_ProgressKind = PROGRESS_KIND_DXF;
    g_ProgressHwnd = CreateDialogParam(nullptr, MAKEINTRESOURCE(PROGRESS_WINDOW), m_hWnd, ProgressDlgProc, 0);
    if (g_ProgressHwnd) {
        ::SetWindowText(g_ProgressHwnd, LoadStringOrEmpty(IDS_PROGRESS_TITLE));
        ::ShowWindow(g_ProgressHwnd, SW_SHOW);
    }
    g_DxfExportBusy = -1;
    bool leftOut = false;
    const int result = WriteTinContourDxf(&leftOut);
    // ShowDxfRefusal is asked only after a failure, and the general message appears only when it
    // returns false.
    if (result != DXF_EXPORT_WRITTEN && !ShowDxfRefusal(g_DxfOutPath))
        ShowFileNotCreated(m_hWnd);
    else if (leftOut)
        ::MessageBox(m_hWnd, CONTOURS_LEFT_OUT, "", MB_OK | MB_ICONWARNING);
    g_DxfExportBusy = 0;
    // The numbers are saved even when the export failed; cancelling the dialog does not save them.
    WriteDxfExportSettings();
    if (g_ProgressHwnd && ::IsWindow(g_ProgressHwnd)) ::DestroyWindow(g_ProgressHwnd);
    // Must be cleared, since a handle left here would make the next OnOutput return at its busy
    // test.
    g_ProgressHwnd = nullptr;
    g_DxfoutWnd = nullptr;
    EndDialog(IDOK);
}
