/*
 * Shows the random points in a table window with a row of edit fields, and lets a click in the
 * main view choose a row. Cell texts are not copied into the window: they are made on request from
 * g_RndPoints, the point number being m_FirstNumber plus the row. m_Number holds the current point
 * number and drives the selected row, the edit fields and the point marked in the view. Enter is
 * handled in two steps: PreTranslateMessage notes it in m_PendingKey and moves the focus, then the
 * kill-focus handler of the control left does the work. OnRegister writes an edited or new point,
 * and the window object deletes itself when its window is destroyed.
 */
#include "points/RndList.h"

#include "app/DataStore.h"
#include "app/PointHeight.h"
#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "app/TextHelpers.h"
#include "app/UnsavedParts.h"
#include "app/WindowHelpers.h"
#include "modes/AppendPoint.h"
#include "app/EditPoint.h"
#include "modes/ModeFactory.h"
#include "modes/ModeHolder.h"
#include "app/PickLists.h"
#include "app/StoreEdits.h"
#include "modes/ToolWindows.h"
#include "points/PointTableClipboard.h"
#include "platform/res/Resources.h"
#include "render/DataExtents.h"
#include "render/Picking.h"
#include "tin/TinMessages.h"
#include "ui/AlphaMessage.h"
#include "ui/DlgNumbers.h"
#include "ui/Progress.h"
#include "ui/TypedText.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr UINT IDD_RND_LIST = 2094;
constexpr UINT IDD_PLTCDIN = 2075;
constexpr int IDC_PLOT_NONE = 1632, IDC_PLOT_NAME = 1633, IDC_PLOT_HEIGHT = 1636, IDC_PLOT_BOTH = 1637;
constexpr int IDC_PLOT_STOP = 1072;

constexpr UINT IDS_COL_NUMBER = 5736;       // "番号"
constexpr UINT IDS_COL_X = 5277;            // "Ｘ"
constexpr UINT IDS_COL_Y = 5279;            // "Ｙ"
constexpr UINT IDS_COL_Z = 5741;            // "標高"
constexpr UINT IDS_COL_NAME = 5692;         // "点名"
constexpr UINT IDS_COL_USE = 5572;          // "使用"
constexpr UINT IDS_COL_PLOT = 5536;         // "作画"
constexpr UINT IDS_NOT_IN_LIST = 5576;      // "指定された番号は一覧にありません"
constexpr UINT IDS_NUMBER_ERROR = 5737;     // "番号エラー"
constexpr UINT IDS_TIN_GIVEN_UP = 5505;     // "現在の三角網は解除されます"
constexpr UINT IDS_CONFIRM = 5462;          // "確認"
constexpr char TEXT_OUTLINE_GIVEN_UP[] = "現在の外周は解除されます";
constexpr char TEXT_TIN_AND_OUTLINE_GIVEN_UP[] = "現在の三角網と外周は解除されます";
constexpr char TEXT_NO_MEMORY[] = "ランダムデータのメモリ確保に失敗しました。";

// These serve both as insertion positions in OnInitDialog and as the subitem numbers CellText
// receives, so the two have to stay in step.
constexpr int COL_NUMBER = 0, COL_X = 1, COL_Y = 2, COL_Z = 3, COL_NAME = 4, COL_USE = 5, COL_PLOT = 6;
// Sample texts that are only measured, to give the columns their widths.
constexpr char WIDE_NUMBER[] = "000000000.0000";
constexpr char WIDE_NAME[] = "WWWWWWWWWWWW";
constexpr char WIDE_FLAG[] = "0000000";
constexpr int NUMBER_COLUMN_EXTRA = 20, NAME_COLUMN_EXTRA = 10, WINDOW_EXTRA = 110;
constexpr int NUMBER_WIDTH_SAMPLE = 100;    // the number column holds the count + 100
constexpr int EDIT_LIMIT = 64;
constexpr int LIST_CLICK_X = 8;
constexpr int ROW_GAP = 2, EDIT_ROW_GAP = 4;
constexpr int NAME_EDIT_WIDTH_NUM = 80, NAME_EDIT_WIDTH_DEN = 32;
constexpr int VIEW_PICK_RADIUS2 = 400;
constexpr int NAME_KEPT_BYTES = 11;
constexpr int16_t REGISTER_FLAG3 = 2;       // a point appended by the list shows its elevation
constexpr int FOCUS_LINE_RIGHT = 1024;

// Both arrays are indexed by a point's flag3, 0 to 3: CellText takes the text from the first,
// CPltcdin turns the code into a radio button and back with the second. A change of order in one
// needs the same change in the other.
const char* const kPlotCodes[] = {"", "N ", " H", "HN"};
const int kPlotRadios[] = {IDC_PLOT_NONE, IDC_PLOT_NAME, IDC_PLOT_HEIGHT, IDC_PLOT_BOTH};

// UpdateWindow paints before the call returns, so globals that steer the drawing have to be set
// beforehand. Without a live view window nothing happens.
void RedrawViewNow(bool erase)
{
    if (!g_MainView || !::IsWindow(g_MainView->m_hWnd)) return;
    g_MainView->InvalidateRect(nullptr, erase ? TRUE : FALSE);
    g_MainView->UpdateWindow();
}

// Point numbers start at 1. The free row's number, count + 1, is not a point, so callers use this
// test to pass that row by.
bool IsPoint(int32_t n) { return g_RndPoints && n >= 1 && n <= g_RndCount; }

CString Trimmed(CString text)
{
    text.Trim();
    return text;
}

// The text of one cell of the row showing point n (n = count + 1: the free row).
void CellText(int32_t n, int column, char* out, int size)
{
    // The buffer starts as an empty string, and each case that has nothing to show simply leaves
    // it so.
    if (size <= 0) return;
    out[0] = '\0';
    // The number is written before the point test, so the free row shows one too: with 12 points,
    // row 13 reads 13 and its other cells stay blank.
    if (column == COL_NUMBER) {
        std::snprintf(out, static_cast<size_t>(size), "%5d", static_cast<int>(n));
        return;
    }
    if (!IsPoint(n)) return;
    const stRndPoint& p = g_RndPoints[n];
    switch (column) {
    case COL_X: std::snprintf(out, static_cast<size_t>(size), "%6.4f", NoNegativeZero(p.X, 4)); break;
    case COL_Y: std::snprintf(out, static_cast<size_t>(size), "%6.4f", NoNegativeZero(p.Y, 4)); break;
    case COL_Z:
        if (!RndPointWithoutHeight(p)) std::snprintf(out, static_cast<size_t>(size), "%6.3f", NoNegativeZero(p.Z, 3));
        break;
    case COL_NAME: {
        // A name may fill its array with no terminator, so its length is bounded by the array as
        // well as by the room in out, less one byte for the terminator.
        const size_t len = std::min(strnlen(p.name, sizeof(p.name)), static_cast<size_t>(size) - 1);
        std::memcpy(out, p.name, len);
        out[len] = '\0';
        break;
    }
    // The mark stands for a non-zero flag1, the state OnUse sets directly and leaves through
    // TakeIntoTin.
    case COL_USE: std::snprintf(out, static_cast<size_t>(size), "%s", p.flag1 != 0 ? "X" : ""); break;
    case COL_PLOT:
        if (p.flag3 >= 1 && p.flag3 <= 3) std::snprintf(out, static_cast<size_t>(size), "%s", kPlotCodes[p.flag3]);
        break;
    default: break;
    }
}

} // namespace

// ---- Mode 20 ---------------------------------------------------------------------------------

void CEModeRndList::OnLButtonDown(UINT, CPoint point) { m_Press = point; }

void CEModeRndList::OnLButtonUp(UINT, CPoint point)
{
    // The gesture counts only while the list window lives and IsModeClick accepts the press and
    // release as a click; a drag leaves the selection alone.
    if (!g_RndListDlg || !::IsWindow(g_RndListDlg->m_hWnd) || !IsModeClick(m_Press, point)) return;
    const int32_t hit = PickNearestPoint(point.x, point.y, VIEW_PICK_RADIUS2);
    if (hit <= 0) return;
    // The point number travels as the timer id and CRndList::OnTimer takes it up. SendMessage
    // returns after that handler has run, so the redraw below already sees the new g_RndListSel.
    g_RndListDlg->SendMessage(WM_TIMER, static_cast<WPARAM>(hit), 0);
    RedrawMainViewFull();
}

void CEModeRndList::Activate()
{
    // Forgets a press from before the mode was activated, so that a later release is not paired
    // with it.
    m_Press = CPoint(-1, -1);
    RedrawMainView();
}

// ---- The label setting (2075) -----------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPltcdin, CDialogEx)
    ON_BN_CLICKED(IDC_PLOT_STOP, OnStop)
END_MESSAGE_MAP()

CPltcdin::CPltcdin(CWnd* parent) : CDialogEx(IDD_PLTCDIN, parent) {}

BOOL CPltcdin::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    // OnPlot puts the current number into g_RndListSel just before the dialog opens. If that is no
    // point, or its code lies outside 0 to 3, no button is checked.
    if (IsPoint(g_RndListSel)) {
        const int16_t code = g_RndPoints[g_RndListSel].flag3;
        if (code >= 0 && code <= 3) CheckDlgButton(kPlotRadios[code], BST_CHECKED);
    }
    return TRUE;
}

// Ends the dialog with the code itself as the result of DoModal, or -1 with no button checked. The
// base OnOK is not called, because its IDOK is 1 and OnPlot would read that as a code.
void CPltcdin::OnOK()
{
    for (int code = 0; code < 4; ++code) {
        if (IsDlgButtonChecked(kPlotRadios[code]) == BST_CHECKED) {
            EndDialog(code);
            return;
        }
    }
    EndDialog(-1);
}

// ---- The list window: set-up ---------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CRndList, CDialogEx)
    ON_NOTIFY(NM_CLICK, IDC_LIST, OnListClick)
    ON_NOTIFY(NM_DBLCLK, IDC_LIST, OnListDblClick)
    ON_NOTIFY(LVN_GETDISPINFO, IDC_LIST, OnListGetDispInfo)
    ON_NOTIFY(NM_KILLFOCUS, IDC_LIST, OnListKillFocus)
    ON_NOTIFY(NM_SETFOCUS, IDC_LIST, OnListSetFocus)
    ON_EN_KILLFOCUS(IDC_NUMBER, OnNumberKillFocus)
    ON_EN_KILLFOCUS(IDC_X, OnXKillFocus)
    ON_EN_KILLFOCUS(IDC_Y, OnYKillFocus)
    ON_EN_KILLFOCUS(IDC_Z, OnZKillFocus)
    ON_EN_KILLFOCUS(IDC_NAME, OnNameKillFocus)
    ON_EN_SETFOCUS(IDC_FIRST, OnFirstSetFocus)
    ON_EN_SETFOCUS(IDC_COUNT, OnCountSetFocus)
    ON_EN_KILLFOCUS(IDC_FIRST, OnFirstKillFocus)
    ON_EN_KILLFOCUS(IDC_COUNT, OnCountKillFocus)
    ON_BN_CLICKED(IDC_REGISTER, OnRegister)
    ON_BN_CLICKED(IDC_DELETE, OnDelete)
    ON_BN_CLICKED(IDC_USE, OnUse)
    ON_BN_CLICKED(IDC_PLOT, OnPlot)
    ON_BN_CLICKED(IDC_CLOSE, OnClose)
    ON_BN_CLICKED(IDC_COPY, OnCopyTable)
    ON_BN_CLICKED(IDC_PASTE, OnPaste)
    ON_WM_PAINT()
    ON_WM_SIZE()
    ON_WM_TIMER()
    ON_WM_SETFOCUS()
    ON_WM_ACTIVATE()
END_MESSAGE_MAP()

CRndList::CRndList() : CDialogEx(IDD_RND_LIST)
{
    // Set before Create, since messages handled while the window is being created and activated
    // can already reach code that uses g_RndListDlg, such as RestartMode.
    g_RndListDlg = this;
    Create(IDD_RND_LIST, nullptr);
    if (::IsWindow(m_hWnd)) ShowWindow(SW_SHOW);
}

CRndList::~CRndList()
{
    // Cleared only while it still names this window, so that destroying an old one does not lose
    // the pointer to another.
    if (g_RndListDlg == this) g_RndListDlg = nullptr;
    if (CEventModeParent* modes = MainModeHolder()) modes->RemoveMode(MODE_RND_LIST);
}

void CRndList::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_NAME, m_NameEdit);
    DDX_Control(dx, IDC_LIST, m_List);
}

// Last step of the window's life. The object frees itself here, so it has to be allocated with
// new, and no member may be touched after the delete.
void CRndList::PostNcDestroy()
{
    if (g_RndListDlg == this) g_RndListDlg = nullptr;
    if (g_RndListSel != 0) {
        g_RndListSel = 0;
        RedrawViewNow(true);
    }
    ClearPickedPoints();
    delete this;
}

// Near the end of the points the count includes the free row: with 100 points and a first number
// of 95 it is 100 - 95 + 2 = 7, for points 95 to 100 and row 101. Further from the end it is the
// fixed opening size.
int32_t CRndList::OpeningRowCount() const
{
    return m_FirstNumber + ROWS_AT_OPENING - 1 >= g_RndCount ? g_RndCount - m_FirstNumber + 2 : ROWS_AT_OPENING;
}

BOOL CRndList::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    m_FirstNumber = 1;
    m_PendingKey = 0;
    m_HideEditRow = 1;
    m_ActiveRange = 0;
    // A point already selected becomes the first row; otherwise the table starts at point 1.
    if (g_RndListSel > 0) m_FirstNumber = g_RndListSel;
    m_Number.Format("%d", static_cast<int>(m_FirstNumber));
    m_RowCount = OpeningRowCount();
    SetRangeTexts("%d");
    for (int id : {IDC_NAME, IDC_X, IDC_Y, IDC_Z, IDC_FIRST, IDC_COUNT, IDC_NUMBER})
        SendDlgItemMessage(id, EM_LIMITTEXT, EDIT_LIMIT);
    if (g_RndPoints) ShowCoordinates(1);

    CString sample;
    // The added 100 leaves room for numbers that grow while the window is open: 98 points measure
    // "198", three digits instead of two.
    sample.Format("%d", static_cast<int>(g_RndCount) + NUMBER_WIDTH_SAMPLE);
    const int a = m_List.GetStringWidth(sample), g = m_List.GetStringWidth(WIDE_NUMBER);
    const int w = m_List.GetStringWidth(WIDE_NAME), z = m_List.GetStringWidth(WIDE_FLAG);
    m_List.InsertColumn(COL_NUMBER, LoadStringOrEmpty(IDS_COL_NUMBER), LVCFMT_LEFT, a + NUMBER_COLUMN_EXTRA);
    m_List.InsertColumn(COL_X, LoadStringOrEmpty(IDS_COL_X), LVCFMT_CENTER, g);
    m_List.InsertColumn(COL_Y, LoadStringOrEmpty(IDS_COL_Y), LVCFMT_CENTER, g);
    m_List.InsertColumn(COL_Z, LoadStringOrEmpty(IDS_COL_Z), LVCFMT_CENTER, g);
    m_List.InsertColumn(COL_NAME, LoadStringOrEmpty(IDS_COL_NAME), LVCFMT_LEFT, w + NAME_COLUMN_EXTRA);
    m_List.InsertColumn(COL_USE, LoadStringOrEmpty(IDS_COL_USE), LVCFMT_LEFT, z);
    m_List.InsertColumn(COL_PLOT, LoadStringOrEmpty(IDS_COL_PLOT), LVCFMT_LEFT, z);
    FillRows(m_FirstNumber, m_RowCount);
    SelectRow(0);

    CRect window;
    GetWindowRect(&window);
    // The width is the sum of the columns, one for the number, three for coordinates, one for the
    // name and two for flags, plus a fixed extra. The position is left to PlaceDialogOnView, which
    // follows once the size is final.
    SetWindowPos(nullptr, 0, 0, a + 3 * g + w + 2 * z + WINDOW_EXTRA, window.Height(),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    PlaceDialogOnView(this, 0, 0);
    HideEditRow();
    LoadEditRow();
    return TRUE;
}

// ---- The table -------------------------------------------------------------------------------------

void CRndList::FillRows(int32_t first, int32_t rows)
{
    // The upper limit is applied before the lower one, so an empty point list gives 0 and then 1,
    // never a first number below 1.
    if (first > g_RndCount) first = g_RndCount;
    if (first <= 0) first = 1;
    m_FirstNumber = first;
    // A row count of 0 or less asks for all the points. The sums are made in 64 bits so that a
    // large count cannot overflow.
    int64_t n = rows > 0 ? rows : g_RndCount;
    // With 12 points, first 8 and 10 rows, 18 exceeds 12 and n becomes 5, for points 8 to 12. The
    // last point is then shown, so the free row is added and the list gets 6 items. With no points
    // n is 0 and the free row stands alone.
    if (first + n > g_RndCount) n = static_cast<int64_t>(g_RndCount) - first + 1;
    n = std::max<int64_t>(n, 0);
    const bool freeRow = first + n - 1 >= g_RndCount;
    m_List.SetItemCount(static_cast<int>(n + (freeRow ? 1 : 0)));
}

void CRndList::OnListGetDispInfo(NMHDR* nm, LRESULT* result)
{
    *result = 0;
    auto* di = reinterpret_cast<NMLVDISPINFO*>(nm);
    if (!(di->item.mask & LVIF_TEXT) || !di->item.pszText) return;
    // The item index is relative to m_FirstNumber, so changing that number changes what the
    // existing rows show; the list then has to be refilled or repainted.
    CellText(m_FirstNumber + di->item.iItem, di->item.iSubItem, di->item.pszText, di->item.cchTextMax);
}

void CRndList::SelectRow(int row)
{
    // A row outside the table is ignored. The call itself takes no other row out of the selection;
    // callers that need this clear the old row first.
    if (row >= 0 && row < m_List.GetItemCount()) m_List.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void CRndList::SelectNumberRow()
{
    // The row comes from m_Number, not from the edit field, so m_Number has to be up to date
    // before the call. A number outside the rows shown leaves selection and scrolling as they are.
    const int row = NumberText() - m_FirstNumber;
    if (row < 0 || row >= m_List.GetItemCount()) return;
    SelectRow(row);
    const int top = m_List.GetTopIndex(), page = m_List.GetCountPerPage();
    CRect label;
    if (!m_List.GetItemRect(top, &label, LVIR_LABEL)) return;
    // Scrolling goes in pixels, hence the row height. A row above the top becomes the top row; one
    // near the bottom ends on the last but one line. With top 10, 8 rows a page and row 17, the
    // list moves 17 - 10 - 8 + 2 = 1 row.
    if (row < top) m_List.Scroll(CSize(0, (row - top) * label.Height()));
    else if (row >= top + page - 2) m_List.Scroll(CSize(0, (row - top - page + 2) * label.Height()));
}

void CRndList::RefillTable(int32_t rows)
{
    m_List.DeleteAllItems();
    // FillRows may correct m_FirstNumber, so the row to select is worked out only after it.
    FillRows(m_FirstNumber, rows);
    SelectNumberRow();
}

// Adds rows at an end of the table when the focus has reached that end, then makes m_Number follow
// the focused row. OnListKillFocus calls it with no key pending: add is then 0 and only the second
// part takes effect.
void CRndList::ExtendRowsOnKey()
{
    const int top = m_List.GetTopIndex(), page = m_List.GetCountPerPage();
    const int key = m_PendingKey;
    m_PendingKey = 0;
    const int add = (key == VK_UP || key == VK_DOWN) ? 1 : (key == VK_PRIOR || key == VK_NEXT) ? page : 0;
    if ((key == VK_UP || key == VK_PRIOR) && (m_List.GetItemState(0, LVIS_FOCUSED) & LVIS_FOCUSED)) {
        // Rows are added until point 1 is reached: from a first number of 4, Page Up with 10 rows
        // a page adds only 3. m_RowCount grows along, so the last number shown stays the same.
        for (int k = 0; k < add && m_FirstNumber > 1; ++k) {
            --m_FirstNumber;
            ++m_RowCount;
            m_List.InsertItem(0, "");
        }
    }
    if ((key == VK_DOWN || key == VK_NEXT) && (m_List.GetItemState(m_RowCount - 1, LVIS_FOCUSED) & LVIS_FOCUSED)) {
        // First number plus row count is the next number to show, so the loop ends once the last
        // point is in the table.
        for (int k = 0; k < add && static_cast<int64_t>(m_FirstNumber) + m_RowCount <= g_RndCount; ++k) {
            m_List.InsertItem(m_RowCount, "");
            ++m_RowCount;
        }
    }
    ShowRangeTexts("%3d");
    // The search begins after the index given, so top - 1 makes the top row the first one looked
    // at.
    const int focused = m_List.GetNextItem(top - 1, LVNI_FOCUSED);
    if (focused >= 0) m_Number.Format("%d", static_cast<int>(m_FirstNumber + focused));
    RefreshWindow();
}

// Underlines the focused row straight on the list's device context. The list knows nothing of the
// line and loses it when it repaints, which is why the handlers that cause or follow a repaint
// call this again.
void CRndList::MarkFocusedRow()
{
    if (g_RndListSel <= 0 || !::IsWindow(m_List.m_hWnd)) return;
    const int top = m_List.GetTopIndex(), page = m_List.GetCountPerPage();
    const int focused = m_List.GetNextItem(top - 1, LVNI_FOCUSED);
    // A focused row above or well below the visible part gets no line.
    if (focused < 0 || focused > top + page) return;
    CRect label;
    if (!m_List.GetItemRect(focused, &label, LVIR_LABEL)) return;
    if (HDC dc = ::GetDC(m_List.m_hWnd)) {
        ::MoveToEx(dc, 0, label.bottom, nullptr);
        ::LineTo(dc, FOCUS_LINE_RIGHT, label.bottom);
        ::ReleaseDC(m_List.m_hWnd, dc);
    }
}

// ---- Edit row and range row ------------------------------------------------------------------------

namespace {

// The rectangle is in the parent's client coordinates, as MoveWindow on a child needs. For a
// missing control it is empty.
CRect ChildRect(CWnd* parent, int id)
{
    CRect r;
    if (CWnd* c = parent->GetDlgItem(id)) {
        c->GetWindowRect(&r);
        parent->ScreenToClient(&r);
    }
    return r;
}

} // namespace

// Lays the edit fields out in one line above the range row, under the columns they belong to, and
// shortens the list to end above them. Positions come from the current column widths, so columns
// the user has resized are followed at the next call.
void CRndList::ShowEditRow()
{
    const CRect first = ChildRect(this, IDC_FIRST), number = ChildRect(this, IDC_NUMBER), list = ChildRect(this, IDC_LIST);
    const int h = number.Height();
    const int top = first.top - h - EDIT_ROW_GAP;
    int x = list.left + 1;
    struct Place {
        int id;
        int gap;
        int width;
    };
    // Scales with the system icon size: a 32 pixel icon gives 32 * 80 / 32 = 80 pixels.
    const int nameWidth = GetSystemMetrics(SM_CXICON) * NAME_EDIT_WIDTH_NUM / NAME_EDIT_WIDTH_DEN;
    const Place places[] = {
        {IDC_NUMBER, 0, m_List.GetColumnWidth(COL_NUMBER)}, {IDC_X, 2, m_List.GetColumnWidth(COL_X)},
        {IDC_Y, 1, m_List.GetColumnWidth(COL_Y)},           {IDC_Z, 1, m_List.GetColumnWidth(COL_Z)},
        {IDC_NAME, 1, nameWidth},                            {IDC_USE, 1, m_List.GetColumnWidth(COL_USE)},
        {IDC_PLOT, 1, m_List.GetColumnWidth(COL_PLOT)},
    };
    for (const Place& p : places) {
        // Each field starts where the one before ended, plus its gap: a number field at 3 with
        // width 60 puts X at 3 + 60 + 2 = 65. A missing control still takes up its width, so the
        // others stay under their columns.
        x += p.gap;
        if (CWnd* c = GetDlgItem(p.id)) {
            c->MoveWindow(x, top, p.width, h);
            c->ShowWindow(SW_SHOW);
        }
        x += p.width;
    }
    for (int id : {IDC_REGISTER, IDC_DELETE})
        if (CWnd* c = GetDlgItem(id)) c->ShowWindow(SW_SHOW);
    CRect client;
    GetClientRect(&client);
    m_List.MoveWindow(ROW_GAP, ROW_GAP, client.right - 2 * ROW_GAP, top - 2 * ROW_GAP);
    // The list has just become shorter, so the current row may have to be scrolled back into
    // sight.
    SelectNumberRow();
}

void CRndList::HideEditRow()
{
    for (int id : {IDC_NUMBER, IDC_X, IDC_Y, IDC_Z, IDC_NAME, IDC_REGISTER, IDC_DELETE, IDC_USE, IDC_PLOT})
        if (CWnd* c = GetDlgItem(id)) c->ShowWindow(SW_HIDE);
    const CRect first = ChildRect(this, IDC_FIRST);
    CRect client;
    GetClientRect(&client);
    // The list takes over the space of the edit row and ends EDIT_ROW_GAP above the range row.
    m_List.MoveWindow(ROW_GAP, ROW_GAP, client.right - 2 * ROW_GAP, first.top - EDIT_ROW_GAP - ROW_GAP);
}

bool CRndList::IsEditRowShown() const
{
    // The X field answers for the whole row, since ShowEditRow and HideEditRow switch the fields
    // together.
    const CWnd* x = GetDlgItem(IDC_X);
    return x && x->IsWindowVisible();
}

void CRndList::OnSize(UINT type, int cx, int cy)
{
    CDialogEx::OnSize(type, cx, cy);
    // WM_SIZE can arrive while the window is being created, before DoDataExchange has attached
    // m_List. Minimising also changes nothing here.
    if (type != SIZE_RESTORED || !::IsWindow(m_List.m_hWnd)) return;
    CRect client;
    GetClientRect(&client);
    for (int id : {IDC_FIRST, IDC_COUNT, IDC_FROM_TEXT, IDC_SHOWN_TEXT, IDC_REGISTER, IDC_DELETE, IDC_CLOSE, IDC_COPY,
                   IDC_PASTE}) {
        // The bottom controls keep their left edge and size and only follow the lower edge of the
        // window.
        const CRect r = ChildRect(this, id);
        if (CWnd* c = GetDlgItem(id)) c->MoveWindow(r.left, client.bottom - ROW_GAP - r.Height(), r.Width(), r.Height());
    }
    // Has to come after the moves: it sizes the list from the new position of the first-number
    // field.
    HideEditRow();
}

// ---- Texts and the selection -------------------------------------------------------------------------

int32_t CRndList::NumberText() const { return TypedInteger(m_Number); }

void CRndList::SetNumberText(const char* format, int32_t n)
{
    // The member and the field are set together because NumberText reads only the member. A field
    // changed alone would leave the selected row on the old number.
    m_Number.Format(format, static_cast<int>(n));
    SetDlgItemText(IDC_NUMBER, m_Number);
}

void CRndList::SetRangeTexts(const char* format)
{
    // Only the members change here; ShowRangeTexts or LoadEditRow brings them into the fields.
    m_FirstText.Format(format, static_cast<int>(m_FirstNumber));
    m_CountText.Format(format, static_cast<int>(m_RowCount));
}

void CRndList::ShowRangeTexts(const char* format)
{
    SetRangeTexts(format);
    SetDlgItemText(IDC_FIRST, m_FirstText);
    SetDlgItemText(IDC_COUNT, m_CountText);
}

void CRndList::SelectPointInView(int32_t n)
{
    // Starts from no selection, so a number that is not a point, such as the free row's, leaves
    // none behind.
    g_RndListSel = 0;
    if (!IsPoint(n)) return;
    g_RndListSel = n;
    g_PickPointA = n;
    RedrawViewNow(false);
}

// The decimals match those handed to NoNegativeZero in ShowCoordinates, three for a height and
// four for X and Y, so a value that would print as minus zero is caught at the precision shown.
const char* CRndList::CoordinateFormat(int id) { return id == IDC_Z ? "%8.3f" : "%8.4f"; }

void CRndList::ShowCoordinates(int32_t n)
{
    // The caller makes sure that the array exists and that n is within it; n may be the slot of
    // the free row.
    const stRndPoint& p = g_RndPoints[n];
    // A value a hair below zero shows as zero; the value kept is the point's.
    m_Shown.Show(this, IDC_X, CoordinateFormat(IDC_X), NoNegativeZero(p.X, 4));
    m_Shown.Show(this, IDC_Y, CoordinateFormat(IDC_Y), NoNegativeZero(p.Y, 4));
    // A point without a height shows none; left so, it keeps none.
    if (RndPointWithoutHeight(p)) m_Shown.ShowText(this, IDC_Z, "");
    else m_Shown.Show(this, IDC_Z, CoordinateFormat(IDC_Z), NoNegativeZero(p.Z, 3));
    // Remembers which point the fields came from. OnRegister keeps a point's exact values only for
    // this number.
    m_ShownPoint = n;
}

void CRndList::LoadEditRow()
{
    SetDlgItemText(IDC_NUMBER, m_Number);
    const int32_t n = NumberText();
    // The free row is accepted too, so the slot after the last point is read and the array has to
    // reach that far.
    if (g_RndPoints && n >= 1 && n <= g_RndCount + 1) {
        const stRndPoint& p = g_RndPoints[n];
        ShowCoordinates(n);
        // One byte longer than the name and zeroed, so a name that fills its array still ends in a
        // terminator.
        char name[RND_NAME_BYTES + 1] = {};
        std::memcpy(name, p.name, sizeof(p.name));
        SetDlgItemText(IDC_NAME, name);
    }
    SetDlgItemText(IDC_FIRST, m_FirstText);
    SetDlgItemText(IDC_COUNT, m_CountText);
    // Also clears the selection when the number is the free row's or out of range.
    SelectPointInView(n);
}

void CRndList::RefreshWindow()
{
    LoadEditRow();
    Invalidate(TRUE);
    UpdateWindow();
}

void CRndList::OnPaint()
{
    // BeginPaint and EndPaint mark the window as painted; without them Windows would go on sending
    // WM_PAINT.
    PAINTSTRUCT ps;
    ::BeginPaint(m_hWnd, &ps);
    ::EndPaint(m_hWnd, &ps);
    // Runs once, at the first paint after opening, as the flag is cleared before the row is
    // hidden.
    if (m_HideEditRow) {
        m_HideEditRow = 0;
        HideEditRow();
    }
    MarkFocusedRow();
}

// ---- Mouse and keys ---------------------------------------------------------------------------------

BOOL CRndList::PreTranslateMessage(MSG* msg)
{
    switch (msg->message) {
    case WM_KEYDOWN:
        if (msg->wParam == VK_RETURN) {
            msg->wParam = 0;
            // Has to be noted before the focus moves, because the kill-focus notification is
            // handled inside SetFocus and looks at this value.
            m_PendingKey = VK_RETURN;
            // The control that loses the focus does the work of the Enter.
            CWnd* x = GetDlgItem(IDC_X);
            // With the edit row shown, the focus is dropped and the field that had it reacts. With
            // the row hidden, the focus goes to X, so that a list holding the focus loses it and
            // OnListKillFocus opens the row.
            if (x && x->IsWindowVisible()) {
                ::SetFocus(nullptr);
            } else {
                MarkFocusedRow();
                if (x) x->SetFocus();
            }
            return TRUE;
        }
        // Escape ends the editing of a row first, then closes the window.
        if (msg->wParam == VK_ESCAPE && IsEditRowShown()) {
            msg->wParam = 0;
            HideEditRow();
            m_List.SetFocus();
            return TRUE;
        }
        break;
    case WM_KEYUP:
        // Handled on release, when the list has already moved its focus for the key-down, so
        // ExtendRowsOnKey sees the row the user has arrived at.
        if (msg->wParam == VK_PRIOR || msg->wParam == VK_NEXT || msg->wParam == VK_UP || msg->wParam == VK_DOWN) {
            m_PendingKey = static_cast<int32_t>(msg->wParam);
            ExtendRowsOnKey();
            m_PendingKey = 0;
        }
        break;
    case WM_LBUTTONDOWN:
        // Kept for OnListClick, which works out the row from this position instead of from its
        // notification.
        m_ClickX = LOWORD(static_cast<uintptr_t>(msg->lParam));
        m_ClickY = HIWORD(static_cast<uintptr_t>(msg->lParam));
        break;
    default: break;
    }
    return CDialogEx::PreTranslateMessage(msg);
}

void CRndList::OnListClick(NMHDR*, LRESULT* result)
{
    *result = 0;
    m_ClickX = LIST_CLICK_X;
    m_ActiveRange = 0;
    // The click's height alone decides the row.
    const int row = m_List.HitTest(CPoint(m_ClickX, m_ClickY));
    if (row >= 0) {
        SelectRow(row);
        const CString number = m_List.GetItemText(row, COL_NUMBER);
        SetNumberText("%d", std::atoi(number));   // not file data: the point number the list shows
        // m_Number is set by now, which ShowEditRow relies on: it scrolls to that row after
        // shortening the list, and RefreshWindow then loads the fields from the same number.
        SelectPointInView(NumberText());
    }
    ShowEditRow();
    RefreshWindow();
    MarkFocusedRow();
}

void CRndList::OnListDblClick(NMHDR*, LRESULT* result)
{
    *result = 0;
    const int row = m_List.GetNextItem(m_List.GetTopIndex() - 1, LVNI_FOCUSED);
    const int32_t n = m_FirstNumber + row;
    // Without a focused row the search gives -1; the free row has no point to centre the view on.
    if (row < 0 || !IsPoint(n)) return;
    g_RedrawFlags = -1;
    g_ViewCenterX = g_RndPoints[n].X;
    g_ViewCenterY = g_RndPoints[n].Y;
    RedrawViewNow(false);
}

void CRndList::OnListKillFocus(NMHDR*, LRESULT* result)
{
    *result = 0;
    // A focus lost to the mouse or the Tab key is not an Enter and opens nothing.
    if (m_PendingKey != VK_RETURN) return;
    // Cleared first, so that ExtendRowsOnKey adds no rows and only takes the focused row's number
    // into m_Number, which the two calls after it use.
    m_PendingKey = 0;
    ExtendRowsOnKey();
    SelectNumberRow();
    ShowEditRow();
    if (CWnd* x = GetDlgItem(IDC_X)) x->SetFocus();
}

void CRndList::OnListSetFocus(NMHDR*, LRESULT* result)
{
    *result = 0;
    MarkFocusedRow();
}

void CRndList::OnNumberKillFocus()
{
    m_ActiveRange = 0;
    // Only Enter accepts a typed number; leaving the field in another way puts the current number
    // back.
    if (m_PendingKey != VK_RETURN) {
        SetDlgItemText(IDC_NUMBER, m_Number);
        m_PendingKey = 0;
        return;
    }
    m_PendingKey = 0;
    // Works out the old row while m_Number still holds the old number, so that its selection can
    // be cleared.
    const int oldRow = NumberText() - m_FirstNumber;
    if (oldRow >= 0 && oldRow < m_List.GetItemCount()) m_List.SetItemState(oldRow, 0, LVIS_SELECTED);
    CString typed;
    GetDlgItemText(IDC_NUMBER, typed);
    int32_t n = TypedInteger(typed);
    // The free row may be asked for, numbers beyond it fall back to the last point: with 100
    // points 101 stays, 150 becomes 100 and -3 becomes 1.
    if (n <= 0) n = 1;
    if (n > g_RndCount + 1) n = g_RndCount;
    SetNumberText("%d", n);
    SelectPointInView(n);
    SelectNumberRow();
    m_List.SetFocus();
    RefreshWindow();
}

void CRndList::OnCoordinateKillFocus(int id)
{
    m_ActiveRange = 0;
    // A number typed is shown as it will be registered: in the field's
    // format when that holds it, as typed when it has more decimals; a text
    // that is no number stays as typed, for the registration to refuse.
    if (m_Shown.Changed(this, id)) CShownNumbers::Reformat(this, id, CoordinateFormat(id));
    if (m_PendingKey != VK_RETURN) return;
    // Enter walks from X to Y to Z to the name, where OnNameKillFocus registers the point.
    const int next = id == IDC_X ? IDC_Y : id == IDC_Y ? IDC_Z : IDC_NAME;
    if (CWnd* c = GetDlgItem(next)) c->SetFocus();
    // Cleared so that the next loss of focus, if made with the mouse, is not taken for another
    // Enter.
    m_PendingKey = 0;
}

void CRndList::OnNameKillFocus()
{
    m_ActiveRange = 0;
    if (m_PendingKey != VK_RETURN) return;
    OnRegister();
    m_PendingKey = 0;
    if (!::IsWindow(m_hWnd)) return;
    const int top = m_List.GetTopIndex();
    const int focused = m_List.GetNextItem(top - 1, LVNI_FOCUSED);
    // Steps on to the next row if there is one: with 6 items, focus on row 4 goes to row 5, while
    // row 5 stays. After an append OnRegister has already focused the new free row, which is the
    // last, so nothing moves here.
    if (focused >= top && focused <= m_List.GetItemCount() - 2) {
        m_List.SetFocus();
        m_List.SetItemState(focused, 0, LVIS_SELECTED);
        SelectRow(focused + 1);
        SetNumberText("%d", m_FirstNumber + focused + 1);
    }
}

void CRndList::OnRangeSetFocus(int id)
{
    // A repeated notification for the range field already active does nothing. The other handlers
    // reset m_ActiveRange to 0 when the user turns elsewhere.
    if (m_ActiveRange == id) return;
    HideEditRow();
    if (CWnd* c = GetDlgItem(id)) c->SetFocus();
    m_ActiveRange = id;
}

void CRndList::OnFirstKillFocus()
{
    m_PendingKey = 0;
    m_ActiveRange = 0;
    CString typed;
    GetDlgItemText(IDC_FIRST, typed);
    const int32_t v = TypedInteger(typed);
    m_FirstText.Format("%d", static_cast<int>(v));
    SetDlgItemText(IDC_FIRST, m_FirstText);
    // An unchanged number leaves the table, its scroll position and the focus alone.
    if (v == m_FirstNumber) return;
    // The lower limit is outermost, so with no points the result is still 1.
    m_FirstNumber = std::max(1, std::min(v, g_RndCount));
    GetDlgItemText(IDC_COUNT, typed);
    int32_t rows = TypedInteger(typed);
    // The count is cut at the last point: from 95 with 20 rows and 100 points it becomes 6.
    // FillRows adds the free row to the list without counting it here.
    if (static_cast<int64_t>(m_FirstNumber) + rows >= g_RndCount) rows = g_RndCount - m_FirstNumber + 1;
    m_RowCount = rows;
    ShowRangeTexts("%d");
    RefillTable(rows);
    m_List.SetFocus();
}

void CRndList::OnCountKillFocus()
{
    m_PendingKey = 0;
    m_ActiveRange = 0;
    CString typed;
    GetDlgItemText(IDC_COUNT, typed);
    int32_t v = std::min(TypedInteger(typed), MAX_ROWS);
    m_CountText.Format("%d", static_cast<int>(v));
    SetDlgItemText(IDC_COUNT, m_CountText);
    if (v == m_RowCount) return;
    // A count below 1 or one that runs past the end stands for everything up to the last point:
    // from 1 with 100 points, 0 becomes 100.
    if (static_cast<int64_t>(m_FirstNumber) + v > g_RndCount || v < 1) v = g_RndCount - m_FirstNumber + 1;
    m_RowCount = v;
    ShowRangeTexts("%d");
    RefillTable(v);
    m_List.SetFocus();
}

// ---- Buttons ---------------------------------------------------------------------------------------

void CRndList::OnRegister()
{
    m_ActiveRange = 0;
    if (PointTableBusy()) return;
    CString typed;
    GetDlgItemText(IDC_NUMBER, typed);
    // The number in the field is taken even if it was typed without Enter, so the register button
    // acts on what the user sees.
    m_Number = typed;
    int32_t n = NumberText();
    if (n <= 0) return;
    // First number plus row count is still allowed, because m_RowCount may leave out the free row:
    // from 95 with 6 rows, 101 passes when there are 100 points.
    if (n < m_FirstNumber || static_cast<int64_t>(n) > static_cast<int64_t>(m_FirstNumber) + m_RowCount ||
        n > g_RndCount + 1) {
        MessageBox(LoadStringOrEmpty(IDS_NOT_IN_LIST), LoadStringOrEmpty(IDS_NUMBER_ERROR), MB_ICONQUESTION | MB_OK);
        return;
    }
    // The coordinates go into the point as typed: a text that is no number
    // registers nothing.
    // A coordinate left as the point's was shown keeps its value: the text is rounded.
    double xyz[3];
    // The three values are gathered in xyz first and written only after the name has been checked
    // too, so a refused field leaves the point as it was.
    const int fields[3] = {IDC_X, IDC_Y, IDC_Z};
    for (int k = 0; k < 3; ++k) {
        // A point showing 12.3457 for 12.34567 keeps 12.34567 if the field is untouched. For the
        // free row, or a number other than the one loaded, the texts are read instead.
        if (n == m_ShownPoint && n <= g_RndCount && !m_Shown.Changed(this, fields[k])) {
            const stRndPoint& p = g_RndPoints[n];
            xyz[k] = k == 0 ? p.X : k == 1 ? p.Y : p.Z;
        } else if (!TakeTypedNumber(this, fields[k], &xyz[k])) {
            return;
        }
    }
    // A name with characters the program's text lacks registers nothing.
    if (RefuseTextNotHeld(GetDlgItem(IDC_NAME)->m_hWnd, "点名")) return;
    // Decided before the count changes. The append itself comes after the checks, so a refused
    // entry adds no point.
    const bool append = n == g_RndCount + 1;
    if (append) {
        // A point that cannot be stored is not counted: the user hears of it.
        const int32_t index = AppendPointAtScreenPos(0, 0, StagePosition::CallerSets);
        if (index == 0) {
            MessageBox(TEXT_NO_MEMORY, nullptr, MB_ICONERROR | MB_OK);
            return;
        }
        g_RndCount = index;
        n = index;
        // The former free row now shows the new point, and the item added below it becomes the
        // free row. With 100 points before, row 101 is filled, and row 102 is selected and
        // numbered for the next entry.
        const int oldFree = m_List.GetItemCount() - 1;
        m_List.InsertItem(m_List.GetItemCount(), "");
        if (oldFree >= 0) m_List.SetItemState(oldFree, 0, LVIS_SELECTED);
        SelectRow(m_List.GetItemCount() - 1);
        SetNumberText("%5d", g_RndCount + 1);
        // Counted from the list, so it includes the free row this time.
        m_RowCount = m_List.GetItemCount();
        m_CountText.Format("%5d", static_cast<int>(m_RowCount));
    }
    MarkModified(DATA_PART_POINTS);
    CString name;
    GetDlgItemText(IDC_NAME, name);
    name = TypedPointName(Trimmed(name).GetString(), NAME_KEPT_BYTES).c_str();

    g_TakeBackCount = 0;
    // Taken after the append, so the reference does not depend on the array having stayed in
    // place.
    stRndPoint& p = g_RndPoints[n];
    p.X = xyz[0];
    p.Y = xyz[1];
    p.Z = xyz[2];
    // Clearing the whole array removes the rest of a longer old name, and copying at most one byte
    // less than its size keeps a terminator.
    std::memset(p.name, 0, sizeof(p.name));
    std::memcpy(p.name, name.GetString(), std::min<size_t>(static_cast<size_t>(name.GetLength()), sizeof(p.name) - 1));
    // Only a new point gets starting flags; an existing one keeps its use and label settings when
    // its values are edited.
    if (append) {
        p.flag1 = 0;
        p.flag3 = REGISTER_FLAG3;
        p.flag2 = 0;
    }
    g_RndValid = -1;
    // Needs the new coordinates, so it follows the assignments and precedes the redraw.
    UpdateExtentsForPoint(n);
    g_RedrawFlags = -1;
    RedrawViewNow(true);
    RefreshWindow();
    m_List.SetFocus();
}

void CRndList::OnDelete()
{
    m_ActiveRange = 0;
    HideEditRow();
    // Nothing is deleted while a progress window or a table transfer is active, or without
    // selected rows.
    if (g_ProgressHwnd || m_List.GetSelectedCount() == 0 || PointTableBusy()) return;
    // Everything that goes with the points is named before anything changes.
    const bool tin = g_TriLineCount != 0, outline = g_BndList && g_BndList[0] > 0;
    if (tin || outline) {
        const char* text = tin && outline ? TEXT_TIN_AND_OUTLINE_GIVEN_UP
                           : tin          ? LoadStringOrEmpty(IDS_TIN_GIVEN_UP)
                                          : TEXT_OUTLINE_GIVEN_UP;
        // Any answer but Yes returns here, before the triangle net, outline or points have been
        // touched.
        if (MessageBox(text, LoadStringOrEmpty(IDS_CONFIRM), MB_ICONQUESTION | MB_YESNO) != IDYES) return;
    }
    g_TriLineCount = 0;
    g_TriValid = 0;
    ClearOutline();
    ResetSelection();
    MarkModified(DATA_PART_POINTS | DATA_PART_OUTLINE | DATA_PART_TIN);
    // The numbers are collected before anything is removed, while the rows still match the points
    // and the selection still exists. The free row is left out by IsPoint.
    std::vector<int32_t> numbers;
    for (int row = m_List.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = m_List.GetNextItem(row, LVNI_SELECTED)) {
        const int32_t n = m_FirstNumber + row;
        if (IsPoint(n)) numbers.push_back(n);
    }
    DeleteRandomPoints(numbers);
    if (g_RndCount == 0) g_RndValid = 0;
    // FillRows shortens the table if fewer points remain than m_RowCount asks for.
    RefillTable(m_RowCount);
    g_RedrawFlags = -1;
    RedrawViewNow(false);
}

void CRndList::OnUse()
{
    MarkModified(DATA_PART_POINTS);
    const UINT selected = m_List.GetSelectedCount();
    // One row decides for the whole selection: the focused one when a single row is selected,
    // otherwise the first selected.
    const int decider = selected == 1 ? m_List.GetNextItem(-1, LVNI_FOCUSED) : m_List.GetNextItem(-1, LVNI_SELECTED);
    if (selected >= 1 && decider >= 0) {
        const int32_t n = m_FirstNumber + decider;
        // The decider's state is reversed and the result given to all selected points. If rows 3,
        // 5 and 8 are selected and 3 has flag1 = 0, all three get 1, even if 5 had it already.
        const int16_t value = (IsPoint(n) && g_RndPoints[n].flag1 != 0) ? 0 : 1;
        stKeptWithoutHeight kept;
        auto apply = [&](int row) {
            const int32_t k = m_FirstNumber + row;
            if (!IsPoint(k)) return;
            // Setting the flag needs no check. The way back goes through TakeIntoTin, which can
            // refuse a point; refused ones are noted and reported in a single message after the
            // loop.
            if (value != 0) g_RndPoints[k].flag1 = value;
            else if (!TakeIntoTin(g_RndPoints[k])) kept.Note(k);
        };
        if (selected == 1) {
            apply(decider);
        } else {
            for (int row = m_List.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = m_List.GetNextItem(row, LVNI_SELECTED))
                apply(row);
        }
        // The repaint makes the list ask for its texts again, which is how the changed marks
        // appear.
        m_List.Invalidate();
        if (kept.count > 0) MessageBox(PointsKeptWithoutHeightText(kept).c_str(), nullptr, MB_ICONINFORMATION | MB_OK);
    }
    m_List.SetFocus();
    g_RedrawFlags = -1;
    RedrawViewNow(false);
}

void CRndList::OnPlot()
{
    // The dialog reads g_RndListSel to preselect the button, so it has to be set before DoModal.
    g_RndListSel = NumberText();
    m_List.SetFocus();
    CPltcdin dlg(this);
    const INT_PTR code = dlg.DoModal();
    // A result outside 0 to 3, such as -1 for no button, changes nothing. The window is checked
    // because messages were handled while the dialog was open.
    if (code < 0 || code > 3 || !::IsWindow(m_hWnd)) return;
    MarkModified(DATA_PART_POINTS);
    // The code goes to all selected points, not just to the one the dialog was opened for.
    for (int row = m_List.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = m_List.GetNextItem(row, LVNI_SELECTED))
        if (IsPoint(m_FirstNumber + row)) g_RndPoints[m_FirstNumber + row].flag3 = static_cast<int16_t>(code);
    m_List.Invalidate();
}

void CRndList::OnCopyTable() { CopyPointTable(m_hWnd); }

void CRndList::OnPaste()
{
    if (PointTableBusy()) return;
    // A negative result ends the handler without a refresh.
    if (PastePointTable(m_hWnd) < 0 || !::IsWindow(m_hWnd)) return;
    if (g_MainView) {
        g_RedrawFlags = -1;
        RedrawViewNow(false);
    }
    RefreshWindow();
    // A table opened on few points would stay short after a paste: with no points it starts with 0
    // - 1 + 2 = 1 row. The row count is worked out again from the new number of points.
    if (m_RowCount < ROWS_AT_OPENING) {
        m_RowCount = OpeningRowCount();
        m_CountText.Format("%d", static_cast<int>(m_RowCount));
        SetDlgItemText(IDC_COUNT, m_CountText);
        RefillTable(m_RowCount);
    }
    m_List.SetFocus();
}

void CRndList::OnClose()
{
    if (PointTableBusy()) return;   // the copy that runs was started from this window
    // Cleared before the redraw so that the view drops its mark. PostNcDestroy then finds 0 and
    // does not redraw a second time.
    g_RndListSel = 0;
    RedrawViewNow(true);
    SetCursor(LoadCursor(nullptr, IDC_WAIT));
    m_List.DeleteAllItems();
    if (CWnd* frame = AfxGetMainWnd(); frame && ::IsWindow(frame->m_hWnd)) frame->SetFocus();
    // Has to stay the last statement, since it leads to PostNcDestroy, where the object is
    // deleted.
    DestroyWindow();
}

// ---- Selection from outside, focus ------------------------------------------------------------------

void CRndList::OnTimer(UINT_PTR id)
{
    // The id is a point number sent by CEModeRndList::OnLButtonUp, not a timer.
    const int64_t n = static_cast<int64_t>(id);
    g_RndListSel = 0;
    // Only a point among the rows shown is taken: with first number 21 and 10 rows, 21 to 30.
    // Other numbers leave nothing selected, and the table does not move to them.
    if (n >= m_FirstNumber && n <= static_cast<int64_t>(m_FirstNumber) + m_RowCount - 1) {
        g_RndListSel = static_cast<int32_t>(n);
        SetNumberText("%d", g_RndListSel);
        SelectNumberRow();
        m_List.Invalidate(TRUE);
        // The list is painted at once so that the line MarkFocusedRow draws next is not wiped by a
        // pending repaint.
        m_List.UpdateWindow();
        MarkFocusedRow();
    }
    CDialogEx::OnTimer(id);
}

void CRndList::RestartMode()
{
    HideAlphaMessage();
    // When RestartModeOnFocus returns false the view is left undrawn.
    if (!RestartModeOnFocus(MODE_RND_LIST, &g_RndListDlg)) return;
    g_RedrawFlags = -1;
    RedrawViewNow(false);
}

void CRndList::OnSetFocus(CWnd* old)
{
    CDialogEx::OnSetFocus(old);
    RestartMode();
}

void CRndList::OnActivate(UINT state, CWnd* other, BOOL minimized)
{
    CDialogEx::OnActivate(state, other, minimized);
    // Activation is handled as well as focus, because the focus usually goes to a control inside
    // the dialog, and then the dialog itself gets no WM_SETFOCUS.
    if (state != WA_INACTIVE) RestartMode();
}
