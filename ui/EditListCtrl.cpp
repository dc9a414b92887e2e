/*
 * Turns a report list into a grid whose cells are edited in place by a single child edit moved
 * over the cell. A click or key leads to StartEditAt, and EndEdit hides the editor, gives changed
 * text to m_OnEditCommit and writes the cell. Clicks, drags and edits set the anchor and current
 * corners of the cell selection, which DrawCell paints. Column flags and row colours lie beside
 * the list: flags must be inserted and deleted along with their columns, while list notifications
 * keep the row colours in step. Callbacks may destroy the window, hence the IsWindow tests.
 */
#include "ui/EditListCtrl.h"

#include "ui/TypedText.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr COLORREF HEADER_COLUMN_BACK = 0x808080;
constexpr COLORREF HEADER_COLUMN_TEXT = 0xFFFFFF;
constexpr COLORREF GRID_BACKGROUND = RGB(212, 208, 200);
// DrawCell insets the text by these and CellTextMargin adds them up, so a measured width fits the
// drawn text.
constexpr int TEXT_INSET_LEFT = 4, TEXT_INSET_RIGHT = 6;
constexpr int NEAR_TOP_UP = 40;          // Up from a cell this close to the top scrolls
constexpr int NEAR_BOTTOM = 15;          // a cell or drag point this close to the bottom scrolls down
constexpr int NEAR_TOP_DRAG = 27;        // a drag point this close to the top (the header) scrolls up
constexpr int RESERVED_ROW_COLORS = 1000;
constexpr int RESERVED_CELL_COLORS = 100;
constexpr int CHECK_PEN_WIDTH = 2;
// State images count from 1: 1 is the empty box, 2 the ticked one.
constexpr UINT STATE_CHECKED = 2;        // state image of a checked row

// A column heading without the blanks that place it.
std::string TrimmedHeading(const std::string& heading)
{
    const size_t first = heading.find_first_not_of(' ');
    // A heading of blanks only must leave here, since substr throws when it starts at npos.
    if (first == std::string::npos) return {};
    return heading.substr(first, heading.find_last_not_of(' ') - first + 1);
}

} // namespace

// ---- The editor ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CEditForEditListCtrl, CEdit)
    ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

void CEditForEditListCtrl::OnKillFocus(CWnd* next)
{
    // Moving the focus elsewhere takes the text as typed. If no edit is in progress, EndEdit
    // returns without calling back.
    if (m_Owner) m_Owner->EndEdit(true);
    CEdit::OnKillFocus(next);
    // The commit callback may have destroyed the grid and this child with it.
    if (::IsWindow(m_hWnd)) ShowWindow(SW_HIDE);
}

// ---- Construction ------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(EditListCtrl, CFitListCtrl)

BEGIN_MESSAGE_MAP(EditListCtrl, CFitListCtrl)
    ON_NOTIFY_REFLECT(NM_CLICK, OnClick)
    ON_NOTIFY_REFLECT(NM_DBLCLK, OnDblClick)
    ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, OnCustomDraw)
    ON_NOTIFY_REFLECT(LVN_BEGINDRAG, OnBeginDrag)
    ON_NOTIFY_REFLECT(LVN_ITEMCHANGED, OnItemChanged)
    ON_NOTIFY_REFLECT(LVN_INSERTITEM, OnInsertItem)
    ON_NOTIFY_REFLECT(LVN_DELETEITEM, OnDeleteItem)
    ON_NOTIFY_REFLECT(LVN_DELETEALLITEMS, OnDeleteAllItems)
    ON_NOTIFY(HDN_ENDTRACK, 0, OnHeaderEndTrack)
    ON_NOTIFY(HDN_DIVIDERDBLCLICK, 0, OnHeaderDividerDblClick)
    ON_WM_SIZE()
    ON_WM_MOUSEWHEEL()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
    ON_WM_ERASEBKGND()
    ON_WM_CTLCOLOR()
    ON_WM_CONTEXTMENU()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

EditListCtrl::EditListCtrl()
{
    m_RowColors.reserve(RESERVED_ROW_COLORS);
    m_CellColors.reserve(RESERVED_CELL_COLORS);
    m_CheckPen.CreatePen(PS_SOLID, CHECK_PEN_WIDTH, COLORREF{0x000000});
    m_Editor.m_Owner = this;
    m_SelRect.SetRectEmpty();
    m_EditorRect.SetRectEmpty();
}

// The editor member is destroyed after this body, and a focus loss during that time must not reach
// a grid that is half gone.
EditListCtrl::~EditListCtrl() { m_Editor.m_Owner = nullptr; }

BOOL EditListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CListCtrl::Create(style, rect, parent, id);
}

void EditListCtrl::DrawCellText(CDC* dc, const char* text, int length, RECT* rect, UINT format)
{
    (void)length;
    // With -1 DrawText measures the null-terminated text itself, so length is not needed.
    dc->DrawText(text, -1, rect, format);
}

// May be called at any time: it does nothing without a list window or when the editor exists.
// After a failed Create m_EditorCreated stays false, so the next call tries again.
void EditListCtrl::EnsureEditor()
{
    if (m_EditorCreated || !::IsWindow(m_hWnd)) return;
    const CRect start(10, 10, 100, 100);
    if (!m_Editor.Create(WS_CHILD | WS_TABSTOP | ES_AUTOHSCROLL | WS_DISABLED, start, this, EDITOR_ID)) return;
    m_EditorCreated = true;
    m_Editor.SetFont(GetFont());
    m_Editor.ShowWindow(SW_HIDE);
}

// ---- Columns and rows ------------------------------------------------------------------------

namespace {

// The flag for a column about to be inserted at column: appended (set only as
// the first), or a clear one between columns.
void InsertFlag(std::vector<bool>& flags, int column)
{
    // The first flag is set whatever column is named. From {true, false}, column 2 or above
    // appends false, and column 0 gives {false, true, false}: the set flag moves along with its
    // column.
    if (flags.empty() || column >= static_cast<int>(flags.size())) {
        flags.push_back(flags.empty());
        return;
    }
    flags.insert(flags.begin() + std::max(0, column), false);
}

} // namespace

void EditListCtrl::InsertReadOnlyFlag(int column) { InsertFlag(m_ReadOnly, column); }

void EditListCtrl::InsertAlignFlag(int column) { InsertFlag(m_LeftAlign, column); }

// True only when both flags exist; with one column that flag is set and the result is still false.
bool EditListCtrl::LeftAlignFirstTwoColumns()
{
    if (m_LeftAlign.empty()) return false;
    m_LeftAlign[0] = true;
    if (m_LeftAlign.size() < 2) return false;
    m_LeftAlign[1] = true;
    return true;
}

// Flags are found by column index, so the first of each vector must go too, or the later columns
// would take their neighbours' flags.
void EditListCtrl::DeleteFirstColumn()
{
    if (!m_ReadOnly.empty()) m_ReadOnly.erase(m_ReadOnly.begin());
    if (!m_LeftAlign.empty()) m_LeftAlign.erase(m_LeftAlign.begin());
    DeleteColumn(0);
}

void EditListCtrl::ResetColumns(int n)
{
    HideEdit();
    const int columns = GetColumnCount();
    if (columns <= 0) return;
    // Deleted from the last one down, so the indexes still to be visited do not shift.
    for (int c = columns - 1; c >= 0; --c) DeleteColumn(c);
    for (int c = 0; c < n; ++c) InsertColumn(c, "", LVCFMT_LEFT);
}

void EditListCtrl::ResetRows(int n)
{
    HideEdit();
    // The notifications this and InsertItem send clear m_RowColors and fill it with default
    // entries, so no colour of an old row is left.
    DeleteAllItems();
    for (int r = 0; r < n; ++r) InsertItem(r, "");
}

void EditListCtrl::ClearAllText()
{
    const int rows = GetItemCount(), columns = GetColumnCount();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) SetItemText(r, c, "");
}

// Item -1 addresses the whole list, so one call deselects the rows.
void EditListCtrl::ClearRowSelection() { SetItemState(-1, 0, LVIS_SELECTED); }

// Column 0 serves as the row heading and cannot be edited. A column with no flag counts as
// editable, and the size test must come before the index.
bool EditListCtrl::IsEditable(int column) const
{
    return column >= 1 && column < GetColumnCount() &&
           !(column < static_cast<int>(m_ReadOnly.size()) && m_ReadOnly[static_cast<size_t>(column)]);
}

// ---- The cell selection ----------------------------------------------------------------------

bool EditListCtrl::HasCellSelection()
{
    // Either flag alone answers true without a look at the corners. Otherwise all four indexes
    // must be set, and a half-set selection is wiped to -1, which is why this query is not const.
    if (m_CellSelActive || m_Dragging || (m_AnchorColumn >= 0 && m_AnchorRow >= 0 && m_CurColumn >= 0 && m_CurRow >= 0))
        return true;
    m_AnchorColumn = m_AnchorRow = m_CurColumn = m_CurRow = -1;
    return false;
}

// A drag may run backwards, so anchor 4 and current 2 give first 2 and last 4. Without a cell
// selection, selected rows count from column 1, past the heading column; -1 means that nothing is
// selected.
int EditListCtrl::GetSelFirstColumn()
{
    if (HasCellSelection()) return std::min(m_AnchorColumn, m_CurColumn);
    return GetNextItem(-1, LVNI_SELECTED) >= 0 ? 1 : -1;
}

int EditListCtrl::GetSelLastColumn()
{
    if (HasCellSelection()) return std::max(m_AnchorColumn, m_CurColumn);
    return GetNextItem(-1, LVNI_SELECTED) >= 0 ? GetColumnCount() - 1 : -1;
}

int EditListCtrl::GetSelFirstRow()
{
    if (HasCellSelection()) return std::min(m_AnchorRow, m_CurRow);
    return GetNextItem(-1, LVNI_SELECTED);
}

int EditListCtrl::GetSelLastRow()
{
    if (HasCellSelection()) return std::max(m_AnchorRow, m_CurRow);
    return GetNextItem(-1, LVNI_SELECTED | LVNI_ABOVE);
}

void EditListCtrl::ClearCellSelection()
{
    // Must come before SetRectEmpty, or the old highlight would stay on the screen.
    if (!m_SelRect.IsRectEmpty()) InvalidateRect(&m_SelRect);
    m_CellSelActive = false;
    m_Dragging = false;
    m_AnchorColumn = m_AnchorRow = m_CurColumn = m_CurRow = -1;
    m_SelRect.SetRectEmpty();
}

bool EditListCtrl::InCellSelection(int row, int column)
{
    // OnBeginDrag sets the corners while m_CellSelActive is still false, so nothing is highlighted
    // until the mouse moves.
    if (!m_CellSelActive || !HasCellSelection()) return false;
    return row >= std::min(m_AnchorRow, m_CurRow) && row <= std::max(m_AnchorRow, m_CurRow) &&
           column >= std::min(m_AnchorColumn, m_CurColumn) && column <= std::max(m_AnchorColumn, m_CurColumn);
}

// The union of the cells of both corners is repainted and remembered.
void EditListCtrl::InvalidateCells(int row0, int column0, int row1, int column1)
{
    if (row0 < 0 || row1 < 0 || column0 < 0 || column1 < 0) return;
    CRect area = GetCellRect(row0, column0);
    area.UnionRect(&area, GetCellRect(row1, column1));
    m_SelRect = area;
    InvalidateRect(&area);
}

// ---- Geometry --------------------------------------------------------------------------------

CRect EditListCtrl::GetCellRect(int row, int column) const
{
    CRect r;
    // For column 0 the list returns the bounds of the whole row, so the right edge is cut back to
    // where column 1 begins.
    if (column == 0) {
        GetItemRect(row, &r, LVIR_BOUNDS);
        CRect next;
        if (GetColumnCount() > 1 && GetSubItemRect(row, 1, LVIR_LABEL, next)) r.right = next.left;
        return r;
    }
    GetSubItemRect(row, column, LVIR_LABEL, r);
    return r;
}

// Takes the top row's height for the whole list; 0 for an empty list, which ScrollRowToTop takes
// as nothing to scroll.
int EditListCtrl::RowHeight() const
{
    CRect r;
    return (GetItemCount() > 0 && GetItemRect(GetTopIndex(), &r, LVIR_BOUNDS)) ? r.Height() : 0;
}

void EditListCtrl::ScrollRowToTop(int row)
{
    const int h = RowHeight();
    if (h <= 0) return;
    const int maxTop = std::max(0, GetItemCount() - GetCountPerPage());
    // One row is left in view above the target. With 100 rows and 20 to a page, row 50 puts 49 at
    // the top, while row 95 is held to 80. Scroll takes pixels, hence the factor h below.
    const int top = std::clamp(row - 1, 0, maxTop);
    Scroll(CSize(0, (top - GetTopIndex()) * h));
}

// The row and column under a client point; -1 off the cells.
int EditListCtrl::CellUnder(CPoint point, int* column) const
{
    LVHITTESTINFO info{};
    info.pt = point;
    const int row = static_cast<int>(SendMessage(LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&info)));
    *column = row >= 0 ? info.iSubItem : -1;
    return row;
}

// ---- The editor --------------------------------------------------------------------------------

bool EditListCtrl::IsEditing() const
{
    // There is no flag for an edit in progress: a visible, enabled editor is one. Visibility takes
    // in the parents, so once the grid or its dialog is hidden EndEdit no longer finds an edit to
    // commit.
    return m_EditorCreated && ::IsWindow(m_Editor.m_hWnd) && m_Editor.IsWindowVisible() && m_Editor.IsWindowEnabled();
}

// Drops the typed text. Once the editor is hidden IsEditing is false, so the EndEdit that its
// focus loss calls returns at once. Code that wants the text kept must call EndEdit(true) first.
void EditListCtrl::HideEdit()
{
    if (!m_EditorCreated || !::IsWindow(m_Editor.m_hWnd)) return;
    m_Editor.ShowWindow(SW_HIDE);
    m_Editor.EnableWindow(FALSE);
}

void EditListCtrl::EndEdit(bool commit)
{
    // While editing is disabled nothing typed is taken, whatever commit says.
    if (m_EditDisabled) {
        HideEdit();
        return;
    }
    // Only an edit in progress ends, once: the focus loss that hiding causes finds none.
    if (!IsEditing() || m_EditRow < 0 || m_EditColumn < 0) return;
    const CString old = GetItemText(m_EditRow, m_EditColumn);
    CString text;
    m_Editor.GetWindowText(text);
    // Copied because the callback below may start another edit, which sets both fields anew.
    const int row = m_EditRow, column = m_EditColumn;
    // Hidden ahead of the refusal and the callback: a message box shown there takes the focus, and
    // must not find an edit to commit a second time.
    HideEdit();
    // A cell left with the text it shows is not taken back: the text may be the
    // value rounded (three or five decimals), and the value stays as it is.
    const bool changed = commit && m_OnEditCommit && text != old;
    // Text with characters the program's text lacks (each came as '?') is no
    // text the user gave: refused naming the column, the cell keeps its text.
    if (changed && RefuseTextNotHeld(m_Editor.m_hWnd, TrimmedHeading(ColumnHeading(column)).c_str())) {
        SetItemText(row, column, old);
        return;
    }
    if (changed) {
        // The cell is written after the callback, so anything the callback itself puts into this
        // cell is replaced by text. Without a callback nothing is taken and the cell keeps its old
        // text.
        m_OnEditCommit(row, column, text);
        if (::IsWindow(m_hWnd)) SetItemText(row, column, text);
    } else {
        SetItemText(row, column, old);
    }
}

// Tells whether an arrow key belongs to the text or to the grid. In "123" a selection of 0 to 3
// gives false and the arrow leaves the cell; a caret at 3 gives true, so the arrow stays in the
// editor. Since StartEditAt selects the whole text, arrows walk from cell to cell until something
// is typed.
bool EditListCtrl::CaretInsideText() const
{
    if (!IsEditing()) return false;
    CString text;
    m_Editor.GetWindowText(text);
    if (text.IsEmpty()) return false;
    int start = 0, end = 0;
    m_Editor.GetSel(start, end);
    if (start < 0 || end < start) return false;
    return start != 0 || end < text.GetLength();
}

// Searches the given row from column on, then the rows below from column 1. A row past the end
// gives false and leaves both results untouched.
bool EditListCtrl::FindNextEditableCell(int row, int column, int* outRow, int* outColumn) const
{
    const int rows = GetItemCount(), columns = GetColumnCount();
    for (int r = row; r < rows && r >= 0; ++r) {
        for (int c = (r == row ? std::max(column, 1) : 1); c < columns; ++c) {
            if (IsEditable(c)) {
                *outRow = r;
                *outColumn = c;
                return true;
            }
        }
    }
    return false;
}

void EditListCtrl::StartEditAt(int row, int column)
{
    // An edit still open is dropped, so a caller that wants its text must commit first, as
    // MoveEditTo does.
    if (IsEditing()) EndEdit(false);
    if (row < 0 || row >= GetItemCount() || !IsEditable(column)) return;
    EnsureEditor();
    if (!m_EditorCreated) return;
    m_EditRow = row;
    m_EditColumn = column;
    m_AnchorRow = m_CurRow = row;
    m_AnchorColumn = m_CurColumn = column;
    m_CellSelActive = true;
    // Lets OnMouseMove widen the selection from this cell while the left button is down.
    m_Dragging = true;

    CRect cell;
    GetSubItemRect(row, column, LVIR_LABEL, cell);
    const bool checkBoxes = (GetExtendedStyle() & LVS_EX_CHECKBOXES) != 0;
    // A cell of 100, 40 to 180, 60 gives 101, 40 to 180, 58, or a bottom of 59 with check boxes.
    // OnCustomDraw compares against this left and top, and OnHeaderEndTrack sets the same left, so
    // the three must change together.
    m_EditorRect.SetRect(cell.left + 1, cell.top, cell.right, cell.bottom - 1 - (checkBoxes ? 0 : 1));
    m_Editor.MoveWindow(&m_EditorRect);
    // m_EditDisabled is tested after this call, so a callback that sets it keeps the editor from
    // showing on this cell.
    if (m_OnEditorPlaced) m_OnEditorPlaced(row, column);
    if (!::IsWindow(m_hWnd)) return;
    m_Editor.SetWindowText(GetItemText(row, column));
    if (m_EditDisabled) return;
    if (m_OnEditStarting) m_OnEditStarting(row, column);
    if (!::IsWindow(m_hWnd)) return;
    // Enabled before SetFocus, because a disabled window cannot take the focus.
    m_Editor.EnableWindow(TRUE);
    m_Editor.ShowWindow(SW_SHOW);
    m_Editor.SetFocus();
    m_Editor.SetSel(0, -1);
    m_Editor.SendMessage(EM_SCROLLCARET);
}

// A keyboard move: the edit is committed and the target cell edited.
void EditListCtrl::MoveEditTo(int row, int column)
{
    EndEdit(true);
    if (!::IsWindow(m_hWnd)) return;
    // Noted as OnDblClick notes a clicked cell, so m_LastNotify follows keyboard moves too.
    m_LastNotify.iItem = row;
    m_LastNotify.iSubItem = column;
    StartEditAt(row, column);
}

BOOL EditListCtrl::PreTranslateMessage(MSG* msg)
{
    // The editor's keys pass here on their way up to the dialog, so Return and Escape are used
    // before the dialog can take them for its OK and Cancel.
    if (msg->message == WM_KEYDOWN && m_EditorCreated && msg->hwnd == m_Editor.m_hWnd &&
        HandleEditorKey(static_cast<UINT>(msg->wParam)))
        return TRUE;
    return CListCtrl::PreTranslateMessage(msg);
}

// The editor's keys; true when swallowed.
bool EditListCtrl::HandleEditorKey(UINT key)
{
    // Cell and rectangle are read before any move: MoveEditTo changes m_EditRow and m_EditColumn,
    // and the scroll tests need the place of the cell that was left.
    const int row = m_EditRow, column = m_EditColumn;
    const int rows = GetItemCount(), lastColumn = GetColumnCount() - 1;
    CRect old;
    if (row >= 0 && column >= 0) GetSubItemRect(row, column, LVIR_LABEL, old);
    CRect client;
    GetClientRect(&client);
    switch (key) {
    case VK_RETURN: {
        if (row < 0 || column < 0) return true;
        int nextRow = -1, nextColumn = -1;
        // Goes right along the row, then on to the rows below; from the last column the search
        // starts in the next row.
        const bool found = column < lastColumn ? FindNextEditableCell(row, column + 1, &nextRow, &nextColumn)
                                               : FindNextEditableCell(row + 1, 1, &nextRow, &nextColumn);
        if (!found) {
            EndEdit(true);
            return true;
        }
        MoveEditTo(nextRow, nextColumn);
        // Scrolls only when the edit left a row near the bottom. ScrollRowToTop takes one off its
        // argument, so + 2 moves the list down by a single row.
        if (::IsWindow(m_hWnd) && nextRow > row && old.bottom >= client.bottom - NEAR_BOTTOM)
            ScrollRowToTop(GetTopIndex() + 2);
        return true;
    }
    case VK_ESCAPE:
        if (!IsEditing()) return false;
        // The edit stays open with the cell's own text, so a commit that follows finds no change
        // and does not call back.
        if (row >= 0 && column >= 0) m_Editor.SetWindowText(GetItemText(row, column));
        m_Editor.SetFocus();
        m_Editor.SetSel(0, -1);
        return true;
    case VK_F2:
        if (!IsEditing()) return false;
        m_Editor.SetFocus();
        // A start of -1 removes the selection, which makes CaretInsideText true for any text, so
        // the arrows then move within it.
        m_Editor.SetSel(-1, 0);
        return true;
    case VK_LEFT:
    case VK_RIGHT: {
        if (row < 0 || (key == VK_LEFT && column <= 1) || (key == VK_RIGHT && column >= lastColumn)) return false;
        if (CaretInsideText()) return false;
        // The neighbour is taken as it is, with no search as for Return: if it is read-only, the
        // edit is committed and no new one starts.
        MoveEditTo(row, key == VK_LEFT ? column - 1 : column + 1);
        return true;
    }
    case VK_UP:
    case VK_DOWN: {
        if (row < 0 || (key == VK_UP && row == 0) || (key == VK_DOWN && row >= rows - 1)) return false;
        if (CaretInsideText()) return false;
        const int target = key == VK_UP ? row - 1 : row + 1;
        MoveEditTo(target, column);
        if (!::IsWindow(m_hWnd)) return true;
        // With target 8, row 7 becomes the top, so a row stays visible above the new cell.
        if (key == VK_UP && old.top - client.top < NEAR_TOP_UP) ScrollRowToTop(target);
        if (key == VK_DOWN && (client.bottom - old.top <= NEAR_BOTTOM || client.bottom - old.bottom <= NEAR_BOTTOM))
            ScrollRowToTop(GetTopIndex() + 2);
        return true;
    }
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
        // Hidden before the focus moves, so the typed text is dropped; the list then gets the key
        // and pages or jumps itself.
        HideEdit();
        SetFocus();
        SendMessage(WM_KEYDOWN, key, 0);
        return true;
    default: return false;
    }
}

// ---- Clicks --------------------------------------------------------------------------------------

void EditListCtrl::OnClick(NMHDR* nm, LRESULT* result)
{
    *result = 0;
    auto* item = reinterpret_cast<NMITEMACTIVATE*>(nm);
    EnsureEditor();
    if (m_EditDisabled) HideEdit();
    // A press in the list normally moves the focus there first, and OnKillFocus has then taken the
    // text; an edit still open here is dropped.
    if (IsEditing()) EndEdit(false);
    const int row = item->iItem, column = item->iSubItem;
    if (row < 0 || column < 0) {
        ClearCellSelection();
        return;
    }
    HideEdit();
    m_EditRow = row;
    m_EditColumn = column;
    GetSubItemRect(row, column, LVIR_LABEL, m_EditorRect);
    if (IsEditable(column)) {
        m_AnchorRow = m_CurRow = row;
        m_AnchorColumn = m_CurColumn = column;
        m_CellSelActive = true;
        m_Dragging = true;
        // Cell and row selection exclude each other: a click on an editable cell deselects its
        // row, and a click on another column selects the row and clears the cells.
        SetItemState(row, 0, LVIS_SELECTED);
        InvalidateCells(row, column, row, column);
        if (m_OnCellClicked) m_OnCellClicked(row, column);
    } else {
        const bool ctrl = (item->uKeyFlags & LVKF_CONTROL) != 0;
        // With Ctrl the list has already toggled the row, so one just toggled off is left off.
        if (!ctrl || (GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED))
            SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        ClearCellSelection();
        if (m_OnCellClicked) m_OnCellClicked(row, column);
    }
    // A single click opens the editor too, by way of the double click's handler and the same
    // notification.
    if (::IsWindow(m_hWnd)) OnDblClick(nm, result);
}

void EditListCtrl::OnDblClick(NMHDR* nm, LRESULT* result)
{
    *result = 0;
    if (IsEditing()) EndEdit(false);
    // The structure is copied because it lasts only as long as the notification.
    std::memcpy(&m_LastNotify, nm, sizeof(m_LastNotify));
    const int row = m_LastNotify.iItem, column = m_LastNotify.iSubItem;
    if (row < 0 || !IsEditable(column)) return;
    StartEditAt(row, column);
}

// ---- Dragging a cell range ---------------------------------------------------------------------------

void EditListCtrl::OnBeginDrag(NMHDR* nm, LRESULT* result)
{
    *result = 0;
    const auto* lv = reinterpret_cast<const NMLISTVIEW*>(nm);
    if (lv->iSubItem < 1 || lv->iItem < 0) return;
    // This notification brings an NMLISTVIEW, so only that many bytes are copied; going by the
    // size of m_LastNotify could read past its end.
    std::memcpy(&m_LastNotify, nm, sizeof(NMLISTVIEW));
    ClearRowSelection();
    ClearCellSelection();
    // Set after ClearCellSelection, which puts the corners back to -1 and m_Dragging to false.
    m_AnchorRow = m_CurRow = lv->iItem;
    m_AnchorColumn = m_CurColumn = lv->iSubItem;
    m_Dragging = true;
    // The list let the mouse go for the drag; the grid follows it from here.
    SetCapture();
    m_OwnCapture = true;
}

void EditListCtrl::OnMouseMove(UINT flags, CPoint point)
{
    if (m_Dragging && (flags & MK_LBUTTON) && m_AnchorRow >= 0) {
        m_CellSelActive = true;
        int column = -1;
        const int row = CellUnder(point, &column);
        // Off the cells or over column 0 the last corner is kept, and a move within the same cell
        // repaints nothing.
        if (row >= 0 && column >= 1 && (row != m_CurRow || column != m_CurColumn)) {
            const int oldRow = m_CurRow, oldColumn = m_CurColumn;
            m_CurRow = row;
            m_CurColumn = column;
            CRect area = GetCellRect(m_AnchorRow, m_AnchorColumn);
            area.UnionRect(&area, GetCellRect(row, column));
            // The old corner joins in so that a shrinking range is wiped: with the anchor in row
            // 2, going back from row 6 to row 4 repaints rows 2 to 6.
            if (oldRow >= 0 && oldColumn >= 0) area.UnionRect(&area, GetCellRect(oldRow, oldColumn));
            m_SelRect = area;
            InvalidateRect(&area);
        }
        HideEdit();
        CRect client;
        GetClientRect(&client);
        // Near an edge, one mouse move scrolls one row: top + 2 goes down by one, and the top
        // index itself goes up by one.
        if (point.y >= client.bottom - NEAR_BOTTOM) ScrollRowToTop(GetTopIndex() + 2);
        else if (point.y < client.top + NEAR_TOP_DRAG && GetTopIndex() > 0) ScrollRowToTop(GetTopIndex());
    }
    Default();
}

void EditListCtrl::OnLButtonUp(UINT flags, CPoint point)
{
    // Only the dragging ends; m_CellSelActive and the corners stay, so the range remains selected.
    m_Dragging = false;
    if (m_OwnCapture) {
        m_OwnCapture = false;
        // The capture may have passed to another window since the drag began, and that one must
        // keep it.
        if (GetCapture() == this) ReleaseCapture();
    }
    if (m_OnLButtonUp) m_OnLButtonUp(flags, point);
    if (::IsWindow(m_hWnd)) Default();
}

void EditListCtrl::OnRButtonDown(UINT flags, CPoint point)
{
    (void)flags;
    int column = -1;
    const int row = CellUnder(point, &column);
    if (m_OnRButtonDown) m_OnRButtonDown(row, row >= 0 ? column : -1);
    if (::IsWindow(m_hWnd)) Default();
}

// ---- Rows, check boxes and the header -----------------------------------------------------------

void EditListCtrl::OnItemChanged(NMHDR* nm, LRESULT* result)
{
    *result = 0;
    const auto* lv = reinterpret_cast<const NMLISTVIEW*>(nm);
    if (!(GetExtendedStyle() & LVS_EX_CHECKBOXES) || lv->iItem < 0) return;
    // Only the state image bits tell of the box: unticked to ticked is 0x1000 to 0x2000, while a
    // mere change of selection leaves them equal. Going from 0 to 0x1000, as when a row first gets
    // its box, passes as well.
    if (lv->uNewState != 0 && ((lv->uNewState ^ lv->uOldState) & LVIS_STATEIMAGEMASK) && m_OnCheckChanged)
        m_OnCheckChanged(lv->iItem);
}

void EditListCtrl::OnInsertItem(NMHDR* nm, LRESULT* result)
{
    *result = 0;
    const int row = reinterpret_cast<const NMLISTVIEW*>(nm)->iItem;
    // Keeps entry n belonging to row n; a row number past the end is held to the size, which
    // appends.
    const size_t at = static_cast<size_t>(std::clamp(row, 0, static_cast<int>(m_RowColors.size())));
    m_RowColors.insert(m_RowColors.begin() + static_cast<std::ptrdiff_t>(at), stRowColor{});
}

void EditListCtrl::OnDeleteItem(NMHDR* nm, LRESULT* result)
{
    *result = 0;
    const int row = reinterpret_cast<const NMLISTVIEW*>(nm)->iItem;
    if (row >= 0 && row < static_cast<int>(m_RowColors.size())) m_RowColors.erase(m_RowColors.begin() + row);
}

void EditListCtrl::OnDeleteAllItems(NMHDR*, LRESULT* result)
{
    m_RowColors.clear();
    *result = TRUE;   // no LVN_DELETEITEM for every row
}

// The header tells the width after it was set: the editor goes where its cell now is.
void EditListCtrl::OnHeaderEndTrack(NMHDR*, LRESULT* result)
{
    *result = 0;
    if (!IsEditing() || m_EditRow < 0 || m_EditColumn < 0) return;
    CRect cell;
    GetSubItemRect(m_EditRow, m_EditColumn, LVIR_LABEL, cell);
    // Only the sides follow a new width. The + 1 matches StartEditAt; without it the next paint
    // would take the cell as scrolled away and hide the editor.
    m_EditorRect.left = cell.left + 1;
    m_EditorRect.right = cell.right;
    m_Editor.MoveWindow(&m_EditorRect);
    Invalidate();
}

void EditListCtrl::OnHeaderDividerDblClick(NMHDR*, LRESULT* result)
{
    *result = 0;
    if (IsEditing()) HideEdit();
}

// ---- Size, scrolling, background, colours, menu -------------------------------------------------------

void EditListCtrl::OnSize(UINT type, int cx, int cy)
{
    (void)type;
    (void)cx;
    (void)cy;
    Default();
    // Read before EnsureEditor, which may set m_EditorCreated during this very call.
    const bool had = m_EditorCreated;
    EnsureEditor();
    if (had) Invalidate();
}

BOOL EditListCtrl::OnMouseWheel(UINT, short, CPoint)
{
    // The editor does not follow the rows, so it goes before the list scrolls, and the typed text
    // with it. The two scroll bar handlers do the same.
    if (IsEditing()) HideEdit();
    Default();
    return TRUE;
}

void EditListCtrl::OnHScroll(UINT, UINT, CScrollBar*)
{
    if (IsEditing()) HideEdit();
    Default();
}

void EditListCtrl::OnVScroll(UINT, UINT, CScrollBar*)
{
    if (IsEditing()) HideEdit();
    Default();
}

BOOL EditListCtrl::OnEraseBkgnd(CDC* dc)
{
    CRect all;
    GetClientRect(&all);
    dc->FillSolidRect(&all, GRID_BACKGROUND);
    // TRUE says the background is done, so the list does not erase it again in its own colour.
    return TRUE;
}

HBRUSH EditListCtrl::OnCtlColor(CDC* dc, CWnd* wnd, UINT kind)
{
    const HBRUSH brush = CListCtrl::OnCtlColor(dc, wnd, kind);
    // A child edit asks its parent for its colours; the brush returned fills the part of the
    // editor outside the text.
    if (m_EditorCreated && wnd && wnd->m_hWnd == m_Editor.m_hWnd) {
        dc->SetBkColor(m_EditorBack);
        dc->SetTextColor(m_EditorText);
    }
    return brush;
}

void EditListCtrl::OnContextMenu(CWnd*, CPoint point)
{
    if (IsEditing()) EndEdit(false);
    HideEdit();
    if (m_MenuItems.empty()) return;
    CMenu menu;
    if (!menu.CreatePopupMenu()) return;
    for (const stListMenuItem& item : m_MenuItems) menu.AppendMenu(MF_STRING, item.id, item.text.c_str());
    // TPM_RETURNCMD returns the chosen id here in place of sending a command; 0 means the menu was
    // closed without a choice.
    const UINT chosen = static_cast<UINT>(menu.TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON, point.x, point.y, this));
    if (chosen == 0) return;
    for (const stListMenuItem& item : m_MenuItems) {
        // An item whose data is 0 is passed over, and the search goes on to a later one with the
        // same id.
        if (item.id != chosen || item.data == 0) continue;
        const stListMenuItem copy = item;   // the callback may change the list of items
        if (copy.callback) copy.callback(copy.data, copy);
        return;
    }
}

// ---- Column widths ---------------------------------------------------------------------------

int EditListCtrl::CellTextMargin(int column) const
{
    int margin = TEXT_INSET_LEFT + TEXT_INSET_RIGHT;
    // DrawCell's box is as wide as the row is high, so a row height of 18 makes the margin 4 + 6 +
    // 18 = 28.
    if (column == 0 && (GetExtendedStyle() & LVS_EX_CHECKBOXES)) margin += RowHeight();
    return margin;
}

// ---- Drawing ---------------------------------------------------------------------------------------

void EditListCtrl::OnCustomDraw(NMHDR* nm, LRESULT* result)
{
    auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(nm);
    // Painting comes in stages, and the answer to one asks for the next: whole list, row, then
    // cell. CDRF_SKIPDEFAULT at the end keeps the list from painting its own text over the cell.
    switch (cd->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
        // The list scrolled away from the edit cell: the editor goes.
        if (IsEditing() && m_EditRow >= 0 && m_EditColumn >= 0) {
            CRect cell;
            GetSubItemRect(m_EditRow, m_EditColumn, LVIR_LABEL, cell);
            if (cell.left + 1 != m_EditorRect.left || cell.top != m_EditorRect.top) HideEdit();
        }
        *result = CDRF_NOTIFYITEMDRAW;
        return;
    case CDDS_ITEMPREPAINT: *result = CDRF_NOTIFYSUBITEMDRAW; return;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
        DrawCell(cd);
        *result = CDRF_SKIPDEFAULT;
        return;
    default: *result = CDRF_DODEFAULT; return;
    }
}

void EditListCtrl::DrawCell(NMLVCUSTOMDRAW* cd)
{
    const int row = static_cast<int>(cd->nmcd.dwItemSpec);
    const int column = cd->iSubItem;
    // A wrapper of the paint's context for this cell only (no temporary object is left behind).
    CDC paintDc;
    paintDc.Attach(cd->nmcd.hdc);
    CDC* dc = &paintDc;
    CRect cell(cd->nmcd.rc);

    const bool cellSelection = HasCellSelection();
    // While a cell selection exists, a selected row loses its selection as it is drawn, so the two
    // are not shown together.
    if (cellSelection && (GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED)) SetItemState(row, 0, LVIS_SELECTED);

    COLORREF back = 0xFFFFFF, text = 0x000000;
    const bool readOnly = column < static_cast<int>(m_ReadOnly.size()) && m_ReadOnly[static_cast<size_t>(column)];
    // The first match wins, so a read-only column does not show row, checked or cell colours. In
    // the last branch a later step overrides an earlier one: row colour, checked row, single cell.
    if (column == 0) {
        back = HEADER_COLUMN_BACK;
        text = HEADER_COLUMN_TEXT;
    } else if (cellSelection && InCellSelection(row, column)) {
        back = m_CellSelBack;
        text = m_CellSelText;
    } else if (GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED) {
        back = m_SelRowBack;
        text = m_SelRowText;
    } else if (readOnly) {
        back = 0xFFFFFF;
        text = 0x000000;
    } else {
        if (row >= 0 && row < static_cast<int>(m_RowColors.size())) {
            back = m_RowColors[static_cast<size_t>(row)].back;
            text = m_RowColors[static_cast<size_t>(row)].text;
        }
        if (m_ColorCheckedRows && GetCheck(row)) {
            back = m_CheckedBack;
            text = m_CheckedText;
        }
        // Searched from the back, so of several entries for one cell the one nearest the end
        // counts.
        for (auto it = m_CellColors.rbegin(); it != m_CellColors.rend(); ++it) {
            if (it->row == row && it->column == column) {
                back = it->back;
                text = it->text;
                break;
            }
        }
    }
    dc->FillSolidRect(&cell, back);
    dc->SetTextColor(text);
    dc->SetBkMode(TRANSPARENT);

    CRect textRect = cell;
    if (column == 0 && (GetExtendedStyle() & LVS_EX_CHECKBOXES)) {
        // The box: an h x h white square with a 2-pixel frame, ticked when checked.
        const int h = cell.Height();
        const CRect box(cell.left, cell.top, cell.left + h, cell.top + h);
        dc->FillSolidRect(&box, 0xFFFFFF);
        // The old pen is put back below, as the context belongs to the list and must not keep
        // m_CheckPen selected.
        const HGDIOBJ oldPen = ::SelectObject(dc->m_hDC, m_CheckPen.GetSafeHandle());
        const POINT frame[] = {{box.left + 3, box.top + 3},     {box.left + h - 3, box.top + 3},
                               {box.left + h - 3, box.top + h - 4}, {box.left + 3, box.top + h - 4},
                               {box.left + 3, box.top + 2}};
        dc->Polyline(frame, 5);
        // The state image number lies in bits 12 to 15, so 0x2000 gives 2.
        if (STATEIMAGEMASKTOINDEX(GetItemState(row, LVIS_STATEIMAGEMASK)) == STATE_CHECKED) {
            // The tick scales with the row: for h = 20 it runs from 6, 9 through 8, 11 to 13, 6
            // within the box.
            const POINT tick[] = {{box.left + static_cast<int>(0.3 * h), box.top + static_cast<int>(0.47 * h)},
                                  {box.left + static_cast<int>(0.4 * h), box.top + static_cast<int>(0.58 * h)},
                                  {box.left + static_cast<int>(0.65 * h), box.top + static_cast<int>(0.3 * h)}};
            dc->Polyline(tick, 3);
        }
        ::SelectObject(dc->m_hDC, oldPen);
        textRect.left = box.right;
    }
    textRect.left += TEXT_INSET_LEFT;
    textRect.right -= TEXT_INSET_RIGHT;
    // A column without a flag is drawn to the right; column 0 is drawn to the left whatever its
    // flag.
    const bool left = column == 0 || (column < static_cast<int>(m_LeftAlign.size()) && m_LeftAlign[static_cast<size_t>(column)]);
    const CString label = GetItemText(row, column);
    DrawCellText(dc, label, -1, &textRect, FIT_CELL_TEXT | (left ? 0u : DT_RIGHT));
    // The destructor of paintDc would delete a context still attached, and this one is the list's.
    // A return added above must detach as well.
    paintDc.Detach();
}
