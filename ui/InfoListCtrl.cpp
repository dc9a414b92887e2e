/*
 * Custom-draws a report list so that text alignment can differ by column at run time. MarkItem and
 * UnmarkItem edit m_LeftColumns and request a repaint; OnCustomDraw then asks IsMarked for each
 * cell it paints. Marks are column indexes and ResetGrid leaves them alone, so they also apply to
 * the grid built next.
 */
#include "ui/InfoListCtrl.h"

#include <algorithm>

namespace {
constexpr int GRID_COLUMN_WIDTH = 10;
}

IMPLEMENT_DYNAMIC(CInfoListCtrl, CFitListCtrl)

BEGIN_MESSAGE_MAP(CInfoListCtrl, CFitListCtrl)
    ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, OnCustomDraw)
END_MESSAGE_MAP()

void CInfoListCtrl::MarkItem(int32_t column)
{
    // Removing the column first keeps it in the list at most once.
    UnmarkItem(column);
    m_LeftColumns.push_back(column);
    if (m_hWnd) Invalidate(FALSE);
}

void CInfoListCtrl::UnmarkItem(int32_t column)
{
    m_LeftColumns.erase(std::remove(m_LeftColumns.begin(), m_LeftColumns.end(), column), m_LeftColumns.end());
    if (m_hWnd) Invalidate(FALSE);
}

bool CInfoListCtrl::IsMarked(int32_t column) const
{
    return std::find(m_LeftColumns.begin(), m_LeftColumns.end(), column) != m_LeftColumns.end();
}

bool CInfoListCtrl::ResetGrid(int rows, int columns)
{
    // The column count is tested first, so a bad count returns before any row is deleted.
    if (columns <= 0 || !DeleteAllItems()) return false;
    // Inserting at 0 pushes existing columns to the right.
    for (int c = 0; c < columns; ++c) InsertColumn(0, "", LVCFMT_RIGHT, GRID_COLUMN_WIDTH);
    for (int r = 0; r < rows; ++r)
        if (InsertItem(r, "") < 0) return false;
    return true;
}

// Asks for every row and cell, and draws each cell's text itself.
void CInfoListCtrl::OnCustomDraw(NMHDR* nm, LRESULT* result)
{
    auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(nm);
    switch (cd->nmcd.dwDrawStage) {
    case CDDS_PREPAINT: *result = CDRF_NOTIFYITEMDRAW; return;
    case CDDS_ITEMPREPAINT: *result = CDRF_NOTIFYSUBITEMDRAW; return;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: break;
    default: *result = CDRF_DODEFAULT; return;
    }
    const int row = static_cast<int>(cd->nmcd.dwItemSpec), column = cd->iSubItem;
    CRect cell;
    // LVIR_LABEL matters for column 0, where LVIR_BOUNDS would give the whole row.
    if (!GetSubItemRect(row, column, LVIR_LABEL, cell)) {
        *result = CDRF_SKIPDEFAULT;
        return;
    }
    const CString text = GetItemText(row, column);
    CDC* dc = CDC::FromHandle(cd->nmcd.hdc);
    cell.DeflateRect(CELL_TEXT_INSET, 0);
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const COLORREF oldColour = dc->SetTextColor(GetTextColor());
    dc->DrawText(text, &cell, (IsMarked(column) ? DT_LEFT : DT_RIGHT) | FIT_CELL_TEXT);
    dc->SetTextColor(oldColour);
    dc->SetBkMode(oldMode);
    *result = CDRF_SKIPDEFAULT;
}
