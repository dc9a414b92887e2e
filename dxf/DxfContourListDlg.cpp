// The height list of the background-drawing panel.

#include "dxf/DxfContourListDlg.h"

#include "dxf/DxfInfoDlg.h"
#include "dxf/DxfPicks.h"
#include "dxf/DxfPointGen.h"
#include "dxf/DxfStore.h"
#include "modes/ModeHolder.h"
#include "app/TextHelpers.h"
#include "app/ViewRequests.h"
#include "ui/DlgNumbers.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstdlib>

// Runs a modeless window that edits the elevations in g_DxfEditList. Refill turns the entries into
// rows and records in m_RowOf which row each entry went to; the tick callback and ReadBack use
// that map to get from rows back to entries. A tick reaches its entry at once, while a height
// stays text in the list until ReadBack parses it. Fill works on the row texts alone, spreading
// the selected row's height over the other ticked rows. The list colour swatch edits
// g_DxfPick.multiSelColor, which the main view shares.
CWnd* g_DxfContourListDlg = nullptr;

namespace {

constexpr UINT IDC_INTERVAL = 1314, IDC_SWATCH = 2433, IDC_UP = 1048, IDC_DOWN = 1052, IDC_LIST = 1545;
constexpr UINT IDI_UP = 393, IDI_DOWN = 394;
constexpr int HEIGHT_COLUMN = 1;
constexpr char NO_BASE_ROW[] = "基準となる行を選択してください。";
constexpr char SWATCH_TIP[] = "選択線の色を変更します";
constexpr char CAPTION[] = "標高設定";

// A height as the list shows and keeps it: three decimals, a zero without its sign.
CString Height(double z) { return StringPrintf("%.3f", NoNegativeZero(z, 3)).c_str(); }

} // namespace

BEGIN_MESSAGE_MAP(CDxfContourList, CDialogEx)
    ON_WM_PAINT()
    ON_WM_SETFOCUS()
    ON_WM_SIZE()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEWHEEL()
    ON_NOTIFY(TTN_NEEDTEXTA, 0, OnToolTipText)
    ON_EN_KILLFOCUS(IDC_INTERVAL, OnIntervalLeft)
    ON_BN_CLICKED(IDC_UP, OnAscending)
    ON_BN_CLICKED(IDC_DOWN, OnDescending)
END_MESSAGE_MAP()

CDxfContourList::CDxfContourList(double interval) : CDialogEx(IDD), m_Interval(interval) {}

CDxfContourList::~CDxfContourList()
{
    // Cleared only when it still points here, so destroying one list does not drop the pointer to
    // another.
    if (g_DxfContourListDlg == this) g_DxfContourListDlg = nullptr;
}

BOOL CDxfContourList::Make(CWnd* owner) { return Create(IDD, owner); }

void CDxfContourList::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_LIST, m_List);
    DDX_Control(dx, IDC_INTERVAL, m_IntervalEdit);
    DDX_Control(dx, IDC_UP, m_Up);
    DDX_Control(dx, IDC_DOWN, m_Down);
}

BOOL CDxfContourList::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    g_DxfContourListDlg = this;
    m_Up.SetIconAndText(IDI_UP, 16, 16);
    m_Down.SetIconAndText(IDI_DOWN, 16, 16);
    m_IntervalEdit.m_nDigits = 3;
    m_IntervalEdit.m_nTrimZeros = 0;
    m_IntervalEdit.m_dMin = 0.001;
    m_IntervalEdit.m_dMax = DBL_MAX / 2;
    m_IntervalEdit.m_dStep = 1.0;
    m_IntervalEdit.SetValue(m_Interval);
    m_List.SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    const struct { const char* title; int width; bool readOnly, left; } columns[] = {
        {"No", 60, true, true}, {"標高値", 80, false, false}};
    for (int c = 0; c < 2; ++c) {
        m_List.InsertReadOnlyFlag(c);
        m_List.InsertAlignFlag(c);
        m_List.InsertColumn(c, columns[c].title, columns[c].left ? LVCFMT_LEFT : LVCFMT_RIGHT, columns[c].width);
        m_List.m_ReadOnly[static_cast<size_t>(c)] = columns[c].readOnly;
        m_List.m_LeftAlign[static_cast<size_t>(c)] = columns[c].left;
    }
    // Typed text is parsed and written back in the list's own format, so 12.5 becomes 12.500.
    m_List.m_OnEditCommit = [](int, int, CString& text) { text = Height(TypedNumber(text)); };
    // m_RowOf runs from entry to row, so the clicked row is found by searching it; entries that
    // share a row all take its tick. Both sizes bound the loop because g_DxfEditList can change
    // length after the last Refill.
    m_List.m_OnCheckChanged = [this](int row) {
        // Refill ticks rows while m_RowOf still holds the previous fill's positions; a change
        // taken then would reach the wrong entries.
        if (m_Filling) return;
        for (size_t k = 0; k < g_DxfEditList.size() && k < m_RowOf.size(); ++k)
            if (m_RowOf[k] == row) g_DxfEditList[k].checked = m_List.GetCheck(row) ? 1 : 0;
        RedrawMainViewFull();
    };
    m_Swatch.Take(this, {static_cast<int>(IDC_SWATCH)});
    if (CWnd* swatch = GetDlgItem(IDC_SWATCH); swatch && m_Tips.Create(this)) m_Tips.AddWindowTool(this, swatch);
    Refill();
    m_LaidOut = true;
    Layout();
    SetWindowText(CAPTION);
    return TRUE;
}

void CDxfContourList::OnSize(UINT type, int cx, int cy)
{
    CDialogEx::OnSize(type, cx, cy);
    if (m_LaidOut) Layout();
}

// The list fills the window below the buttons; the two columns share its width.
void CDxfContourList::Layout()
{
    constexpr int GAP = 10, SIDE = 3;
    CRect client, down;
    GetClientRect(&client);
    m_Down.GetWindowRect(&down);
    ScreenToClient(&down);
    const int top = down.bottom + GAP;
    // Width and height stop at 0 when the window is smaller than the margins and the buttons.
    m_List.MoveWindow(SIDE, top, std::max(client.Width() - 2 * SIDE, 0), std::max(client.bottom - GAP - top, 0));
    CRect list;
    m_List.GetWindowRect(&list);
    // Room for two scroll bars is left free: a list 194 wide with 17-wide bars gives columns of
    // (194 - 34) / 2 = 80.
    const int column = std::max((list.Width() - 2 * GetSystemMetrics(SM_CXVSCROLL)) / 2, 0);
    for (int c = 0; c < 2; ++c) m_List.SetColumnWidth(c, column);
    Invalidate();
}

void CDxfContourList::Refill()
{
    m_Filling = true;
    m_List.DeleteAllItems();
    const int n = static_cast<int>(g_DxfEditList.size());
    for (int i = 0; i < n; ++i) {
        char number[16];
        std::snprintf(number, sizeof number, "  %d", i + 1);
        m_List.InsertItem(i, number);
        m_List.SetItemText(i, HEIGHT_COLUMN, "");
        // Each row starts ticked; the entry's own checked value is not read here.
        m_List.SetCheck(i, TRUE);
    }
    m_RowOf.assign(static_cast<size_t>(n), 0);
    for (int k = 0; k < n; ++k) {
        const stDxfEditEntry& e = g_DxfEditList[static_cast<size_t>(k)];
        // A row outside the list falls back to the entry's own position: with 3 entries, entry 1
        // asking for row 5 goes to row 1. If two entries end on one row, the later one's height is
        // shown.
        const int row = e.row >= 0 && e.row < n ? e.row : k;
        m_List.SetItemText(row, HEIGHT_COLUMN, Height(e.z));
        m_RowOf[static_cast<size_t>(k)] = row;
    }
    m_Filling = false;
}

void CDxfContourList::ReadBack()
{
    // Without a list window there is nothing to read, and the entries keep their values.
    if (!::IsWindow(m_List.m_hWnd)) return;
    const int rows = m_List.GetItemCount();
    for (size_t k = 0; k < g_DxfEditList.size() && k < m_RowOf.size(); ++k) {
        const int row = m_RowOf[k];
        if (row >= rows) continue;
        g_DxfEditList[k].z = TypedNumber(m_List.GetItemText(row, HEIGHT_COLUMN));
        g_DxfEditList[k].checked = m_List.GetCheck(row) ? 1 : 0;
    }
}

void CDxfContourList::PostNcDestroy()
{
    ReadBack();
    if (g_DxfContourListDlg == this) g_DxfContourListDlg = nullptr;
    // The object frees itself with its window, so it must be made with new, and no member may be
    // used after this.
    delete this;
}

BOOL CDxfContourList::PreTranslateMessage(MSG* msg)
{
    // Enter moves on like Tab: the list does not confirm by keyboard.
    if (m_Tips.m_hWnd) m_Tips.RelayEvent(msg);
    // The key is changed before the base call, because that is where dialog navigation handles
    // Tab.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) msg->wParam = VK_TAB;
    return CDialogEx::PreTranslateMessage(msg);
}

void CDxfContourList::OnToolTipText(NMHDR* nm, LRESULT* result)
{
    *result = 0;
    auto* info = reinterpret_cast<NMTTDISPINFO*>(nm);
    const CWnd* swatch = GetDlgItem(IDC_SWATCH);
    // With TTF_IDISHWND set, idFrom holds the tool's window handle instead of a control number,
    // hence the comparison with the swatch's handle. Other tips leave the result 0.
    if (!(info->uFlags & TTF_IDISHWND) || !swatch || reinterpret_cast<HWND>(nm->idFrom) != swatch->m_hWnd) return;
    std::snprintf(info->szText, sizeof(info->szText), "%s", SWATCH_TIP);
    *result = 1;
}

// The interval edit steps itself under the wheel; the list takes the new value
// at once instead of when the edit loses the focus.
BOOL CDxfContourList::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    const HWND focus = ::GetFocus();
    if (focus && focus == m_IntervalEdit.m_hWnd) OnIntervalLeft();
    return CDialogEx::OnMouseWheel(flags, delta, point);
}

void CDxfContourList::OnPaint()
{
    CPaintScope paint(this);
    if (paint.Dc()) m_Swatch.Fill(paint.Dc(), 0, static_cast<COLORREF>(g_DxfPick.multiSelColor));
}

void CDxfContourList::OnLButtonUp(UINT flags, CPoint point)
{
    // The dialog works on a copy, so the shared colour changes only when ChooseSwatchColor returns
    // true.
    COLORREF colour = static_cast<COLORREF>(g_DxfPick.multiSelColor);
    if (m_Swatch.HitTest(point) == 0 && ChooseSwatchColor(this, &colour)) {
        g_DxfPick.multiSelColor = static_cast<int32_t>(colour);
        RedrawMainViewFull();
        Invalidate();
    }
    CDialogEx::OnLButtonUp(flags, point);
}

void CDxfContourList::OnSetFocus(CWnd* old)
{
    CDialogEx::OnSetFocus(old);
    if (g_DxfInfoDlg) RestartModeOnFocus(MODE_DXF_INFO_ID, nullptr);
}

void CDxfContourList::OnIntervalLeft()
{
    // Limits are applied before the value is read, so m_Interval takes the limited number.
    m_IntervalEdit.ApplyLimits();
    m_Interval = m_IntervalEdit.GetValue();
}

void CDxfContourList::OnAscending() { Fill(true); }
void CDxfContourList::OnDescending() { Fill(false); }

void CDxfContourList::Fill(bool ascending)
{
    char typed[64] = {};
    // The text is read directly, so the raw typed value is seen before any limit; at most 63
    // characters are taken.
    m_IntervalEdit.GetWindowText(typed, sizeof typed);
    // A negative interval shows as 0 and is used as the least one.
    const double value = TypedNumber(typed);
    m_IntervalEdit.SetWindowText(Height(value < 0 ? 0.0 : value));
    // The base is the first selected row, whether ticked or not. Without one, the edit has already
    // been reformatted, but m_Interval and the rows stay as they are.
    const int base = m_List.GetNextItem(-1, LVNI_SELECTED);
    if (base < 0) {
        AfxMessageBox(NO_BASE_ROW, MB_OK);
        return;
    }
    m_Interval = ClampDxfContourInterval(value);
    const int rows = m_List.GetItemCount();
    std::vector<double> heights(static_cast<size_t>(rows));
    std::vector<uint8_t> ticked(static_cast<size_t>(rows));
    // Both arrays are indexed by row, not by entry, so the fill follows the order on screen.
    for (int r = 0; r < rows; ++r) {
        heights[static_cast<size_t>(r)] = TypedNumber(m_List.GetItemText(r, HEIGHT_COLUMN));
        ticked[static_cast<size_t>(r)] = m_List.GetCheck(r) ? 1 : 0;
    }
    FillDxfContourHeights(heights, ticked, base, m_Interval, ascending);
    // The base row and unticked rows keep their text. The entries in g_DxfEditList do not change
    // here; ReadBack carries the new heights over.
    for (int r = 0; r < rows; ++r)
        if (r != base && ticked[static_cast<size_t>(r)]) m_List.SetItemText(r, HEIGHT_COLUMN, Height(heights[static_cast<size_t>(r)]));
}
