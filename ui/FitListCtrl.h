#pragma once
// A report-view list whose texts stay readable: a column is never set narrower
// than its heading and the widest text put into its cells, and a wider text
// widens its column, so that a right-aligned number is never cut at its front
// (the cut would read as another number). Lists that draw their cells
// themselves draw with FIT_CELL_TEXT, so that a column the user drags
// narrower ends its cut texts in "...". The grids and the information lists
// derive from it.
//
// The widths follow the list's messages (texts set, columns inserted, widths
// set), so owners keep setting texts and widths as for any list.

#include "platform/afx/Afx.h"
#include "platform/afx/AfxCmn.h"

#include <array>
#include <string>
#include <vector>

// DrawText flags a cell's text is drawn with besides its alignment.
constexpr UINT FIT_CELL_TEXT = DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;

class CFitListCtrl : public CListCtrl {
    DECLARE_DYNAMIC(CFitListCtrl)
public:
    ~CFitListCtrl() override;
    // The heading of column as it was given; empty without one.
    std::string ColumnHeading(int column) const;

protected:
    // Pixels a cell of column takes beside its text (insets, a check box);
    // the list view's own cell insets unless a list draws its cells itself.
    virtual int CellTextMargin(int column) const;

    LRESULT OnSetItemTextMsg(WPARAM row, LPARAM item);
    LRESULT OnSetItemMsg(WPARAM, LPARAM item);
    LRESULT OnInsertItemMsg(WPARAM, LPARAM item);
    LRESULT OnDeleteAllItemsMsg(WPARAM, LPARAM);
    LRESULT OnInsertColumnMsg(WPARAM column, LPARAM info);
    LRESULT OnDeleteColumnMsg(WPARAM column, LPARAM);
    LRESULT OnSetColumnWidthMsg(WPARAM column, LPARAM width);
    DECLARE_MESSAGE_MAP()

private:
    int MeasureText(const char* text) const;
    void NoteCellText(int column, const char* text);
    int LeastColumnWidth(int column) const;

    std::vector<int> m_TextWidths;                  // per column: width its widest cell text needs
    mutable HDC m_MeasureDc = nullptr;              // measures texts in the list's font (no window context per text)
    mutable HFONT m_MeasureFont = nullptr;
    mutable std::array<int, 256> m_ByteAdvance{};   // single-byte advances in that font; -1 not yet measured
};
