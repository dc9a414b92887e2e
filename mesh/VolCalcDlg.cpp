// The volume window against a datum level and its mode.

#include "mesh/VolCalcDlg.h"

#include "app/EditState.h"
#include "app/FileHelpers.h"
#include "app/TerravaView.h"
#include "app/TextHelpers.h"
#include "app/UnsavedParts.h"
#include "contour/ElevColorParams.h"
#include "frame/CommandPatterns.h"
#include "modes/ModeFactory.h"
#include "modes/ModeHolder.h"
#include "modes/ToolWindows.h"
#include "platform/res/Resources.h"
#include "tin/TinReports.h"
#include "ui/AlphaMessage.h"
#include "ui/DlgNumbers.h"
#include "ui/FileDialogs.h"
#include "ui/Progress.h"

#include <cmath>
#include <cstdlib>

namespace {

// Computes the volumes of the TIN above and below a typed level, shows them in a list and copies
// or writes them as text. CVolCalc2 is a modeless window that creates itself in its constructor
// and deletes itself in PostNcDestroy; g_VolCalcDlg points to it in between. OnCalc stores the
// ground's change count with each result, and the mode's overlay drawing compares that count to
// hide a result the ground has outgrown. The level and decimals of the last calculation are kept
// so that a written list matches the one shown.
constexpr UINT IDS_TEXT_FILTER = 5314;      // "テキストファイル (*.TXT)|*.TXT| すべてのファイル|*.*|"
constexpr UINT IDS_VOLUME_TITLE = 5661;     // "体積計算中"
constexpr int32_t PROGRESS_KIND_VOLUME = 5;
constexpr int PROGRESS_WINDOW = 114;
constexpr UINT IDI_COPY = 377;
constexpr int COPY_ICON_UNITS = 24;
constexpr int BUTTON_GAP = 5;               // pixels between the list and the buttons under it
constexpr char COPY_TIP[] = "計算結果をクリップボードにコピー";
constexpr char SURPLUS[] = "残土(+)";
constexpr char SHORTAGE[] = "不足土(-)";
constexpr char EVEN[] = "---";
// The last title stands only until ShowResult puts the surplus, shortage or even mark in its
// place.
constexpr const char* ROW_TITLES[VOL_RESULT_ROWS] = {"DL 標高", "CA 体積", "BA 体積", "合計"};
// The position in this table plus one is the number of decimals. The ids have a gap after 1633, so
// they cannot be turned into decimals by subtraction.
constexpr int DECIMAL_RADIOS[] = {1633, 1636, 1637, 1638, 1639, 1640};

// Text with blanks, tabs and line ends taken from both ends.
CString Trimmed(const CString& text)
{
    CString t = text;
    t.Trim(" \t\r\n");
    return t;
}

// value with decimals and thousands separators.
CString FormatVolume(double value, int32_t decimals)
{
    // The format is built first, then used: 2 decimals give "%.2lf", 1234.5 becomes "1234.50" and
    // then "1,234.50". The separators are inserted in place, so the buffer has to have room for
    // them.
    char format[16], text[THOUSANDS_MAX_BYTES];
    std::snprintf(format, sizeof(format), "%%.%dlf", decimals);
    std::snprintf(text, sizeof(text), format, value);
    InsertThousandsSeparators(text);
    return text;
}

}   // namespace

// ---- Mode 45 ---------------------------------------------------------------------------

CEModeVolCalc::CEModeVolCalc() { ClearEditState(); }

void CEModeVolCalc::DrawOverlay(CDC*)
{
    // Drawing serves as the moment to notice changed ground. The cast gives null when no window is
    // open, and nothing happens then.
    if (auto* window = dynamic_cast<CVolCalc2*>(g_VolCalcDlg)) window->HideResultOfChangedGround();
}

void ToggleVolCalcWindow()
{
    // OnCalc still writes members after its report returns, so its window must not be toggled away
    // while progress is showing.
    if (g_ProgressHwnd) return;
    ToggleViewMode(MODE_VOL_CALC, CVolCalc2::IDD, WindowBinding::Bound);
}

// Points count from 1, and those with either flag set are left out. Without a usable point the
// result is false and low and high keep the caller's values.
bool TinPointZRange(const stRndPoint* points, int32_t count, double* low, double* high)
{
    bool found = false;
    for (int32_t i = 1; i <= count; ++i) {
        const stRndPoint& p = points[i];
        if (p.flag1 != 0 || p.flag2 != 0) continue;
        // The first usable point replaces the presets, which would otherwise take part in the
        // range: presets 0 and 50 with points at 12.3 and 18.9 give 12.3 and 18.9.
        if (!found) *low = *high = p.Z;
        *low = std::min(*low, p.Z);
        *high = std::max(*high, p.Z);
        found = true;
    }
    return found;
}

// ---- The window ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CVolCalc2, CDialogEx)
    ON_BN_CLICKED(IDC_WRITE_LIST, OnWriteList)
    ON_BN_CLICKED(IDC_COPY, OnCopyResult)
    ON_BN_CLICKED(IDC_HOLES_ONLY, OnHolesOnly)
    ON_NOTIFY(TTN_NEEDTEXTA, 0, OnToolTipText)
END_MESSAGE_MAP()

CVolCalc2::CVolCalc2() : CDialogEx(IDD)
{
    g_VolCalcDlg = this;
    m_DL = g_ElevColorParams.DataMinZ;
    // OnInitDialog runs inside this call, so members it relies on must be set before. The object
    // has to come from new, because PostNcDestroy deletes it.
    Create(IDD, nullptr);
}

CVolCalc2::~CVolCalc2()
{
    // The comparison leaves the pointer alone when it already names another window.
    if (g_VolCalcDlg == this) g_VolCalcDlg = nullptr;
    if (g_MainView) HideAlphaMessage();
    if (CEventModeParent* modes = MainModeHolder()) modes->RemoveMode(MODE_VOL_CALC);
}

BOOL CVolCalc2::DestroyWindow()
{
    // Cleared before the window goes, so that a redraw during the teardown no longer finds it.
    if (g_VolCalcDlg == this) g_VolCalcDlg = nullptr;
    return CDialogEx::DestroyWindow();
}

void CVolCalc2::PostNcDestroy()
{
    if (g_VolCalcDlg == this) g_VolCalcDlg = nullptr;
    // Nothing may touch a member after this line.
    delete this;
}

void CVolCalc2::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_COPY, m_CopyButton);
    DDX_Control(dx, IDOK, m_CalcButton);
    DDX_Control(dx, IDCANCEL, m_CancelButton);
    DDX_Control(dx, IDC_WRITE_LIST, m_ListButton);
    DDX_Control(dx, IDC_DL, m_DLEdit);
    DDX_Control(dx, IDC_RESULT, m_ResultList);
}

BOOL CVolCalc2::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    g_VolCalcDlg = this;
    // The range is shown, not stored: the document's own data range stays as the
    // data extents made it.
    double low = g_ElevColorParams.DataMinZ, high = g_ElevColorParams.DataMaxZ;
    // A missing point array counts as 0 points, which leaves the stored data range as the one
    // shown.
    TinPointZRange(g_RndPoints, g_RndPoints ? g_RndCount : 0, &low, &high);
    CString text;
    text.Format("%8.3f", low);
    SetDlgItemText(IDC_DL, text);
    text.Format("%8.3fm", low);
    SetDlgItemText(IDC_LOWEST, text);
    text.Format("%8.3fm", high);
    SetDlgItemText(IDC_HIGHEST, text);
    CheckRadioButton(1633, 1640, 1633);
    m_HolesOnly = 0;
    CheckDlgButton(IDC_HOLES_ONLY, BST_UNCHECKED);
    m_ListButton.EnableWindow(TRUE);
    ArrangeResultList(false);
    m_CopyButton.SetIcon(IDI_COPY, COPY_ICON_UNITS, COPY_ICON_UNITS);
    if (m_Tips.Create(this)) m_Tips.AddWindowTool(this, &m_CopyButton);
    InitResultList();
    return TRUE;
}

void CVolCalc2::InitResultList()
{
    m_ResultList.ResetGrid(VOL_RESULT_ROWS, VOL_RESULT_COLUMNS);
    m_ResultList.SetBkColor(GetSysColor(COLOR_BTNFACE));
    CRect r;
    m_ResultList.GetClientRect(&r);
    const int icon = GetSystemMetrics(SM_CXICON);
    // Two equal columns share what is left after a strip for the third. With 32-pixel icons the
    // strip is 32 * 0.03125 * 19 = 19 pixels, so a 219-pixel list gives 100 each.
    const int width = (r.Width() - static_cast<int>(icon * 0.03125 * 19)) / 2;
    m_ResultList.SetColumnWidth(0, width);
    m_ResultList.SetColumnWidth(1, width);
    m_ResultList.SetColumnWidth(2, LVSCW_AUTOSIZE_USEHEADER);
    m_ResultList.MarkItem(2);
    m_ResultList.UnmarkItem(0);
    m_ResultList.UnmarkItem(1);
    for (int row = 0; row < VOL_RESULT_ROWS; ++row) m_ResultList.SetItemText(row, 0, ROW_TITLES[row]);
    m_ResultList.SetItemText(0, 2, " m");
}

void CVolCalc2::ArrangeResultList(bool show)
{
    m_ResultList.ShowWindow(show ? SW_SHOW : SW_HIDE);
    m_CopyButton.ShowWindow(show ? SW_SHOW : SW_HIDE);
    m_CopyButton.EnableWindow(show);
    CRect list;
    m_ResultList.GetWindowRect(&list);
    ScreenToClient(&list);
    // The list itself never moves, so repeated calls give the same layout. For a list from 40 to
    // 140 the buttons start at 145 when it is shown and at 40 when it is hidden.
    const int top = show ? list.bottom + BUTTON_GAP : list.top;
    int bottom = top;
    for (CButton* b : {&m_CalcButton, &m_CancelButton, &m_ListButton}) {
        CRect r;
        b->GetWindowRect(&r);
        ScreenToClient(&r);
        b->MoveWindow(r.left, top, r.Width(), r.Height());
        bottom = std::max(bottom, top + r.Height());
    }
    CRect window, client;
    GetWindowRect(&window);
    GetClientRect(&client);
    const int frame = window.Height() - client.Height();
    // The window is fitted to the tallest button: its bottom edge, a margin of one scroll bar
    // width, and the height of caption and borders.
    MoveWindow(window.left, window.top, window.Width(), bottom + GetSystemMetrics(SM_CXVSCROLL) + frame);
}

int32_t CVolCalc2::ChosenDecimals() const
{
    // 1637 is at index 2 and so means 3 decimals; 0 is returned when no button is checked.
    for (size_t k = 0; k < std::size(DECIMAL_RADIOS); ++k)
        if (IsDlgButtonChecked(DECIMAL_RADIOS[k]) == BST_CHECKED) return static_cast<int32_t>(k) + 1;
    return 0;
}

bool CVolCalc2::TakeDL(double* DL) { return TakeTypedNumber(this, IDC_DL, DL); }

void CVolCalc2::OnCalc()
{
    // Keeps a second click from starting a run inside a running one.
    if (m_Busy || g_ProgressHwnd) return;
    double DL = 0.0;
    if (!TakeDL(&DL)) return;
    m_Decimals = ChosenDecimals();
    m_DL = DL;
    g_ProgressKind = PROGRESS_KIND_VOLUME;
    m_Busy = -1;
    SetCursor(LoadCursor(nullptr, IDC_WAIT));
    // The run goes on without a progress window if this fails; the uses below test the handle.
    g_ProgressHwnd = CreateDialogParam(nullptr, MAKEINTRESOURCE(PROGRESS_WINDOW), m_hWnd, ProgressDlgProc, 0);
    if (g_ProgressHwnd) {
        ::SetWindowText(g_ProgressHwnd, LoadStringOrEmpty(IDS_VOLUME_TITLE));
        ::ShowWindow(g_ProgressHwnd, SW_SHOW);
    }
    double above = 0.0, below = 0.0;
    // Read before the calculation, so a change of the ground during it makes the result count as
    // outdated.
    const uint64_t ground = PartChangeCount(DATA_PARTS_GROUND);
    const int result = CalcTinVolumeReport(m_HolesOnly, m_Decimals, 0, "", m_DL, &above, &below);
    if (g_ProgressHwnd && ::IsWindow(g_ProgressHwnd)) ::DestroyWindow(g_ProgressHwnd);
    // The handle also blocks OnCalc and ToggleVolCalcWindow, so it must be cleared on the way to
    // every return below.
    g_ProgressHwnd = nullptr;
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    m_Busy = 0;
    // Nothing was computed: the message said so, and the list keeps what it showed.
    if (result == TIN_REPORT_NO_MEMORY) return;
    m_ResultGround = ground;
    ShowResult(m_DL, above, std::fabs(below));
    ArrangeResultList(true);
}

void CVolCalc2::HideResultOfChangedGround()
{
    // Leaves early when the list is already hidden, since this is called on overlay drawing and
    // would otherwise lay the window out each time.
    if (!m_ResultList.IsWindowVisible() || PartChangeCount(DATA_PARTS_GROUND) == m_ResultGround) return;
    ArrangeResultList(false);
}

void CVolCalc2::ShowResult(double DL, double CA, double BA)
{
    CString text;
    text.Format("%.3lf", DL);
    m_ResultList.SetItemText(0, 1, text);
    m_ResultList.SetItemText(1, 1, FormatVolume(CA, m_Decimals));
    m_ResultList.SetItemText(2, 1, FormatVolume(BA, m_Decimals));
    // The difference as shown: CA and BA of a balanced TIN differ by the rounding
    // of their sums alone, which is neither a surplus nor a shortage.
    const double D = NoNegativeZero(CA - BA, m_Decimals);
    // The word carries the sign and the number is shown without it: CA 120 and BA 150 give D =
    // -30, shown as the shortage word and 30.
    m_ResultList.SetItemText(3, 0, D == 0.0 ? EVEN : (D < 0.0 ? SHORTAGE : SURPLUS));
    m_ResultList.SetItemText(3, 1, FormatVolume(std::fabs(D), m_Decimals));
}

void CVolCalc2::OnWriteList()
{
    // Before the first calculation the list takes what the window shows.
    double DL = m_DL;
    // After a calculation its own level is used, even if the field has been edited since.
    if (m_Decimals <= 0 && !TakeDL(&DL)) return;
    CKEZFileDialog save(FALSE, "TXT", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                        LoadStringOrEmpty(IDS_TEXT_FILTER), this);
    save.m_ofn.lpstrInitialDir = g_WorkFolder;
    if (save.DoModal() != IDOK) return;
    if (g_MainView && ::IsWindow(g_MainView->m_hWnd)) {
        // Paints the view now, where the file dialog covered it, before the report keeps the
        // thread busy.
        g_MainView->Invalidate();
        g_MainView->UpdateWindow();
    }
    const int32_t decimals = m_Decimals > 0 ? m_Decimals : ChosenDecimals();
    m_Busy = -1;
    double above = 0.0, below = 0.0;
    // Same calculation as in OnCalc, but with 1 and a path for the text list; the two volumes are
    // not used here and the shown result stays.
    CalcTinVolumeReport(m_HolesOnly, decimals, 1, save.GetPathName(), DL, &above, &below);
    m_Busy = 0;
}

void CVolCalc2::OnCopyResult()
{
    // The ground may have changed without a redraw since, so the check is made again before
    // copying.
    HideResultOfChangedGround();
    if (!m_ResultList.IsWindowVisible()) return;
    CString text = m_ResultList.GetItemText(0, 0);
    // The level row gets its unit joined to the number, as in "12.500m"; the other rows are copied
    // column by column with tabs.
    text += "\t" + Trimmed(m_ResultList.GetItemText(0, 1)) + "m\n";
    for (int row = 1; row < VOL_RESULT_ROWS; ++row) {
        for (int col = 0; col < VOL_RESULT_COLUMNS; ++col) {
            if (col > 0) text += "\t";
            text += Trimmed(m_ResultList.GetItemText(row, col));
        }
        text += "\n";
    }
    CopyTextToClipboard(text);
}

void CVolCalc2::OnToolTipText(NMHDR* nm, LRESULT* result)
{
    *result = 0;
    auto* info = reinterpret_cast<NMTTDISPINFO*>(nm);
    // With TTF_IDISHWND idFrom holds a window handle, not a control id, so the flag is tested
    // before the cast.
    if (!(info->uFlags & TTF_IDISHWND) || ::GetDlgCtrlID(reinterpret_cast<HWND>(nm->idFrom)) != IDC_COPY) return;
    std::snprintf(info->szText, sizeof(info->szText), "%s", COPY_TIP);
    *result = 1;
}
