#pragma once
// The list of the information dialogs (duplicate-point region, background DXF,
// two-point information, view information, TIN volume): a report-view list
// that draws every cell's text itself, vertically centred, left-aligned in the
// columns marked with MarkItem and right-aligned in all others, over the
// list's background (no selection is drawn). Its columns keep room for their
// texts as every CFitListCtrl's.
//
// Use: a member bound in DoDataExchange, DDX_Control(dx, id, m_List), with the
// template control CustomControl(id, WC_LISTVIEW, LVS_REPORT | ...). Build the
// grid with ResetGrid (or InsertColumn / InsertItem) and fill it with
// SetItemText; SetBkColor(GetSysColor(COLOR_BTNFACE)) gives the dialogs' look.

#include "platform/afx/Afx.h"
#include "ui/FitListCtrl.h"

#include <cstdint>
#include <vector>

class CInfoListCtrl : public CFitListCtrl {
    DECLARE_DYNAMIC(CInfoListCtrl)
public:
    // Columns drawn left-aligned, in the order they were marked.
    std::vector<int32_t> m_LeftColumns;

    // Column drawn left-aligned: every earlier mention goes, it is appended once.
    void MarkItem(int32_t column);
    // Column drawn right-aligned again.
    void UnmarkItem(int32_t column);
    bool IsMarked(int32_t column) const;
    // Empties the rows, then inserts `columns` empty right-aligned columns of
    // width 10 (each at position 0; the columns already there stay) and `rows`
    // empty rows. False, nothing changed, for columns <= 0; false when the
    // rows cannot be emptied or a row cannot be inserted.
    bool ResetGrid(int rows, int columns);

    // Pixels between a cell's edge and its text.
    static constexpr int CELL_TEXT_INSET = 2;

protected:
    int CellTextMargin(int) const override { return 2 * CELL_TEXT_INSET; }
    void OnCustomDraw(NMHDR* nm, LRESULT* result);
    DECLARE_MESSAGE_MAP()
};
