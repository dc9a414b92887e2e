#pragma once
// The editable grid of the list dialogs (IP points, stations, contour levels,
// section and slice lists ...): a report-view list whose column 0 is a grey
// row header and whose other cells are edited in place by a small edit box.
// It adds a rectangular cell selection made by dragging, colours per row and
// per cell, read-only and alignment flags per column, keyboard moves from
// cell to cell, check boxes in column 0 and a pop-up menu of the owner's
// items. The grid keeps no data of its own beyond the cell texts: the owner
// fills the texts and keeps its data in step through the callbacks.
//
// How an owner uses it:
//   1. In the template: CustomControl(id, WC_LISTVIEW, LVS_REPORT | WS_BORDER
//      | WS_TABSTOP ...); in the dialog a member EditListCtrl bound with
//      DDX_Control (or EditListCtrl::Create for a grid made at run time).
//   2. Columns: for each column i, InsertReadOnlyFlag(i), InsertAlignFlag(i),
//      then InsertColumn(i, title, LVCFMT_CENTER, 60). Column 0 is the
//      read-only, left-aligned row header; later columns are editable and
//      right-aligned until the owner changes m_ReadOnly / m_LeftAlign.
//   3. Rows: ResetRows(n), then SetItemText for every cell.
//   4. Callbacks (all optional; row and column -1 for none):
//        m_OnEditCommit(row, column, text&): an edit ended with commit with
//          a text other than the cell's; the owner checks or reformats text,
//          which then becomes the cell's text. Without it no edit is ever
//          stored. A cell left as it was shown is never committed: its text
//          may show the owner's value rounded. Text typed with characters the
//          program's text lacks never reaches it: the grid refuses it, naming
//          the column, and the cell keeps its text.
//        m_OnEditStarting, m_OnEditorPlaced, m_OnCellClicked (row, column),
//        m_OnLButtonUp (flags, point), m_OnRButtonDown (row, column),
//        m_OnCheckChanged (row, with LVS_EX_CHECKBOXES).
//   5. Copying: GetSelFirstRow ... GetSelLastColumn give the dragged cell
//      range, or the selected rows over columns 1 .. last without one.
//   6. A read-only table: m_EditDisabled = true (no editor ever shows).
//   7. A pop-up menu: push stListMenuItem records into m_MenuItems; a right
//      click lists them and calls the chosen item's callback.
//
// Widths: as every CFitListCtrl, a column is never set narrower than its
// heading and widest text; a column the user drags narrower shows its cut
// texts ending in "...".
//
// Keys while a cell is edited: Enter commits and goes on to the next editable
// cell (the next row's first one after the last column; after the last cell
// the editor closes); Escape puts the cell's text back; F2 frees the caret;
// Left, Right, Up and Down commit and move while the whole text is selected
// (or empty), otherwise they move the caret; Page Up/Down, Home and End close
// the editor and scroll the list. An edit also ends with commit when the
// editor loses the focus, and without commit on clicks and the menu.

#include "platform/afx/Afx.h"
#include "platform/afx/AfxCmn.h"
#include "ui/FitListCtrl.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct stRowColor {
    uint32_t text = 0x000000;     // COLORREF
    uint32_t back = 0xFFFFFF;
};

// The colours of one cell; of several records naming a cell the last wins.
struct stCellColor {
    int64_t row = 0;
    int64_t column = 0;
    uint32_t text = 0x000000;
    uint32_t back = 0xFFFFFF;
};

struct stListMenuItem;
using ListMenuCallback = std::function<void(int64_t data, const stListMenuItem& item)>;

// An entry of the right-click menu; chosen, it acts only when data is not 0.
struct stListMenuItem {
    int64_t data = 0;
    std::string text;             // CP932
    UINT id = 0;                  // command id of the menu entry
    ListMenuCallback callback;
};

class EditListCtrl;

// The in-place editor: ends the edit with commit when it loses the focus.
class CEditForEditListCtrl : public CEdit {
public:
    EditListCtrl* m_Owner = nullptr;

protected:
    void OnKillFocus(CWnd* next);
    DECLARE_MESSAGE_MAP()
};

class EditListCtrl : public CFitListCtrl {
    DECLARE_DYNAMIC(EditListCtrl)
public:
    static constexpr int EDITOR_ID = 786;

    EditListCtrl();
    ~EditListCtrl() override;

    // A grid made at run time (as CListCtrl::Create).
    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // Draws one cell's text (length -1: up to its end); owners may draw otherwise.
    virtual void DrawCellText(CDC* dc, const char* text, int length, RECT* rect, UINT format);
    BOOL PreTranslateMessage(MSG* msg) override;

    // ---- Columns and rows
    // Keep the flags in step with a column about to be inserted at column:
    // appended (set only for the first column, which is the read-only,
    // left-aligned header), or a clear flag inserted between columns.
    void InsertReadOnlyFlag(int column);
    void InsertAlignFlag(int column);
    // Columns 0 and 1 left-aligned; true when both exist.
    bool LeftAlignFirstTwoColumns();
    void DeleteFirstColumn();
    // n untitled, left-aligned columns of default width in place of the
    // present ones (nothing without columns).
    void ResetColumns(int n);
    // n rows of empty texts in place of the present ones.
    void ResetRows(int n);
    void ClearAllText();
    void ClearRowSelection();

    // ---- The cell selection
    // Bounds of the dragged cell range; without one the selected rows over
    // columns 1 .. last (-1 when no row is selected).
    int GetSelFirstColumn();
    int GetSelLastColumn();
    int GetSelFirstRow();
    int GetSelLastRow();
    bool HasCellSelection();

    // ---- Geometry, scrolling and the editor
    // The cell's bounds; column 0: the row up to column 1.
    CRect GetCellRect(int row, int column) const;
    // Scrolls so that row - 1 is the top row (as far as the rows allow).
    void ScrollRowToTop(int row);
    void HideEdit();
    // Ends the edit in progress: with commit the commit callback may store the
    // editor's text, otherwise the cell keeps its text.
    void EndEdit(bool commit);
    // The editor's caret may move inside its text (neither empty nor wholly selected).
    bool CaretInsideText() const;
    // The first editable cell at or after (row, column), going on to the next
    // row; false past the last row.
    bool FindNextEditableCell(int row, int column, int* outRow, int* outColumn) const;
    bool IsEditable(int column) const;
    // The cell being edited (-1 none) and whether the editor shows.
    int GetEditRow() const { return m_EditRow; }
    int GetEditColumn() const { return m_EditColumn; }
    bool IsEditing() const;
    CEdit* GetEditor() { return m_EditorCreated ? &m_Editor : nullptr; }

    // ---- What owners set
    std::vector<bool> m_LeftAlign;          // per column: left-aligned, else right
    std::vector<bool> m_ReadOnly;           // per column: no editing, no row or cell colours
    std::vector<stRowColor> m_RowColors;    // one per row, kept in step with the rows
    std::vector<stCellColor> m_CellColors;
    bool m_EditDisabled = false;
    std::vector<stListMenuItem> m_MenuItems;
    COLORREF m_EditorBack = 0xFFFFFF, m_EditorText = 0x000000;
    COLORREF m_SelRowBack = RGB(10, 36, 106), m_SelRowText = 0xFFFFFF;
    COLORREF m_CellSelBack = RGB(220, 222, 238), m_CellSelText = 0x000000;
    COLORREF m_CheckedBack = 0xFFFFFF, m_CheckedText = 0x000000;
    bool m_ColorCheckedRows = false;

    std::function<void(int row, int column)> m_OnEditStarting;
    std::function<void(UINT flags, CPoint point)> m_OnLButtonUp;
    std::function<void(int row, int column)> m_OnRButtonDown;
    std::function<void(int row, int column)> m_OnEditorPlaced;
    std::function<void(int row, int column, CString& text)> m_OnEditCommit;
    std::function<void(int row)> m_OnCheckChanged;
    std::function<void(int row, int column)> m_OnCellClicked;

protected:
    void OnClick(NMHDR* nm, LRESULT* result);
    void OnDblClick(NMHDR* nm, LRESULT* result);
    void OnCustomDraw(NMHDR* nm, LRESULT* result);
    void OnBeginDrag(NMHDR* nm, LRESULT* result);
    void OnItemChanged(NMHDR* nm, LRESULT* result);
    void OnInsertItem(NMHDR* nm, LRESULT* result);
    void OnDeleteItem(NMHDR* nm, LRESULT* result);
    void OnDeleteAllItems(NMHDR* nm, LRESULT* result);
    void OnHeaderEndTrack(NMHDR* nm, LRESULT* result);
    void OnHeaderDividerDblClick(NMHDR* nm, LRESULT* result);
    void OnSize(UINT type, int cx, int cy);
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    BOOL OnEraseBkgnd(CDC* dc);
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT kind);
    void OnContextMenu(CWnd* wnd, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnRButtonDown(UINT flags, CPoint point);
    int CellTextMargin(int column) const override;
    DECLARE_MESSAGE_MAP()

private:
    void EnsureEditor();
    // The double-click logic: the cell becomes the edit cell and the editor
    // opens on it (editable cells only).
    void StartEditAt(int row, int column);
    void MoveEditTo(int row, int column);
    bool HandleEditorKey(UINT key);
    void ClearCellSelection();
    void InvalidateCells(int row0, int column0, int row1, int column1);
    bool InCellSelection(int row, int column);
    void DrawCell(NMLVCUSTOMDRAW* cd);
    int RowHeight() const;
    int CellUnder(CPoint point, int* column) const;

    CEditForEditListCtrl m_Editor;
    bool m_EditorCreated = false;
    bool m_Dragging = false;
    CRect m_SelRect;                 // last invalidated area of the cell selection
    bool m_CellSelActive = false;
    CPen m_CheckPen;
    CRect m_EditorRect;
    NMITEMACTIVATE m_LastNotify{};
    int m_EditRow = -1, m_EditColumn = -1;
    int m_AnchorColumn = -1, m_AnchorRow = -1, m_CurColumn = -1, m_CurRow = -1;
    bool m_OwnCapture = false;
};
