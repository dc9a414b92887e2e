// The GPS log converter window.

#include "exchange/NmeaDlg.h"

#include "app/DataSetGuard.h"
#include "app/DocFileShared.h"
#include "app/Geodesy.h"
#include "app/UnsavedParts.h"
#include "exchange/TextLineSource.h"
#include "platform/fs/FileStream.h"
#include "platform/fs/Path.h"
#include "platform/res/Resources.h"
#include "ui/FileDialogs.h"
#include "ui/Progress.h"
#include "ui/ProgressPacer.h"
#include "ui/Set19.h"
#include "ui/TypedText.h"
#include "xml/MapStore.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Turns a GPS log into up to three output files from one modeless window. The constructor creates
// the window, and OnInitDialog then restores the last choices, fills the preview and takes a zone
// from the log. The handlers only adjust those choices; OnOK does the work by reading the log
// again in the chosen zone, thinning the fixes if asked, and passing the same list to one writer
// after another. The choices live in the globals here, so a window opened later starts with them,
// while the zone and the fixes belong to the window.
int32_t g_NmeaWriteRoute = 0;
int32_t g_NmeaWriteRandom = 0;
int32_t g_NmeaWriteAlignment = 0;
int32_t g_NmeaSkip = 0;
int32_t g_NmeaInterval = 10;
CWnd* g_NmeaDlg = nullptr;

namespace {

constexpr UINT IDC_PATH = 1320, IDC_PREVIEW = 1314, IDC_ROUTE = 1085, IDC_RANDOM = 1086, IDC_ALIGNMENT = 1087,
               IDC_OUTPUT = 1321, IDC_BROWSE = 1048, IDC_ZONE = 2477, IDC_SKIP = 1076, IDC_INTERVAL = 1322,
               IDC_STATUS = 2467;
constexpr UINT IDI_BROWSE = 180, IDI_CONVERT = 387, IDI_CLOSE = 373;
constexpr int ICON_UNITS = 16;
constexpr int PREVIEW_LINES = 100;
constexpr size_t PREVIEW_LINE_BYTES = 1024;   // bytes of a line shown before it is cut
constexpr size_t LOG_PATH_MAX = 519;
// A COLORREF is laid out as 0x00BBGGRR, so this is red 255, green 48, blue 48: a bright red, not a
// blue.
constexpr COLORREF NO_ZONE_FACE = 0x3030FF;
constexpr char TITLE[] = "NMEAファイルをルートファイルに変換";
constexpr char CANNOT_OPEN[] = "ファイルを開けませんでした。";
constexpr char NO_KIND[] = "出力タイプが指定されていません。";
constexpr char NO_PATH[] = "出力ファイルが指定されていません。";
constexpr char NO_ZONE[] = "測地系が未指定です。";
constexpr char NO_FIX[] = "有効な値が見つかりませんでした。";
constexpr char NOT_READ[] = "ログに数値でない値があるため変換しませんでした。";
constexpr char WRITTEN[] = "出力されました。";
constexpr char NOT_WRITTEN[] = " が作成できませんでした。";
constexpr int BAR_PERCENT = 40;
constexpr char OUTPUT_FILTER[] = "ルート, ランダム点, 路線 (*.RUT,*.RND,*.ALG)|*.RUT;*.RND;*.ALG|";

// Strips blanks at both ends only: "  a b " has its first other character at 2 and its last at 4,
// so 3 characters, "a b", are kept. Text of nothing but blanks gives an empty string, which OnOK
// treats as no path.
std::string Trimmed(const CString& text)
{
    std::string s = text.GetString();
    const size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

} // namespace

// The range entry sends the three output ticks to one handler, so the ids from IDC_ROUTE to
// IDC_ALIGNMENT (1085 to 1087) must stay consecutive.
BEGIN_MESSAGE_MAP(CNmeaDialog, CDialogEx)
    ON_WM_CTLCOLOR()
    ON_BN_CLICKED(IDC_BROWSE, OnChooseOutput)
    ON_BN_CLICKED(IDC_SKIP, OnSkip)
    ON_BN_CLICKED(IDC_ZONE, OnZone)
    ON_COMMAND_RANGE(IDC_ROUTE, IDC_ALIGNMENT, OnOutputKind)
END_MESSAGE_MAP()

CNmeaDialog::CNmeaDialog(const char* logPath, CWnd* parent) : CDialogEx(IDD, parent)
{
    m_LogPath = std::string(logPath ? logPath : "").substr(0, LOG_PATH_MAX);
    g_NmeaDlg = this;
    // Create runs OnInitDialog before it returns, which is why the path and g_NmeaDlg are set
    // first.
    if (!Create(IDD, parent) && g_NmeaDlg == this) g_NmeaDlg = nullptr;
}

CNmeaDialog::~CNmeaDialog()
{
    // The comparison matters when a second window has taken over the pointer: closing the older
    // one must not clear it.
    if (g_NmeaDlg == this) g_NmeaDlg = nullptr;
}

void CNmeaDialog::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_INTERVAL, m_Interval);
    DDX_Control(dx, IDC_ZONE, m_ZoneButton);
    DDX_Control(dx, IDC_BROWSE, m_Browse);
    DDX_Control(dx, IDOK, m_Convert);
    DDX_Control(dx, IDCANCEL, m_Close);
}

BOOL CNmeaDialog::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches the control members; they have no window
    // to act on before it.
    CDialogEx::OnInitDialog();
    SetWindowText(TITLE);
    m_WhiteBrush.CreateSolidBrush(RGB(255, 255, 255));
    m_Interval.m_dMin = 1;
    m_Interval.m_dMax = 10000;
    m_Interval.m_dStep = 1;
    m_Interval.m_nDigits = 0;
    m_Interval.SetValue(g_NmeaInterval);
    m_Browse.SetIconAndText(IDI_BROWSE, ICON_UNITS, ICON_UNITS);
    m_Convert.SetIconAndText(IDI_CONVERT, ICON_UNITS, ICON_UNITS);
    m_Close.SetIconAndText(IDI_CLOSE, ICON_UNITS, ICON_UNITS);
    // Sets m_Zone, so it has to come before ShowZone below.
    LoadPreview();
    CheckDlgButton(IDC_SKIP, g_NmeaSkip ? BST_CHECKED : BST_UNCHECKED);
    m_Interval.EnableWindow(g_NmeaSkip ? TRUE : FALSE);
    CheckDlgButton(IDC_ROUTE, g_NmeaWriteRoute ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_RANDOM, g_NmeaWriteRandom ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_ALIGNMENT, g_NmeaWriteAlignment ? BST_CHECKED : BST_UNCHECKED);
    ShowZone();
    ShowWindow(SW_SHOW);
    return TRUE;
}

// The first lines numbered, the line count beside the path; the zone guessed
// from the first usable fix (none without one).
void CNmeaDialog::LoadPreview()
{
    SetDlgItemText(IDC_PATH, "");
    std::string preview;
    int64_t count = 0;
    if (!NumberedLinesPreview(m_LogPath.c_str(), PREVIEW_LINES, PREVIEW_LINE_BYTES, &preview, &count)) {
        ::MessageBox(m_hWnd, CANNOT_OPEN, "", MB_OK | MB_ICONERROR);
        return;
    }
    SetDlgItemText(IDC_PREVIEW, preview.c_str());
    CString head;
    head.Format("%s ( %lld lines )", m_LogPath.c_str(), static_cast<long long>(count));
    SetDlgItemText(IDC_PATH, head);
    m_Zone = 0;
    double latitude, longitude;
    // The position is filled only on success, hence the guess inside the condition; a log without
    // a usable fix leaves the zone at 0.
    if (FirstNmeaPosition(m_LogPath.c_str(), &latitude, &longitude)) GuessPlaneZone(latitude, longitude, &m_Zone);
}

void CNmeaDialog::ShowZone()
{
    CString text;
    if (ZoneSet())
        text.Format("測地系 %d 系", m_Zone);
    else
        text = "測地系 -- 系";
    m_ZoneButton.SetWindowText(text);
    m_ZoneButton.m_TextColor = ZoneSet() ? RGB(0, 0, 0) : RGB(255, 255, 255);
    m_ZoneButton.m_FaceColor = ZoneSet() ? ::GetSysColor(COLOR_BTNFACE) : NO_ZONE_FACE;
    m_ZoneButton.Invalidate();
}

void CNmeaDialog::SetStatus(const char* text) { SetDlgItemText(IDC_STATUS, text); }

HBRUSH CNmeaDialog::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor)
{
    // Both steps are needed: the background colour is painted behind the letters, the returned
    // brush fills the rest of the control. The brush is a member because it must outlive this
    // call.
    if (wnd && wnd->GetDlgCtrlID() == static_cast<int>(IDC_PREVIEW) && m_WhiteBrush.m_hObject) {
        dc->SetBkColor(RGB(255, 255, 255));
        return static_cast<HBRUSH>(m_WhiteBrush.m_hObject);
    }
    return CDialogEx::OnCtlColor(dc, wnd, ctlColor);
}

// Stores the tick at once, so it is remembered even when the window is closed without converting.
// The skip tick and the interval are stored only by OnOK.
void CNmeaDialog::OnOutputKind(UINT id)
{
    const int32_t ticked = IsDlgButtonChecked(id) == BST_CHECKED ? 1 : 0;
    if (id == IDC_ROUTE) g_NmeaWriteRoute = ticked;
    if (id == IDC_RANDOM) g_NmeaWriteRandom = ticked;
    if (id == IDC_ALIGNMENT) g_NmeaWriteAlignment = ticked;
}

void CNmeaDialog::OnSkip() { m_Interval.EnableWindow(IsDlgButtonChecked(IDC_SKIP) == BST_CHECKED); }

void CNmeaDialog::OnZone()
{
    CSet_19 dialog(this);
    dialog.m_Zone = m_Zone;
    dialog.m_SourceDatum = 1;
    if (dialog.DoModal() == IDOK) m_Zone = dialog.m_Zone;
    ShowZone();
}

void CNmeaDialog::OnChooseOutput()
{
    // The first ticked kind in the order route, random, alignment gives the default extension;
    // with none ticked it is RUT.
    const char* ext = "RUT";
    if (IsDlgButtonChecked(IDC_ROUTE) != BST_CHECKED) {
        if (IsDlgButtonChecked(IDC_RANDOM) == BST_CHECKED)
            ext = "RND";
        else if (IsDlgButtonChecked(IDC_ALIGNMENT) == BST_CHECKED)
            ext = "ALG";
    }
    const size_t at = PathNameOffset(m_LogPath.c_str());
    // Drops the separator too: for "C:\gps\day.log" the name starts at 7, so the folder is the
    // first 6 characters, "C:\gps". An offset of 0 means there is no folder, and at - 1 would wrap
    // around.
    const std::string folder = at == 0 ? std::string() : m_LogPath.substr(0, at - 1);
    const std::string name = m_LogPath.substr(at);
    CKEZFileDialog dialog(FALSE, ext, name.c_str(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, OUTPUT_FILTER, this);
    // Only the pointer is stored, so folder must live until DoModal returns.
    dialog.m_ofn.lpstrInitialDir = folder.c_str();
    if (dialog.DoModal() == IDOK) SetDlgItemText(IDC_OUTPUT, dialog.GetPathName());
}

// 変 換: reads the fixes anew, thins them, writes each file ticked. A file
// that cannot be written is named in the status; the others are still written.
void CNmeaDialog::OnOK()
{
    const bool route = IsDlgButtonChecked(IDC_ROUTE) == BST_CHECKED;
    const bool random = IsDlgButtonChecked(IDC_RANDOM) == BST_CHECKED;
    const bool alignment = IsDlgButtonChecked(IDC_ALIGNMENT) == BST_CHECKED;
    if (!route && !random && !alignment) {
        ::MessageBox(m_hWnd, NO_KIND, "", MB_OK | MB_ICONWARNING);
        return;
    }
    // A path with characters the program's text lacks names no file the user gave.
    if (RefuseTextNotHeld(GetDlgItem(IDC_OUTPUT)->m_hWnd, "出力ファイル")) return;
    CString typed;
    GetDlgItemText(IDC_OUTPUT, typed);
    const std::string output = Trimmed(typed);
    if (output.empty()) {
        ::MessageBox(m_hWnd, NO_PATH, "", MB_OK | MB_ICONWARNING);
        return;
    }
    SetCursor(LoadCursor(nullptr, IDC_WAIT));
    // No return follows from here on, so the button and the cursor are restored at the end
    // whatever the outcome.
    m_Convert.EnableWindow(FALSE);
    m_Interval.ApplyLimits();
    g_NmeaInterval = static_cast<int32_t>(m_Interval.GetValue());
    g_NmeaSkip = IsDlgButtonChecked(IDC_SKIP) == BST_CHECKED ? 1 : 0;
    g_NmeaWriteRoute = route ? 1 : 0;
    g_NmeaWriteRandom = random ? 1 : 0;
    g_NmeaWriteAlignment = alignment ? 1 : 0;
    // Done before the zone test, so that a conversion that stops early does not leave the previous
    // one's fixes in Fixes().
    m_Fixes.clear();
    stFileCheck damage;
    // Comes before the read, so the zone is handed over even when the log then gives no fixes.
    if (ZoneSet()) SetPointsZone(m_Zone);
    if (!ZoneSet()) {
        SetStatus(NO_ZONE);
    } else if (!ReadNmeaFixes(m_LogPath.c_str(), m_Zone, &m_Fixes, &damage)) {
        // The read fails for two reasons: with damage still sound the log could not be opened,
        // otherwise a sentence held a bad number and the details are shown as well.
        SetStatus(damage.Sound() ? CANNOT_OPEN : NOT_READ);
        if (!damage.Sound()) ShowFileRefused(m_LogPath.c_str(), damage);
    } else if (m_Fixes.empty()) {
        SetStatus(NO_FIX);
    } else {
        // Thinning changes marks and removes nothing: with interval 10, 25 fixes stay 25 in the
        // list and those at 0, 10 and 20 are written. The progress bar therefore counts the whole
        // list.
        if (g_NmeaSkip) ThinNmeaFixes(&m_Fixes, g_NmeaInterval);
        struct {
            bool on;
            const char* ext;
            const char* barText;
            bool (*write)(const char*, const std::vector<stNmeaFix>&, ProgressFeedback*, std::string*);
        } const files[] = {{route, ".RUT", "ルートファイル 保存中 ", WriteNmeaRoute},
                           {random, ".RND", "ランダム点 保存中 ", WriteNmeaRandom},
                           {alignment, ".ALG", "路線ファイル 保存中 ", WriteNmeaAlignment}};
        std::string failed;
        for (const auto& f : files) {
            if (!f.on) continue;
            // One typed path serves all three kinds: "day.txt" becomes "day.RUT", "day.RND" and
            // "day.ALG".
            const std::string path = NmeaOutputPath(output, f.ext);
            CProgressBar bar(f.barText, BAR_PERCENT, m_Fixes.size());
            // The pacer holds the address of the bar, so it is declared after it and destroyed
            // first.
            CProgressPacer pace(&bar);
            // One written over a data set opened read-only or held elsewhere is refused (said) or asked about.
            std::string refusal;
            bool written = false;
            if (MayWriteOverDataSet(path.c_str())) {
                written = f.write(path.c_str(), m_Fixes, &pace, &refusal);
                // Reports the outcome of a failed write too, but is reached only when the write
                // was allowed. A file that was not allowed keeps written false and joins the
                // failed list.
                EndDataSetWrite(path.c_str(), written);
            }
            if (!written) failed += (failed.empty() ? "" : ", ") + path;
            // A fix whose numbers do not fit the file's columns is named.
            if (!refusal.empty()) ::MessageBox(m_hWnd, refusal.c_str(), "", MB_OK | MB_ICONERROR);
        }
        // The joined text is a temporary that lasts until the end of this statement, long enough
        // for SetStatus but not to be kept.
        SetStatus(failed.empty() ? WRITTEN : (failed + NOT_WRITTEN).c_str());
    }
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    m_Convert.EnableWindow(TRUE);
}

// The base version would call EndDialog, which only hides a modeless window. DestroyWindow leads
// on to PostNcDestroy, where the object is freed.
void CNmeaDialog::OnCancel() { DestroyWindow(); }

void CNmeaDialog::PostNcDestroy()
{
    if (g_NmeaDlg == this) g_NmeaDlg = nullptr;
    // The window object must therefore be created with new, and no member may be touched after
    // this line.
    delete this;
}
