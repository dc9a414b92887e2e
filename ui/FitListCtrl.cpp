/*
 * Keeps the columns of a report list wide enough for their texts by handling the list's own
 * messages. The handlers that change texts, rows or columns let the control act first through
 * Default, then update m_TextWidths, which holds one entry per column in column order. A wider
 * cell text sets its column's width again, and that request comes back through
 * OnSetColumnWidthMsg, which raises it to what the heading and the noted texts need.
 */
#include "ui/FitListCtrl.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr int LIST_VIEW_INSETS = 12;   // the list view's text inset, both sides of a cell together
}

IMPLEMENT_DYNAMIC(CFitListCtrl, CListCtrl)

BEGIN_MESSAGE_MAP(CFitListCtrl, CListCtrl)
    ON_MESSAGE(LVM_SETITEMTEXT, OnSetItemTextMsg)
    ON_MESSAGE(LVM_SETITEM, OnSetItemMsg)
    ON_MESSAGE(LVM_INSERTITEM, OnInsertItemMsg)
    ON_MESSAGE(LVM_DELETEALLITEMS, OnDeleteAllItemsMsg)
    ON_MESSAGE(LVM_INSERTCOLUMN, OnInsertColumnMsg)
    ON_MESSAGE(LVM_DELETECOLUMN, OnDeleteColumnMsg)
    ON_MESSAGE(LVM_SETCOLUMNWIDTH, OnSetColumnWidthMsg)
END_MESSAGE_MAP()

CFitListCtrl::~CFitListCtrl()
{
    // The selected font is the list's own or a stock one, so only the context is released here.
    if (m_MeasureDc) ::DeleteDC(m_MeasureDc);
}

int CFitListCtrl::CellTextMargin(int) const { return LIST_VIEW_INSETS; }

// Width of text in the list's font. A text of single-byte characters only (the
// numbers of the tables) adds up advances measured once per font; advances
// add up exactly, as the drawing lays text out without kerning.
int CFitListCtrl::MeasureText(const char* text) const
{
    if (!m_MeasureDc) m_MeasureDc = ::CreateCompatibleDC(nullptr);
    auto font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
    if (!font) font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    // Cached advances hold for one font only. The first call gets here too, as m_MeasureFont
    // starts null; without it the zeros the array starts with would count as measured widths.
    if (font != m_MeasureFont) {
        ::SelectObject(m_MeasureDc, m_MeasureFont = font);
        m_ByteAdvance.fill(-1);
    }
    int width = 0;
    for (const char* p = text; *p; ++p) {
        const auto b = static_cast<unsigned char>(*p);
        // Lead bytes of Shift-JIS; 0xA0 to 0xDF stay single-byte. The sum so far is dropped and
        // the text measured from its start.
        if ((b >= 0x81 && b <= 0x9F) || b >= 0xE0) {   // a double-byte character starts: measure the whole
            SIZE size{};
            ::GetTextExtentPoint32(m_MeasureDc, text, static_cast<int>(std::strlen(text)), &size);
            return size.cx;
        }
        if (m_ByteAdvance[b] < 0) {
            SIZE size{};
            ::GetTextExtentPoint32(m_MeasureDc, p, 1, &size);
            m_ByteAdvance[b] = size.cx;
        }
        width += m_ByteAdvance[b];
    }
    return width;
}

void CFitListCtrl::NoteCellText(int column, const char* text)
{
    if (column < 0 || column >= static_cast<int>(m_TextWidths.size())) return;
    // LPSTR_TEXTCALLBACK is a marker, not an address, so it must be ruled out before *text is
    // read.
    if (!text || text == LPSTR_TEXTCALLBACK || !*text) return;
    const int need = MeasureText(text) + CellTextMargin(column);
    if (need <= m_TextWidths[static_cast<size_t>(column)]) return;
    // Noted before the width is set, because OnSetColumnWidthMsg reads it. It is noted even when
    // the column is already wide enough, as the floor for later narrowing. A shorter text does not
    // lower it.
    m_TextWidths[static_cast<size_t>(column)] = need;
    if (GetColumnWidth(column) < need) SetColumnWidth(column, need);
}

std::string CFitListCtrl::ColumnHeading(int column) const
{
    char heading[256] = {};
    LVCOLUMN info{};
    info.mask = LVCF_TEXT;
    info.pszText = heading;
    info.cchTextMax = sizeof heading;
    return GetColumn(column, &info) ? heading : "";
}

// The larger of the two needs: a heading of 40 pixels gives 40 + 12 = 52, and a noted cell need of
// 70, its margin included, makes that 70. Without heading and texts it is 0.
int CFitListCtrl::LeastColumnWidth(int column) const
{
    const std::string heading = ColumnHeading(column);
    int least = 0;
    if (!heading.empty()) least = MeasureText(heading.c_str()) + LIST_VIEW_INSETS;
    if (column >= 0 && column < static_cast<int>(m_TextWidths.size()))
        least = std::max(least, m_TextWidths[static_cast<size_t>(column)]);
    return least;
}

LRESULT CFitListCtrl::OnSetItemTextMsg(WPARAM, LPARAM item)
{
    const LRESULT result = Default();
    if (const auto* i = reinterpret_cast<const LVITEM*>(item); result && i) NoteCellText(i->iSubItem, i->pszText);
    return result;
}

LRESULT CFitListCtrl::OnSetItemMsg(WPARAM, LPARAM item)
{
    const LRESULT result = Default();
    // pszText means something only when the mask has LVIF_TEXT.
    if (const auto* i = reinterpret_cast<const LVITEM*>(item); result && i && (i->mask & LVIF_TEXT))
        NoteCellText(i->iSubItem, i->pszText);
    return result;
}

LRESULT CFitListCtrl::OnInsertItemMsg(WPARAM, LPARAM item)
{
    const LRESULT result = Default();
    // Inserting returns the new row's index, so 0 is success here and -1 failure.
    if (const auto* i = reinterpret_cast<const LVITEM*>(item); result >= 0 && i && (i->mask & LVIF_TEXT))
        NoteCellText(0, i->pszText);
    return result;
}

// The rows are gone: later widths need room for the texts to come only.
LRESULT CFitListCtrl::OnDeleteAllItemsMsg(WPARAM, LPARAM)
{
    const LRESULT result = Default();
    std::fill(m_TextWidths.begin(), m_TextWidths.end(), 0);
    return result;
}

LRESULT CFitListCtrl::OnInsertColumnMsg(WPARAM, LPARAM)
{
    const LRESULT column = Default();
    if (column < 0) return column;
    // insert needs a position no further than the end, so missing entries are filled with 0 first.
    if (column > static_cast<LRESULT>(m_TextWidths.size())) m_TextWidths.resize(static_cast<size_t>(column), 0);
    m_TextWidths.insert(m_TextWidths.begin() + column, 0);
    const int c = static_cast<int>(column);
    // Setting the width to itself looks idle, but sends it through OnSetColumnWidthMsg.
    SetColumnWidth(c, GetColumnWidth(c));   // the heading shown whole
    return column;
}

LRESULT CFitListCtrl::OnDeleteColumnMsg(WPARAM column, LPARAM)
{
    const LRESULT result = Default();
    if (result && column < m_TextWidths.size()) m_TextWidths.erase(m_TextWidths.begin() + static_cast<ptrdiff_t>(column));
    return result;
}

LRESULT CFitListCtrl::OnSetColumnWidthMsg(WPARAM column, LPARAM width)
{
    // The width is a signed 16-bit value: the negative ones ask the list to size the column itself
    // and pass unchanged.
    int w = static_cast<SHORT>(LOWORD(width));
    if (w >= 0) w = std::max(w, LeastColumnWidth(static_cast<int>(column)));
    // Default would pass on the width as first sent, so the raised one goes to DefWindowProc.
    return DefWindowProc(LVM_SETCOLUMNWIDTH, column, MAKELPARAM(static_cast<WORD>(w), 0));
}
