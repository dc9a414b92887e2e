// The list view in report view: columns under a header, rows of texts with a
// data value and state bits, selection by mouse and keys, custom drawing
// through the parent, and the notifications of CommCtrl.h.
//
// Rules:
// 1. A column shows the text of its position: inserting or deleting a column
//    shifts the texts of the columns after it in every row.
// 2. Every state change of a row is asked (LVN_ITEMCHANGING, non-zero
//    refuses) and told (LVN_ITEMCHANGED). With LVS_SINGLESEL one row at most
//    is selected; one row at most has the focus.
// 3. Rows are drawn from the first shown row (the top index) down; the top
//    index always lies in 0 .. rows - rows per page.
// 4. Any notification may destroy the control or change its rows, so the
//    state is looked up again after every message sent to the parent.
// 5. A virtual list (LVS_OWNERDATA) keeps no Row records: the row count, the
//    selected ranges and the focused row stand in for them, and every text is
//    asked of the parent. All row access goes through RowCount, RowState,
//    StoreRowState, RowParam and RowText, which know both kinds.

#include "platform/user/CommCtrl.h"
#include "platform/user/WindowImpl.h"

#include "platform/gdi/Gdi.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kCellPadding = 6;       // text inset of a cell on both sides
constexpr int kRowExtra = 4;          // row height beyond the font's height
constexpr int kHeaderExtra = 8;       // header height beyond the font's height
constexpr int kDividerGrip = 3;       // pixels either side of a header divider that grab it
constexpr int kDragDistance = 4;      // the left button moved this far on a row starts a drag
constexpr int kMinThumb = 12;         // shortest scroll-bar thumb
constexpr int kWheelRows = 3;         // rows per wheel notch
constexpr int kColumnStep = 24;       // pixels an arrow key scrolls sideways; a wheel notch takes three
// Added to the heading's text width when a column is inserted without LVCF_WIDTH. It equals twice
// kCellPadding (6 + 6), so DrawCellText's insets leave exactly the width of the heading.
constexpr int kDefaultColumnExtra = 12;

// A column has no identity beyond its index in ListState::columns. The same index selects the text
// in Row::texts, so both must be changed together. fmt aligns the heading and the cells alike.
struct Column {
    std::string text;
    int width = 0;
    int fmt = LVCFMT_LEFT;
};

// The record of one row of an ordinary list. The state holds the LVIS_ bits, including the state
// image that serves as the check mark: index 1 is unchecked, index 2 checked. The image number is
// stored and handed back by GetItem, but painting does not use it.
struct Row {
    std::vector<std::string> texts;   // by column position; missing ones are empty
    LPARAM param = 0;
    UINT state = 0;
    int image = 0;
};

// What the held mouse button went down on. ButtonDown sets it, MouseMove chooses from it what to
// drag, and ButtonUp decides from it which notification the release sends.
enum class Press { None, Row, Header, Divider, Thumb, SideThumb };

// Selected rows of a virtual list: sorted, disjoint ranges that do not touch.
class RowRanges {
public:
    bool Has(int row) const
    {
        // Upper finds the first range that starts after row, so the range just before it is the
        // one that can hold row. With {2,4},{8,9}, row 3 looks at {2,4} and 4 >= 3 holds; row 5
        // looks at the same range and fails.
        auto it = Upper(row);
        return it != m_r.begin() && std::prev(it)->second >= row;
    }
    void Set(int row, bool on)
    {
        // Besides saving work, this guards both branches below: adding would otherwise duplicate a
        // row, and removing relies on the range before Upper(row) really containing it.
        if (Has(row) == on) return;
        if (on) {
            m_r.insert(Upper(row), {row, row});
        } else {
            // Takes one row out of the range that holds it. Removing 4 from {2,6} erases the
            // range, inserts the tail {5,6}, then the head {2,3} in front of it. The tail goes
            // first because the iterator returned by insert is the place for the head. At either
            // end of the range one of the two parts is empty and is left out.
            auto it = std::prev(Upper(row));
            const Range old = *it;
            it = m_r.erase(it);
            if (row < old.second) it = m_r.insert(it, {row + 1, old.second});
            if (old.first < row) m_r.insert(it, {old.first, row - 1});
        }
        // A row added in a gap can join its neighbours: adding 5 to {2,4},{6,7} gives
        // {2,4},{5,5},{6,7}, which becomes {2,7}. Count and the searches rely on this form.
        Merge();
    }
    // Replaces the whole selection by one range; first > last is the accepted way to say that
    // nothing is selected.
    void SetOnly(int first, int last)
    {
        m_r.clear();
        if (first <= last) m_r.push_back({first, last});
    }
    void Clear() { m_r.clear(); }
    bool Empty() const { return m_r.empty(); }
    int64_t Count() const
    {
        int64_t n = 0;
        for (const Range& r : m_r) n += static_cast<int64_t>(r.second) - r.first + 1;
        return n;
    }
    // First selected row at or after row; -1 none.
    int NextFrom(int row) const
    {
        // With {2,4},{8,9}, NextFrom(3) returns 3 because the range before holds it, while
        // NextFrom(5) moves on to the start of the next range, 8.
        auto it = Upper(row);
        if (it != m_r.begin() && std::prev(it)->second >= row) return row;
        return it == m_r.end() ? -1 : it->first;
    }
    // Last selected row at or before row; -1 none.
    int PrevFrom(int row) const
    {
        // The mirror of NextFrom. With {2,4},{8,9}, PrevFrom(3) is min(4, 3) = 3 and PrevFrom(6)
        // is min(4, 6) = 4. When no range starts at or before row there is nothing to return.
        auto it = Upper(row);
        if (it == m_r.begin()) return -1;
        --it;
        return std::min(it->second, row);
    }
    // A row inserted at row: the rows from there on move down one.
    void InsertAt(int row)
    {
        // Both ends move on their own, so a range that spans row grows by one here and is split
        // below. Inserting at 4 turns {2,6} into {2,7} and then into {2,3},{5,7}: the old rows 4
        // to 6 are now 5 to 7.
        for (Range& r : m_r) {
            if (r.first >= row) ++r.first;
            if (r.second >= row) ++r.second;
        }
        // A range that held row itself is now split around the new, unselected row.
        for (size_t i = 0; i < m_r.size(); ++i) {
            if (m_r[i].first < row && m_r[i].second > row) {
                const Range tail{row + 1, m_r[i].second};
                m_r[i].second = row - 1;
                m_r.insert(m_r.begin() + static_cast<std::ptrdiff_t>(i) + 1, tail);
                // The ranges are disjoint, so no second one can hold row, and the insertion has
                // just shifted the elements being walked.
                break;
            }
        }
    }
    // Row removed: the rows after it move up one.
    void RemoveAt(int row)
    {
        // Row is unselected first, so no range starts or ends on it when the ends are shifted.
        Set(row, false);
        for (Range& r : m_r) {
            if (r.first > row) --r.first;
            if (r.second > row) --r.second;
        }
        // Closing the gap can make two ranges touch: removing row 4 from {2,3},{5,7} leaves
        // {2,3},{4,6}, which has to become {2,6}.
        Merge();
    }
    // Rows from count on go.
    void Truncate(int count)
    {
        while (!m_r.empty() && m_r.back().first >= count) m_r.pop_back();
        // The ranges wholly past the end are gone by now, so at most the last one still reaches
        // over it. With count 10, {8,12} is cut to {8,9}.
        if (!m_r.empty() && m_r.back().second >= count) m_r.back().second = count - 1;
    }

private:
    using Range = std::pair<int, int>;   // first, last
    std::vector<Range>::const_iterator Upper(int row) const
    {
        // Binary search by the first row of the ranges, valid because they are kept sorted and
        // disjoint. The result is the range after the one that could hold row, so callers step
        // back one, after checking against begin().
        return std::upper_bound(m_r.begin(), m_r.end(), row, [](int v, const Range& r) { return v < r.first; });
    }
    std::vector<Range>::iterator Upper(int row)
    {
        return std::upper_bound(m_r.begin(), m_r.end(), row, [](int v, const Range& r) { return v < r.first; });
    }
    // Joins ranges that touch or overlap.
    void Merge()
    {
        // Compacts in place in one pass. out counts the finished ranges and cannot overtake i, so
        // no range is overwritten before it has been read. The input must already be sorted by
        // first row.
        size_t out = 0;
        for (size_t i = 0; i < m_r.size(); ++i) {
            if (out > 0 && m_r[i].first <= m_r[out - 1].second + 1) {
                // The larger end is kept because a range may lie wholly inside the one before it.
                m_r[out - 1].second = std::max(m_r[out - 1].second, m_r[i].second);
            } else {
                m_r[out++] = m_r[i];
            }
        }
        m_r.resize(out);
    }
    std::vector<Range> m_r;
};

// Everything the control remembers for one window, apart from its style and font, which are asked
// of the window. Ordinary lists use rows, virtual ones the virtual fields; the remaining members
// serve both.
struct ListState {
    std::vector<Column> columns;
    std::vector<Row> rows;
    int top = 0;                       // first shown row
    int xOffset = 0;                   // pixels scrolled to the right
    COLORREF bk = 0;
    COLORREF text = 0;
    // CLR_DEFAULT and CLR_NONE both mean that cells get no fill of their own, so the list
    // background shows behind the text.
    COLORREF textBk = CLR_DEFAULT;
    DWORD exStyle = 0;
    // The fixed end of a Shift selection, -1 when there is none. Inserting and deleting rows move
    // it along, so that it stays on the same row.
    int selectionMark = -1;
    // Rule 5: a virtual list's rows.
    bool ownerData = false;
    // The row count given by LVM_SETITEMCOUNT and adjusted by inserts and deletes. The selected
    // ranges and the focused row below must stay under it.
    int virtualCount = 0;
    RowRanges virtualSelected;
    int virtualFocus = -1;
    bool focused = false;
    // The press in progress.
    Press press = Press::None;
    // The button-down message that began the press. ButtonUp compares it with the button released,
    // and MouseMove starts a drag for the left button alone.
    UINT pressMessage = 0;
    // Client coordinates of the press. Drag distance and column resizing are both measured from
    // here, not from the previous mouse position.
    POINT pressAt{};
    int pressRow = -1;
    int pressColumn = -1;
    // Set once LVN_BEGINDRAG has gone out. It prevents a second one during the same press and
    // keeps the release from counting as a click.
    bool dragSent = false;
    int resizeColumn = -1;
    // Width of the column when its divider was grabbed. MouseMove adds the whole distance to it,
    // so rounding or clamping at zero on the way does not accumulate.
    int resizeStartWidth = 0;
    int thumbGrab = 0;                 // cursor offset from the thumb's top (left edge of the side thumb)
};

std::map<HWND, ListState>& States()
{
    // Allocated once and not freed, so it stays usable while static objects are destroyed at exit.
    // A std::map keeps its elements in place, so creating or destroying other list views leaves a
    // ListState pointer valid; erasing the window's own entry does not.
    static auto* m = new std::map<HWND, ListState>;
    return *m;
}

// Returns null before WM_CREATE has stored the state and after WM_NCDESTROY has erased it. That
// null is how the code below learns that a notification destroyed the control, so a pointer from
// here must not be kept across a message to the parent.
ListState* StateOf(HWND lv)
{
    auto it = States().find(lv);
    return it == States().end() ? nullptr : &it->second;
}

DWORD StyleOf(HWND lv) { return static_cast<DWORD>(GetWindowLongPtr(lv, GWL_STYLE)); }

// ---- Rows of both kinds (rule 5) --------------------------------------------------------------

int RowCount(const ListState& s) { return s.ownerData ? s.virtualCount : static_cast<int>(s.rows.size()); }

bool ValidRow(const ListState& s, int row) { return row >= 0 && row < RowCount(s); }

// The row must be valid; the rows of an ordinary list are indexed without a check. For a virtual
// list the bits are rebuilt from the ranges and the focused row, so selected and focused are the
// two states it can report.
UINT RowState(const ListState& s, int row)
{
    if (!s.ownerData) return s.rows[static_cast<size_t>(row)].state;
    return (s.virtualSelected.Has(row) ? LVIS_SELECTED : 0u) | (row == s.virtualFocus ? LVIS_FOCUSED : 0u);
}

// Takes the complete new state, not a change with a mask, and sends no notification;
// ChangeRowState does both around it. For a virtual list the bits other than selected and focused
// are dropped, and focusing one row takes the focus from the former one because a single index
// holds it.
void StoreRowState(ListState& s, int row, UINT state)
{
    if (!s.ownerData) {
        s.rows[static_cast<size_t>(row)].state = state;
        return;
    }
    s.virtualSelected.Set(row, (state & LVIS_SELECTED) != 0);
    if (state & LVIS_FOCUSED) s.virtualFocus = row;
    else if (s.virtualFocus == row) s.virtualFocus = -1;
}

LPARAM RowParam(const ListState& s, int row) { return s.ownerData ? 0 : s.rows[static_cast<size_t>(row)].param; }

constexpr int kDispInfoBytes = 260;   // room a virtual list offers its parent for one text

std::string TextOf(LPCSTR text);
LRESULT Notify(HWND lv, UINT code, NMHDR* hdr);

// The text of a cell; a virtual list asks its parent (which may change the list).
std::string RowText(HWND lv, int row, int column)
{
    const ListState* s = StateOf(lv);
    if (!s || !ValidRow(*s, row) || column < 0) return {};
    if (!s->ownerData) {
        const Row& r = s->rows[static_cast<size_t>(row)];
        return static_cast<size_t>(column) < r.texts.size() ? r.texts[static_cast<size_t>(column)] : std::string();
    }
    // Zeroed, so a parent that does not answer yields an empty text.
    char buffer[kDispInfoBytes] = {};
    NMLVDISPINFO di{};
    di.item.mask = LVIF_TEXT;
    di.item.iItem = row;
    di.item.iSubItem = column;
    di.item.pszText = buffer;
    di.item.cchTextMax = kDispInfoBytes;
    // From here on s may point to a state that no longer exists; the code below reads nothing but
    // the local record.
    Notify(lv, LVN_GETDISPINFO, &di.hdr);
    // The parent may either write into the buffer or point pszText at a string of its own. strnlen
    // bounds the first case should the parent fill all 260 bytes without a terminator.
    if (di.item.pszText == buffer) return std::string(buffer, strnlen(buffer, sizeof(buffer)));
    // The parent's own string is copied at once, so it need not outlive this call. TextOf turns a
    // null pointer and LPSTR_TEXTCALLBACK, which is a marker and not an address, into an empty
    // text.
    return TextOf(di.item.pszText);
}

// A check mark lives in the state image bits of a Row, which a virtual list does not have, so the
// extended style has no effect there.
bool CheckBoxes(const ListState& s) { return (s.exStyle & LVS_EX_CHECKBOXES) && !s.ownerData; }

// The font belongs to whoever set it, or to the system for the stock font, so callers must not
// delete it.
HFONT FontOf(HWND lv)
{
    HFONT font = reinterpret_cast<HFONT>(SendMessage(lv, WM_GETFONT, 0, 0));
    return font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

int FontHeight(HWND lv)
{
    // Used when no device context or no metrics can be had, so that row and header heights still
    // come out usable.
    int height = 12;
    if (HDC dc = GetDC(lv)) {
        SelectObject(dc, FontOf(lv));
        TEXTMETRICA tm{};
        if (GetTextMetricsA(dc, &tm)) height = tm.tmHeight;
        ReleaseDC(lv, dc);
    }
    return height;
}

int TextWidth(HWND lv, const std::string& text)
{
    SIZE size{0, 0};
    if (HDC dc = GetDC(lv)) {
        SelectObject(dc, FontOf(lv));
        GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
        ReleaseDC(lv, dc);
    }
    return size.cx;
}

// ---- Geometry -----------------------------------------------------------------------------

struct Layout {
    RECT client{};
    int rowHeight = 16;
    int headerHeight = 0;
    int perPage = 0;         // whole rows that fit
    bool scrollBar = false;
    RECT bar{};              // the vertical scroll bar when shown
    bool sideBar = false;
    RECT side{};             // the horizontal scroll bar when shown
    int listRight = 0;       // right edge of the rows and the header
    int listBottom = 0;      // bottom edge of the rows
};

int TotalWidth(const ListState& s)
{
    int w = 0;
    for (const Column& c : s.columns) w += c.width;
    return w;
}

// Each scroll bar takes room from the other's direction: the vertical one
// shows when the rows do not fit above the horizontal one, the horizontal one
// when the columns do not fit beside the vertical one.
Layout LayoutOf(HWND lv, const ListState& s)
{
    Layout l;
    GetClientRect(lv, &l.client);
    const int font = FontHeight(lv);
    l.rowHeight = font + kRowExtra;
    l.headerHeight = (StyleOf(lv) & LVS_NOCOLUMNHEADER) ? 0 : font + kHeaderExtra;
    const int barWidth = GetSystemMetrics(SM_CXVSCROLL), barHeight = GetSystemMetrics(SM_CYHSCROLL);
    const int rows = RowCount(s), width = TotalWidth(s);
    // Two passes are enough because a bar can bring in the other but not remove it. Take a 200 x
    // 100 client, rows of 16, header 20, bars of 17, 5 rows and 210 pixels of columns. Pass one
    // fits 5 rows but needs the side bar; pass two has 83 - 20 = 63 pixels, fits 3 rows, adds the
    // vertical bar and narrows the list to 183.
    for (int pass = 0; pass < 2; ++pass) {
        l.listBottom = static_cast<int>(l.client.bottom) - (l.sideBar ? barHeight : 0);
        // Whole rows only. A client shorter than the header gives 0 here, which callers that page
        // or scroll have to allow for.
        l.perPage = std::max(0, l.listBottom - l.headerHeight) / l.rowHeight;
        l.scrollBar = rows > l.perPage && rows > 0;
        l.listRight = static_cast<int>(l.client.right) - (l.scrollBar ? barWidth : 0);
        // The side bar also needs height: in a client that has no room for it under the header it
        // stays away, however wide the columns are.
        l.sideBar = width > l.listRight && l.client.bottom > l.headerHeight + barHeight;
    }
    l.listBottom = static_cast<int>(l.client.bottom) - (l.sideBar ? barHeight : 0);
    l.perPage = std::max(0, l.listBottom - l.headerHeight) / l.rowHeight;
    // The vertical bar runs the full height beside the header, and both bars stop short of the
    // corner where they would meet, which PaintScrollBars fills.
    if (l.scrollBar) l.bar = {l.listRight, 0, l.client.right, l.listBottom};
    if (l.sideBar) l.side = {0, l.listBottom, l.listRight, l.client.bottom};
    return l;
}

// Client x of the column's left edge, negative when it is scrolled out to the left. The sum runs
// over the columns before it, so column must not exceed the column count.
int ColumnLeft(const ListState& s, int column)
{
    int x = -s.xOffset;
    for (int c = 0; c < column; ++c) x += s.columns[static_cast<size_t>(c)].width;
    return x;
}

// Rows above the top index get positions above the header's lower edge, so callers need no special
// case for them. With header 20, row height 16 and top index 10, row 12 starts at 20 + 2 * 16 =
// 52.
int RowTop(const Layout& l, const ListState& s, int row) { return l.headerHeight + (row - s.top) * l.rowHeight; }

// The last top index that still fills the page: 100 rows at 8 per page give 92. When everything
// fits it is 0.
int MaxTop(const Layout& l, const ListState& s) { return std::max(0, RowCount(s) - l.perPage); }

int MaxOffset(const Layout& l, const ListState& s) { return std::max(0, TotalWidth(s) - l.listRight); }

// Restores rule 3 and the sideways limit after anything that changes the row count, the column
// widths, the font or the client size. It does not repaint; callers compare the old position or
// invalidate themselves.
void ClampScroll(HWND lv, ListState& s)
{
    const Layout l = LayoutOf(lv, s);
    s.top = std::clamp(s.top, 0, MaxTop(l, s));
    s.xOffset = std::clamp(s.xOffset, 0, MaxOffset(l, s));
}

// Row rectangle over every column (LVIR_BOUNDS), or the first column alone
// (LVIR_LABEL, LVIR_SELECTBOUNDS), or the empty icon place at its start.
RECT ItemRect(const Layout& l, const ListState& s, int row, int code)
{
    // The row is not checked and may lie outside the view. An unknown code gets the full row.
    const int top = RowTop(l, s, row);
    RECT r{-s.xOffset, top, -s.xOffset + TotalWidth(s), top + l.rowHeight};
    if (code == LVIR_LABEL || code == LVIR_SELECTBOUNDS) {
        r.right = r.left + (s.columns.empty() ? 0 : s.columns[0].width);
    } else if (code == LVIR_ICON) {
        r.right = r.left;
    }
    return r;
}

// Both row and column must exist for the result to mean anything; the column is indexed without a
// check.
RECT CellRect(const Layout& l, const ListState& s, int row, int column)
{
    const int top = RowTop(l, s, row);
    const int left = ColumnLeft(s, column);
    return {left, top, left + s.columns[static_cast<size_t>(column)].width, top + l.rowHeight};
}

// Row and column are set together, and only for a point inside a cell; in all other cases both
// stay -1 and the flags tell where the point lies.
struct Hit {
    int row = -1;
    int column = -1;
    UINT flags = LVHT_NOWHERE;
};

// Where a client point falls among the rows (not the header or the scroll bar).
Hit HitTestRows(const Layout& l, const ListState& s, POINT p)
{
    Hit h;
    if (p.y < l.headerHeight) {
        h.flags = LVHT_ABOVE;
        return h;
    }
    if (p.x >= l.listRight) {
        h.flags = LVHT_TORIGHT;
        return h;
    }
    if (p.y >= l.listBottom) {
        h.flags = LVHT_BELOW;
        return h;
    }
    // The inverse of RowTop: with top index 10, header 20 and row height 16, y = 55 gives 10 + 35
    // / 16 = 12. The tests above keep the difference from being negative.
    const int row = s.top + (p.y - l.headerHeight) / l.rowHeight;
    if (row >= RowCount(s)) {
        h.flags = LVHT_NOWHERE;
        return h;
    }
    int x = -s.xOffset;
    for (size_t c = 0; c < s.columns.size(); ++c) {
        // Half-open, so the edge between two columns belongs to the right one and a column of
        // width 0 is not hit. Space to the right of the last column belongs to no row, even beside
        // one.
        if (p.x >= x && p.x < x + s.columns[c].width) {
            h.row = row;
            h.column = static_cast<int>(c);
            // The check box zone is as wide as the row is high, the same width that DrawCheckBox
            // reports to the painter. The two must agree, or clicks miss the box shown.
            h.flags = (c == 0 && CheckBoxes(s) && p.x - x < l.rowHeight) ? LVHT_ONITEMSTATEICON : LVHT_ONITEMLABEL;
            return h;
        }
        x += s.columns[c].width;
    }
    h.flags = LVHT_NOWHERE;
    return h;
}

// The column whose right edge lies within the grip of x in the header; -1 none.
int DividerAt(const ListState& s, int x)
{
    // The first match from the left wins when two dividers lie within reach. With widths 100 and
    // 50 and an offset of 20 the dividers stand at 80 and 130: x = 78 grabs column 0, x = 84 grabs
    // none.
    int right = -s.xOffset;
    for (size_t c = 0; c < s.columns.size(); ++c) {
        right += s.columns[c].width;
        if (std::abs(x - right) <= kDividerGrip) return static_cast<int>(c);
    }
    return -1;
}

int HeaderColumnAt(const ListState& s, int x)
{
    int left = -s.xOffset;
    for (size_t c = 0; c < s.columns.size(); ++c) {
        if (x >= left && x < left + s.columns[c].width) return static_cast<int>(c);
        left += s.columns[c].width;
    }
    return -1;
}

// Thumb length is to track as page is to rows, and its place is to the free track as top is to the
// last top. A track of 200 with 50 rows, 10 per page and top 20 gives a thumb of 40 at 160 * 20 /
// 40 = 80. The products are 64-bit because a virtual list can have very many rows.
RECT ThumbRect(const Layout& l, const ListState& s)
{
    const int track = l.bar.bottom - l.bar.top;
    const int64_t rows = RowCount(s);
    const int thumb = std::max(kMinThumb, rows > 0 ? static_cast<int>(int64_t(track) * l.perPage / rows) : track);
    const int64_t maxTop = MaxTop(l, s);
    const int y = maxTop > 0 ? static_cast<int>(int64_t(track - thumb) * s.top / maxTop) : 0;
    return {l.bar.left, l.bar.top + y, l.bar.right, l.bar.top + y + thumb};
}

RECT SideThumbRect(const Layout& l, const ListState& s)
{
    const int track = l.side.right - l.side.left;
    // At least 1, so a list without columns does not divide by zero.
    const int64_t total = std::max(1, TotalWidth(s));
    // The upper bound is itself raised to kMinThumb, since std::clamp needs its bounds in order
    // even when the track is shorter than the smallest thumb.
    const int thumb = std::clamp(static_cast<int>(int64_t(track) * l.listRight / total), kMinThumb, std::max(kMinThumb, track));
    const int64_t maxOffset = MaxOffset(l, s);
    const int x = maxOffset > 0 ? static_cast<int>(int64_t(track - thumb) * s.xOffset / maxOffset) : 0;
    return {l.side.left + x, l.side.top, l.side.left + x + thumb, l.side.bottom};
}

// ---- Notifications ------------------------------------------------------------------------

LRESULT Notify(HWND lv, UINT code, NMHDR* hdr)
{
    hdr->hwndFrom = lv;
    hdr->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(lv));
    hdr->code = code;
    HWND parent = GetParent(lv);
    return parent ? SendMessage(parent, WM_NOTIFY, hdr->idFrom, reinterpret_cast<LPARAM>(hdr)) : 0;
}

LRESULT NotifyRow(HWND lv, UINT code, int row, int column, POINT at = {-1, -1}, UINT newState = 0,
                  UINT oldState = 0, UINT changed = 0)
{
    NMLISTVIEW nm{};
    nm.iItem = row;
    nm.iSubItem = column;
    nm.uNewState = newState;
    nm.uOldState = oldState;
    nm.uChanged = changed;
    nm.ptAction = at;
    // The row's data value goes along while the row exists; for row -1, as in a column click, it
    // stays 0. This is why DeleteItem notifies before it erases.
    if (ListState* s = StateOf(lv); s && ValidRow(*s, row)) nm.lParam = RowParam(*s, row);
    return Notify(lv, code, &nm.hdr);
}

UINT KeyFlags()
{
    UINT f = 0;
    // GetKeyState reports a held key in the top bit of a SHORT, which makes the value negative.
    if (GetKeyState(VK_SHIFT) < 0) f |= LVKF_SHIFT;
    if (GetKeyState(VK_CONTROL) < 0) f |= LVKF_CONTROL;
    if (GetKeyState(VK_MENU) < 0) f |= LVKF_ALT;
    return f;
}

// Row and column are -1 for a click on empty space, which is reported like any other; lParam is
// then 0.
void NotifyActivate(HWND lv, UINT code, int row, int column, POINT at)
{
    NMITEMACTIVATE nm{};
    nm.iItem = row;
    nm.iSubItem = column;
    nm.ptAction = at;
    nm.uKeyFlags = KeyFlags();
    if (ListState* s = StateOf(lv); s && ValidRow(*s, row)) nm.lParam = RowParam(*s, row);
    Notify(lv, code, &nm.hdr);
}

// ---- State of rows ------------------------------------------------------------------------

void InvalidateRow(HWND lv, int row)
{
    ListState* s = StateOf(lv);
    if (!s) return;
    const Layout l = LayoutOf(lv, *s);
    // Widened to the whole client width, because the row's columns may end before the right edge
    // or be scrolled. Rows outside the view simply give a rectangle outside it.
    RECT r = ItemRect(l, *s, row, LVIR_BOUNDS);
    r.left = 0;
    r.right = l.client.right;
    InvalidateRect(lv, &r, TRUE);
}

// Rule 2 for one row: false when refused or when the row went away.
bool ChangeRowState(HWND lv, int row, UINT state, UINT mask)
{
    ListState* s = StateOf(lv);
    if (!s || !ValidRow(*s, row)) return false;
    // Mask says which bits may change and state gives their new values. Clearing LVIS_SELECTED on
    // a selected and focused row leaves it focused. The limit to one selected or focused row is
    // not applied here; SetItemState does that through ClearOthers first.
    const UINT old = RowState(*s, row);
    const UINT now = (old & ~mask) | (state & mask);
    // No change is a success and sends nothing.
    if (now == old) return true;
    if (NotifyRow(lv, LVN_ITEMCHANGING, row, 0, {-1, -1}, now, old, LVIF_STATE) != 0) return false;
    s = StateOf(lv);
    if (!s || !ValidRow(*s, row)) return false;
    // Worked out again from the present state instead of storing now: the parent may have changed
    // other bits of this row while it was asked, and those must survive.
    StoreRowState(*s, row, (RowState(*s, row) & ~mask) | (state & mask));
    InvalidateRow(lv, row);
    // Sent after the new state is stored, so a parent that queries the row sees it. The control
    // may be gone when this returns, yet the result is still true, so callers look the state up
    // again.
    NotifyRow(lv, LVN_ITEMCHANGED, row, 0, {-1, -1}, now, old, LVIF_STATE);
    return true;
}

// A virtual list's selection replaced at once (first > last: none), told once
// for every row (rule 5).
void SetVirtualSelection(HWND lv, int first, int last)
{
    ListState* s = StateOf(lv);
    if (!s) return;
    // The change is stored without LVN_ITEMCHANGING, so the parent cannot refuse it. The focused
    // row stays as it was.
    s->virtualSelected.SetOnly(first, last);
    InvalidateRect(lv, nullptr, TRUE);
    NotifyRow(lv, LVN_ITEMCHANGED, -1, 0, {-1, -1}, first <= last ? LVIS_SELECTED : 0, 0, LVIF_STATE);
}

// Clears bits on every row but keep (-1: all rows).
void ClearOthers(HWND lv, int keep, UINT bits)
{
    if (ListState* s = StateOf(lv); s && s->ownerData) {
        // At most one row can have the focus, so comparing one index replaces the walk over all
        // rows. It goes through ChangeRowState and can therefore be refused.
        if ((bits & LVIS_FOCUSED) && s->virtualFocus >= 0 && s->virtualFocus != keep)
            ChangeRowState(lv, s->virtualFocus, 0, LVIS_FOCUSED);
        s = StateOf(lv);
        if (!s || !(bits & LVIS_SELECTED)) return;
        const bool keepSelected = keep >= 0 && s->virtualSelected.Has(keep);
        const int64_t others = s->virtualSelected.Count() - (keepSelected ? 1 : 0);
        if (others == 1) {
            // Exactly one row besides keep is selected. It is the first selected row, unless that
            // is keep itself, in which case it is the next one: with 3 and 7 selected and keep 3,
            // the search goes on from 4 and finds 7.
            const int row = s->virtualSelected.NextFrom(0) == keep ? s->virtualSelected.NextFrom(keep + 1)
                                                                  : s->virtualSelected.NextFrom(0);
            ChangeRowState(lv, row, 0, LVIS_SELECTED);
        } else if (others > 1) {
            // Several rows are dropped in one step, told once for all of them. The new range is
            // keep alone if it was selected, otherwise 0 to -1, which is empty.
            SetVirtualSelection(lv, keepSelected ? keep : 0, keepSelected ? keep : -1);
        }
        return;
    }
    // State and count are looked up on each turn because ChangeRowState sends messages that may
    // remove rows or the control. A row whose change the parent refuses keeps its bits.
    for (int r = 0;; ++r) {
        ListState* s = StateOf(lv);
        if (!s || r >= RowCount(*s)) return;
        if (r != keep && (RowState(*s, r) & bits)) ChangeRowState(lv, r, 0, bits);
    }
}

BOOL SetItemState(HWND lv, int row, UINT state, UINT mask)
{
    ListState* s = StateOf(lv);
    if (!s) return FALSE;
    // Row -1 stands for all rows. The focus is left out of the mask, since one row at most may
    // have it; a virtual list reacts to the selected bit alone.
    if (row == -1) {
        if (s->ownerData) {
            if (mask & LVIS_SELECTED) SetVirtualSelection(lv, 0, (state & LVIS_SELECTED) ? s->virtualCount - 1 : -1);
            return TRUE;
        }
        for (int r = 0; StateOf(lv) && r < RowCount(*StateOf(lv)); ++r)
            ChangeRowState(lv, r, state, mask & ~LVIS_FOCUSED);
        return TRUE;
    }
    if (!ValidRow(*s, row)) return FALSE;
    // The other rows give up the selection or the focus before this one takes it, so the parent
    // hears of the loss first. Their notifications may change the list, and ChangeRowState checks
    // the row again.
    if ((mask & LVIS_SELECTED) && (state & LVIS_SELECTED) && (StyleOf(lv) & LVS_SINGLESEL))
        ClearOthers(lv, row, LVIS_SELECTED);
    if ((mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED)) ClearOthers(lv, row, LVIS_FOCUSED);
    return ChangeRowState(lv, row, state, mask) ? TRUE : FALSE;
}

void EnsureVisible(HWND lv, int row)
{
    ListState* s = StateOf(lv);
    if (!s || !ValidRow(*s, row)) return;
    const Layout l = LayoutOf(lv, *s);
    const int old = s->top;
    // Scrolls by the least amount: a row above the view becomes the first shown, one below it the
    // last. With 10 rows per page and top 0, asking for row 14 gives top 5, which shows 5 to 14. A
    // partly visible row counts as below.
    if (row < s->top) s->top = row;
    else if (l.perPage > 0 && row >= s->top + l.perPage) s->top = row - l.perPage + 1;
    ClampScroll(lv, *s);
    if (s->top != old) InvalidateRect(lv, nullptr, TRUE);
}

// A row chosen by the user: the selection follows the keys held (Ctrl toggles,
// Shift extends from the selection mark, otherwise the row alone), the row
// gets the focus and becomes the mark unless Shift extended.
void SelectByUser(HWND lv, int row, bool ctrl, bool shift)
{
    ListState* s = StateOf(lv);
    if (!s) return;
    const bool multi = !(StyleOf(lv) & LVS_SINGLESEL);
    // A press on empty space drops the selection unless Ctrl is held; the focus and the mark stay
    // where they are.
    if (row < 0) {
        if (!ctrl) ClearOthers(lv, -1, LVIS_SELECTED);
        return;
    }
    // Ctrl toggles this row and leaves the others alone. With LVS_SINGLESEL multi is false, so
    // Ctrl and Shift are ignored and the last branch applies.
    if (multi && ctrl) {
        const bool selected = (RowState(*s, row) & LVIS_SELECTED) != 0;
        SetItemState(lv, row, (selected ? 0 : LVIS_SELECTED) | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        if (ListState* again = StateOf(lv)) again->selectionMark = row;
    } else if (multi && shift && s->selectionMark >= 0) {
        // The range may run either way from the mark, and rows outside it are unselected. With the
        // mark on 5, Shift on 8 selects 5 to 8, and Shift on 3 afterwards selects 3 to 5, because
        // this branch leaves the mark in place.
        const int a = std::min(s->selectionMark, row), b = std::max(s->selectionMark, row);
        if (s->ownerData) {
            SetVirtualSelection(lv, a, b);
        } else {
            for (int r = 0; StateOf(lv) && r < RowCount(*StateOf(lv)); ++r)
                ChangeRowState(lv, r, (r >= a && r <= b) ? LVIS_SELECTED : 0, LVIS_SELECTED);
        }
        // The range is already selected; this moves the focus alone, taking it from the former
        // row.
        SetItemState(lv, row, LVIS_FOCUSED, LVIS_FOCUSED);
    } else {
        // Also reached with Shift held when no mark is set yet, which makes this row the mark for
        // the next Shift.
        ClearOthers(lv, row, LVIS_SELECTED);
        SetItemState(lv, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        if (ListState* again = StateOf(lv)) again->selectionMark = row;
    }
    EnsureVisible(lv, row);
}

// An ordinary list is searched from the top, so the cost grows with the rows; a virtual list
// answers from its index. The result is -1 when no row has the focus.
int FocusedRow(const ListState& s)
{
    if (s.ownerData) return s.virtualFocus;
    for (size_t r = 0; r < s.rows.size(); ++r)
        if (s.rows[r].state & LVIS_FOCUSED) return static_cast<int>(r);
    return -1;
}

// A check box toggled by the user (rows with check boxes only).
void ToggleCheck(HWND lv, int row)
{
    ListState* s = StateOf(lv);
    if (!s || !CheckBoxes(*s) || !ValidRow(*s, row)) return;
    // State image 2 is a checked box and 1 an unchecked one. The change goes through
    // ChangeRowState, so the parent can refuse it and is told of it.
    const bool checked = STATEIMAGEMASKTOINDEX(RowState(*s, row)) == 2;
    ChangeRowState(lv, row, INDEXTOSTATEIMAGEMASK(checked ? 1 : 2), LVIS_STATEIMAGEMASK);
}

// ---- Painting -----------------------------------------------------------------------------

UINT AlignFlags(int fmt)
{
    switch (fmt & LVCFMT_JUSTIFYMASK) {
    case LVCFMT_RIGHT: return DT_RIGHT;
    case LVCFMT_CENTER: return DT_CENTER;
    default: return DT_LEFT;
    }
}

void FillSolid(HDC dc, const RECT& r, COLORREF c)
{
    HBRUSH b = CreateSolidBrush(c);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

void DrawCellText(HDC dc, const std::string& text, RECT r, int fmt, COLORREF color)
{
    // r is a copy, so the caller's cell keeps its full size. A cell of 12 pixels or less has no
    // room between the insets and draws nothing.
    r.left += kCellPadding;
    r.right -= kCellPadding;
    if (r.right <= r.left || text.empty()) return;
    SetTextColor(dc, color);
    SetBkMode(dc, TRANSPARENT);
    // DT_NOPREFIX shows an ampersand as it is, and DT_END_ELLIPSIS marks text that is cut off.
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r,
             AlignFlags(fmt) | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
}

// A check box at the start of a cell, a row high; returns its width.
int DrawCheckBox(HDC dc, const RECT& cell, bool checked)
{
    const int h = cell.bottom - cell.top;
    // Three pixels inside the cell on each side: a row 16 high gets a box of 10, and the mark,
    // three pixels further in, is 4 wide. The full height is returned even when the box is too
    // small to draw, so the text starts where HitTestRows ends the check box zone.
    const RECT box{cell.left + 3, cell.top + 3, cell.left + h - 3, cell.bottom - 3};
    if (box.right <= box.left || box.bottom <= box.top) return h;
    FillSolid(dc, box, GetSysColor(COLOR_WINDOW));
    HBRUSH frame = CreateSolidBrush(GetSysColor(COLOR_WINDOWTEXT));
    FrameRect(dc, &box, frame);
    if (checked) {
        RECT mark = box;
        InflateRect(&mark, -3, -3);
        FillRect(dc, &mark, frame);
    }
    DeleteObject(frame);
    return h;
}

// Asks the parent about one stage; the record's colours may be changed by it.
LRESULT AskCustomDraw(HWND lv, NMLVCUSTOMDRAW& cd) { return Notify(lv, NM_CUSTOMDRAW, &cd.nmcd.hdr); }

void PaintHeader(HWND lv, HDC dc, const Layout& l, const ListState& s)
{
    if (l.headerHeight <= 0) return;
    const RECT all{0, 0, l.listRight, l.headerHeight};
    FillSolid(dc, all, GetSysColor(COLOR_BTNFACE));
    HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    HGDIOBJ oldPen = SelectObject(dc, shadow);
    int x = -s.xOffset;
    for (const Column& c : s.columns) {
        const RECT r{x, 0, x + c.width, l.headerHeight};
        DrawCellText(dc, c.text, r, c.fmt, GetSysColor(COLOR_BTNTEXT));
        // The dividing line sits on the column's last pixel, so it lies within the grip that
        // DividerAt looks for.
        MoveToEx(dc, r.right - 1, 2, nullptr);
        LineTo(dc, r.right - 1, l.headerHeight - 2);
        x += c.width;
    }
    MoveToEx(dc, 0, l.headerHeight - 1, nullptr);
    LineTo(dc, l.listRight, l.headerHeight - 1);
    // The pen has to leave the device context before it is deleted; GDI does not delete an object
    // that is still selected.
    SelectObject(dc, oldPen);
    DeleteObject(shadow);
    (void)lv;
}

void PaintScrollBars(HDC dc, const Layout& l, const ListState& s)
{
    if (l.scrollBar) {
        FillSolid(dc, l.bar, GetSysColor(COLOR_BTNFACE));
        RECT thumb = ThumbRect(l, s);
        // The inset is for looks only. Mouse handling uses the full rectangle from ThumbRect, so
        // the margin around the drawn thumb still grabs it.
        InflateRect(&thumb, -2, -1);
        FillSolid(dc, thumb, GetSysColor(COLOR_BTNSHADOW));
    }
    if (l.sideBar) {
        FillSolid(dc, l.side, GetSysColor(COLOR_BTNFACE));
        RECT thumb = SideThumbRect(l, s);
        InflateRect(&thumb, -1, -2);
        FillSolid(dc, thumb, GetSysColor(COLOR_BTNSHADOW));
    }
    // With both bars shown, neither rectangle covers the corner between them.
    if (l.scrollBar && l.sideBar)
        FillSolid(dc, RECT{l.listRight, l.listBottom, l.client.right, l.client.bottom}, GetSysColor(COLOR_BTNFACE));
}

// The layout is taken by value and computed anew for each row, because the parent's answers to
// text and drawing requests may change rows, columns or sizes in the middle of a paint.
void PaintRows(HWND lv, HDC dc, Layout l, UINT prepaintAnswer)
{
    const bool focused = GetFocus() == lv;
    const DWORD style = StyleOf(lv);
    for (int row = 0;; ++row) {
        ListState* s = StateOf(lv);
        if (!s) return;
        l = LayoutOf(lv, *s);
        const int index = s->top + row;
        // Ends at the first row that starts below the list area, so a row cut off by the lower
        // edge is still drawn.
        if (index >= RowCount(*s) || RowTop(l, *s, index) >= l.listBottom) return;
        const UINT rowState = RowState(*s, index);
        const LPARAM rowParam = RowParam(*s, index);
        // Without the focus the selection is hidden unless LVS_SHOWSELALWAYS asks for it; it is
        // then shown in the grey of the button face.
        const bool showSelected = (rowState & LVIS_SELECTED) && (focused || (style & LVS_SHOWSELALWAYS));
        const bool fullRow = (s->exStyle & LVS_EX_FULLROWSELECT) != 0;
        const bool checkBox = CheckBoxes(*s);
        // The texts first: a virtual list's parent may change the list while it answers.
        std::vector<std::string> texts(s->columns.size());
        for (size_t c = 0; c < texts.size(); ++c) texts[c] = RowText(lv, index, static_cast<int>(c));
        // Fetching the texts may have sent messages, so both the control and the row are checked
        // again before either is used.
        s = StateOf(lv);
        if (!s || index >= RowCount(*s)) return;

        // One record serves all stages of the row, so what the parent writes into it at the item
        // stage is still there at the later ones.
        NMLVCUSTOMDRAW cd{};
        cd.nmcd.hdc = dc;
        cd.nmcd.dwItemSpec = static_cast<DWORD_PTR>(index);
        cd.nmcd.lItemlParam = rowParam;
        cd.nmcd.uItemState = ((rowState & LVIS_SELECTED) ? CDIS_SELECTED : 0u) |
                             ((rowState & LVIS_FOCUSED) ? CDIS_FOCUS : 0u);
        cd.clrText = s->text;
        cd.clrTextBk = s->textBk;
        cd.nmcd.rc = ItemRect(l, *s, index, LVIR_BOUNDS);
        LRESULT itemAnswer = CDRF_DODEFAULT;
        if (prepaintAnswer & CDRF_NOTIFYITEMDRAW) {
            cd.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
            itemAnswer = AskCustomDraw(lv, cd);
            // Skips the whole row, including its post-paint notification.
            if (itemAnswer & CDRF_SKIPDEFAULT) continue;
        }
        // The colours chosen for the row are kept, and each cell starts from them again. A colour
        // the parent sets for one sub-item therefore does not spill into the next.
        const COLORREF rowText = cd.clrText, rowTextBk = cd.clrTextBk;
        const size_t columns = StateOf(lv) ? StateOf(lv)->columns.size() : 0;
        for (size_t c = 0; c < columns; ++c) {
            s = StateOf(lv);
            if (!s || c >= s->columns.size() || index >= RowCount(*s)) return;
            RECT cell = CellRect(l, *s, index, static_cast<int>(c));
            // Cells scrolled out of view are neither drawn nor announced to the parent.
            if (cell.right <= 0 || cell.left >= l.listRight) continue;
            cd.clrText = rowText;
            cd.clrTextBk = rowTextBk;
            if (itemAnswer & CDRF_NOTIFYSUBITEMDRAW) {
                cd.nmcd.dwDrawStage = CDDS_ITEMPREPAINT | CDDS_SUBITEM;
                cd.nmcd.rc = cell;
                cd.iSubItem = static_cast<int>(c);
                if (AskCustomDraw(lv, cd) & CDRF_SKIPDEFAULT) continue;
                s = StateOf(lv);
                if (!s || c >= s->columns.size()) return;
            }
            // Without LVS_EX_FULLROWSELECT the highlight covers the first column alone.
            const bool highlighted = showSelected && (fullRow || c == 0);
            COLORREF textColor = cd.clrText == CLR_DEFAULT ? GetSysColor(COLOR_WINDOWTEXT) : cd.clrText;
            if (highlighted) {
                // The highlight takes precedence over a background colour from the parent. Without
                // the focus the parent's text colour is kept on the grey fill.
                FillSolid(dc, cell, GetSysColor(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
                if (focused) textColor = GetSysColor(COLOR_HIGHLIGHTTEXT);
            } else if (cd.clrTextBk != CLR_DEFAULT && cd.clrTextBk != CLR_NONE) {
                FillSolid(dc, cell, cd.clrTextBk);
            }
            // Drawn over the fill, and the cell then shrinks from the left so that the text begins
            // after the box.
            if (c == 0 && checkBox) cell.left += DrawCheckBox(dc, cell, STATEIMAGEMASKTOINDEX(rowState) == 2);
            // Custom drawing may have added columns since the texts were fetched; those show empty
            // until the next paint.
            DrawCellText(dc, c < texts.size() ? texts[c] : std::string(), cell, s->columns[c].fmt, textColor);
        }
        if (itemAnswer & CDRF_NOTIFYPOSTPAINT) {
            cd.nmcd.dwDrawStage = CDDS_ITEMPOSTPAINT;
            if (ListState* again = StateOf(lv)) cd.nmcd.rc = ItemRect(l, *again, index, LVIR_BOUNDS);
            AskCustomDraw(lv, cd);
        }
    }
}

void PaintGridLines(HDC dc, const Layout& l, const ListState& s)
{
    if (!(s.exStyle & LVS_EX_GRIDLINES)) return;
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNFACE));
    HGDIOBJ old = SelectObject(dc, pen);
    // Horizontal lines end with the last column or at the edge of the list, whichever comes first.
    const int right = std::min(l.listRight, TotalWidth(s) - s.xOffset);
    // Each line lies on the last pixel row of a list row: with header 20 and row height 16 the
    // first is at y = 35. The lines go on below the last row down to the edge of the list.
    for (int y = l.headerHeight + l.rowHeight - 1; y < l.listBottom; y += l.rowHeight) {
        MoveToEx(dc, 0, y, nullptr);
        LineTo(dc, right, y);
    }
    int x = -s.xOffset;
    for (const Column& c : s.columns) {
        x += c.width;
        MoveToEx(dc, x - 1, l.headerHeight, nullptr);
        LineTo(dc, x - 1, l.listBottom);
    }
    SelectObject(dc, old);
    DeleteObject(pen);
}

void Paint(HWND lv)
{
    // BeginPaint and EndPaint bracket every path, even when there is no state, since otherwise the
    // area would stay invalid and WM_PAINT would keep coming.
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(lv, &ps);
    ListState* s = StateOf(lv);
    if (dc && s) {
        Layout l = LayoutOf(lv, *s);
        HGDIOBJ oldFont = SelectObject(dc, FontOf(lv));
        // WM_ERASEBKGND does nothing, so this fill is what removes the old picture. With CLR_NONE
        // it is left out, and the background is then up to the parent's custom drawing.
        if (s->bk != CLR_NONE) FillSolid(dc, l.client, s->bk);
        NMLVCUSTOMDRAW cd{};
        cd.nmcd.hdc = dc;
        cd.nmcd.dwDrawStage = CDDS_PREPAINT;
        cd.nmcd.rc = l.client;
        cd.clrText = s->text;
        cd.clrTextBk = s->textBk;
        const LRESULT answer = AskCustomDraw(lv, cd);
        // CDRF_SKIPDEFAULT at this stage leaves out the rows; the grid lines, header and scroll
        // bars below are drawn all the same.
        if (!(answer & CDRF_SKIPDEFAULT)) {
            const int saved = SaveDC(dc);
            // Keeps rows, and whatever the parent draws for them, off the header and the scroll
            // bars. RestoreDC takes the clip away again before those parts are painted.
            IntersectClipRect(dc, 0, l.headerHeight, l.listRight, l.listBottom);
            PaintRows(lv, dc, l, static_cast<UINT>(answer));
            RestoreDC(dc, saved);
        }
        if ((s = StateOf(lv)) != nullptr) {
            l = LayoutOf(lv, *s);
            // The order matters: the header covers what the grid lines leave at its edge, and the
            // scroll bars cover headings that run past the right edge of the list.
            PaintGridLines(dc, l, *s);
            PaintHeader(lv, dc, l, *s);
            PaintScrollBars(dc, l, *s);
            if (answer & CDRF_NOTIFYPOSTPAINT) {
                cd.nmcd.dwDrawStage = CDDS_POSTPAINT;
                AskCustomDraw(lv, cd);
            }
        }
        SelectObject(dc, oldFont);
    }
    EndPaint(lv, &ps);
}

// ---- Rows and columns by message -------------------------------------------------------------

std::string TextOf(LPCSTR text) { return (text && text != LPSTR_TEXTCALLBACK) ? std::string(text) : std::string(); }

// Grows the texts just far enough to reach column; the places in between become empty. A row may
// thus hold fewer texts than there are columns.
void SetRowText(Row& row, int column, const std::string& text)
{
    if (column < 0) return;
    if (row.texts.size() <= static_cast<size_t>(column)) row.texts.resize(static_cast<size_t>(column) + 1);
    row.texts[static_cast<size_t>(column)] = text;
}

// Cuts the text to the buffer and terminates it. "Orange" into 5 bytes gives "Oran" and returns 4,
// the length without the terminator. A null or empty buffer gets nothing and gives 0.
int CopyText(const std::string& text, LPSTR out, int size)
{
    if (!out || size <= 0) return 0;
    const int n = std::min(static_cast<int>(text.size()), size - 1);
    std::memcpy(out, text.data(), static_cast<size_t>(n));
    out[n] = '\0';
    return n;
}

LRESULT InsertItem(HWND lv, const LVITEM* item)
{
    ListState* s = StateOf(lv);
    // A row is created through its first column; the texts of the others follow by LVM_SETITEM or
    // LVM_SETITEMTEXT.
    if (!s || !item || item->iSubItem != 0) return -1;
    // An index past the end appends, so callers may pass a very large number to add at the bottom.
    const int at = std::clamp(item->iItem, 0, RowCount(*s));
    if (s->ownerData) {
        // The count is an int and must not wrap around.
        if (s->virtualCount == INT32_MAX) return -1;
        ++s->virtualCount;
        s->virtualSelected.InsertAt(at);
        // The focus and the selected ranges are row numbers, so they move down with their rows.
        if (s->virtualFocus >= at) ++s->virtualFocus;
        if ((item->mask & LVIF_STATE) && (item->stateMask & item->state & LVIS_SELECTED)) s->virtualSelected.Set(at, true);
    } else {
        Row row;
        if (item->mask & LVIF_TEXT) SetRowText(row, 0, TextOf(item->pszText));
        if (item->mask & LVIF_PARAM) row.param = item->lParam;
        // The focus is held back here and given at the end through SetItemState, which first takes
        // it from the row that has it and tells the parent.
        if (item->mask & LVIF_STATE) row.state = item->state & item->stateMask & ~LVIS_FOCUSED;
        if (item->mask & LVIF_IMAGE) row.image = item->iImage;
        // A row that brings no state image of its own starts unchecked, so the box and ToggleCheck
        // find a defined state.
        if (CheckBoxes(*s) && !(row.state & LVIS_STATEIMAGEMASK)) row.state |= INDEXTOSTATEIMAGEMASK(1);
        s->rows.insert(s->rows.begin() + at, row);
    }
    if (s->selectionMark >= at) ++s->selectionMark;
    InvalidateRect(lv, nullptr, TRUE);
    NotifyRow(lv, LVN_INSERTITEM, at, 0);
    if ((item->mask & LVIF_STATE) && (item->stateMask & item->state & LVIS_FOCUSED)) SetItemState(lv, at, LVIS_FOCUSED, LVIS_FOCUSED);
    return at;
}

BOOL DeleteItem(HWND lv, int row)
{
    ListState* s = StateOf(lv);
    if (!s || !ValidRow(*s, row)) return FALSE;
    // Sent while the row still exists, so the parent can read its data value, for instance to free
    // what it refers to. The answer is not used.
    NotifyRow(lv, LVN_DELETEITEM, row, 0);
    // The parent may have destroyed the control or removed rows in answer. An index that no longer
    // exists ends the deletion here.
    s = StateOf(lv);
    if (!s || !ValidRow(*s, row)) return FALSE;
    if (s->ownerData) {
        --s->virtualCount;
        s->virtualSelected.RemoveAt(row);
        if (s->virtualFocus == row) s->virtualFocus = -1;
        else if (s->virtualFocus > row) --s->virtualFocus;
    } else {
        s->rows.erase(s->rows.begin() + row);
    }
    // A mark on the deleted row is dropped, one below it moves up. The same rule was applied to
    // the focus of a virtual list above.
    if (s->selectionMark == row) s->selectionMark = -1;
    else if (s->selectionMark > row) --s->selectionMark;
    ClampScroll(lv, *s);
    InvalidateRect(lv, nullptr, TRUE);
    return TRUE;
}

BOOL DeleteAllItems(HWND lv)
{
    ListState* s = StateOf(lv);
    if (!s) return FALSE;
    NMLISTVIEW nm{};
    nm.iItem = -1;
    // A parent that answers FALSE hears of every row too (not of a virtual list's).
    if (Notify(lv, LVN_DELETEALLITEMS, &nm.hdr) == 0 && !s->ownerData) {
        // The rows are still in place during this walk, so each notification carries the data
        // value of its row.
        for (int r = 0; StateOf(lv) && r < RowCount(*StateOf(lv)); ++r)
            NotifyRow(lv, LVN_DELETEITEM, r, 0);
    }
    s = StateOf(lv);
    if (!s) return FALSE;
    // The columns stay. Rows, selection, focus and mark go together, since the last three are row
    // numbers that would point at nothing.
    s->rows.clear();
    s->virtualCount = 0;
    s->virtualSelected.Clear();
    s->virtualFocus = -1;
    s->selectionMark = -1;
    s->top = 0;
    InvalidateRect(lv, nullptr, TRUE);
    return TRUE;
}

BOOL GetItem(HWND lv, LVITEM* item)
{
    const ListState* s = StateOf(lv);
    if (!s || !item || !ValidRow(*s, item->iItem) || item->iSubItem < 0) return FALSE;
    if (item->mask & LVIF_TEXT) {
        // The text comes first because asking a virtual list's parent may change the list. The
        // state is looked up again before the other fields are read.
        CopyText(RowText(lv, item->iItem, item->iSubItem), item->pszText, item->cchTextMax);
        s = StateOf(lv);
        if (!s || !ValidRow(*s, item->iItem)) return FALSE;
    }
    if (item->mask & LVIF_PARAM) item->lParam = RowParam(*s, item->iItem);
    // Only the bits asked for in stateMask are returned.
    if (item->mask & LVIF_STATE) item->state = RowState(*s, item->iItem) & item->stateMask;
    if (item->mask & LVIF_IMAGE) item->iImage = s->ownerData ? 0 : s->rows[static_cast<size_t>(item->iItem)].image;
    return TRUE;
}

BOOL SetItem(HWND lv, const LVITEM* item)
{
    ListState* s = StateOf(lv);
    if (!s || !item || !ValidRow(*s, item->iItem) || item->iSubItem < 0) return FALSE;
    if (s->ownerData) {
        // Selection and focus are all a virtual list can store. Texts, data values and images
        // belong to its parent, so an attempt to set them fails.
        if (item->iSubItem == 0 && (item->mask & LVIF_STATE)) return SetItemState(lv, item->iItem, item->state, item->stateMask);
        return (item->mask & (LVIF_TEXT | LVIF_PARAM | LVIF_IMAGE)) ? FALSE : TRUE;
    }
    Row& row = s->rows[static_cast<size_t>(item->iItem)];
    if (item->mask & LVIF_TEXT) SetRowText(row, item->iSubItem, TextOf(item->pszText));
    // Data value, image and state belong to the row, not to a cell, so they are ignored for the
    // other columns.
    if (item->iSubItem == 0) {
        if (item->mask & LVIF_PARAM) row.param = item->lParam;
        if (item->mask & LVIF_IMAGE) row.image = item->iImage;
    }
    InvalidateRow(lv, item->iItem);
    // Comes last because it sends notifications, after which the reference row may no longer be
    // valid.
    if (item->iSubItem == 0 && (item->mask & LVIF_STATE)) return SetItemState(lv, item->iItem, item->state, item->stateMask);
    return TRUE;
}

LRESULT GetNextItem(HWND lv, int start, UINT flags)
{
    const ListState* s = StateOf(lv);
    if (!s) return -1;
    const int n = RowCount(*s);
    // A row must have all the bits asked for. With neither bit given, each row fits and the search
    // returns the neighbour.
    const UINT need = flags & (LVNI_SELECTED | LVNI_FOCUSED);
    auto fits = [&](int r) { return (RowState(*s, r) & need) == need; };
    if (s->ownerData) {
        // Without walking the rows: the focused row, or the selected ranges.
        const bool above = (flags & LVNI_ABOVE) != 0;
        // The search leaves out start itself, and -1 starts from the far end. With 10 rows, -1
        // begins at 0 going down and at 9 going up; start 4 begins at 5 or 3.
        const int from = above ? (start < 0 ? n : start) - 1 : (start < 0 ? 0 : start + 1);
        if (from < 0 || from >= n) return -1;
        // There is one candidate at most. It must lie in the direction of the search, and fits
        // also checks the selected bit when both were asked for.
        if (need & LVNI_FOCUSED) {
            const int f = s->virtualFocus;
            const bool ahead = f >= 0 && (above ? f <= from : f >= from);
            return (ahead && fits(f)) ? f : -1;
        }
        if (need & LVNI_SELECTED) return above ? s->virtualSelected.PrevFrom(from) : s->virtualSelected.NextFrom(from);
        return from;
    }
    if (flags & LVNI_ABOVE) {
        for (int r = (start < 0 ? n : start) - 1; r >= 0; --r)
            if (fits(r)) return r;
        return -1;
    }
    for (int r = start < 0 ? 0 : start + 1; r < n; ++r)
        if (fits(r)) return r;
    return -1;
}

LRESULT InsertColumn(HWND lv, int position, const LVCOLUMN* column)
{
    ListState* s = StateOf(lv);
    if (!s || !column || position < 0) return -1;
    // A position past the end appends. The index inserted at is also the one returned.
    const int at = std::min(position, static_cast<int>(s->columns.size()));
    Column c;
    if (column->mask & LVCF_TEXT) c.text = TextOf(column->pszText);
    if (column->mask & LVCF_FMT) c.fmt = column->fmt;
    c.width = (column->mask & LVCF_WIDTH) ? std::max(0, column->cx) : TextWidth(lv, c.text) + kDefaultColumnExtra;
    s->columns.insert(s->columns.begin() + at, c);
    // Keeps rule 1. Inserting at 1 turns "a", "b" into "a", "", "b". A row whose texts end before
    // the position needs nothing, because missing texts count as empty.
    for (Row& row : s->rows)
        if (row.texts.size() > static_cast<size_t>(at)) row.texts.insert(row.texts.begin() + at, std::string());
    InvalidateRect(lv, nullptr, TRUE);
    return at;
}

BOOL DeleteColumn(HWND lv, int column)
{
    ListState* s = StateOf(lv);
    if (!s || column < 0 || column >= static_cast<int>(s->columns.size())) return FALSE;
    s->columns.erase(s->columns.begin() + column);
    // The text of the removed column goes with it, and the later ones move into place. Rows that
    // have no text that far are left alone.
    for (Row& row : s->rows)
        if (row.texts.size() > static_cast<size_t>(column)) row.texts.erase(row.texts.begin() + column);
    ClampScroll(lv, *s);
    InvalidateRect(lv, nullptr, TRUE);
    return TRUE;
}

BOOL GetColumn(HWND lv, int column, LVCOLUMN* out)
{
    const ListState* s = StateOf(lv);
    if (!s || !out || column < 0 || column >= static_cast<int>(s->columns.size())) return FALSE;
    const Column& c = s->columns[static_cast<size_t>(column)];
    if (out->mask & LVCF_TEXT) CopyText(c.text, out->pszText, out->cchTextMax);
    if (out->mask & LVCF_FMT) out->fmt = c.fmt;
    if (out->mask & LVCF_WIDTH) out->cx = c.width;
    // Sub-item and order are both the position, since a column has no other number here.
    if (out->mask & LVCF_SUBITEM) out->iSubItem = column;
    if (out->mask & LVCF_ORDER) out->iOrder = column;
    return TRUE;
}

BOOL SetColumn(HWND lv, int column, const LVCOLUMN* in)
{
    ListState* s = StateOf(lv);
    if (!s || !in || column < 0 || column >= static_cast<int>(s->columns.size())) return FALSE;
    Column& c = s->columns[static_cast<size_t>(column)];
    if (in->mask & LVCF_TEXT) c.text = TextOf(in->pszText);
    if (in->mask & LVCF_FMT) c.fmt = in->fmt;
    if (in->mask & LVCF_WIDTH) c.width = std::max(0, in->cx);
    ClampScroll(lv, *s);
    InvalidateRect(lv, nullptr, TRUE);
    return TRUE;
}

BOOL SetColumnWidth(HWND lv, int column, int width)
{
    ListState* s = StateOf(lv);
    if (!s || column < 0 || column >= static_cast<int>(s->columns.size())) return FALSE;
    if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER) {
        int widest = width == LVSCW_AUTOSIZE_USEHEADER ? TextWidth(lv, s->columns[static_cast<size_t>(column)].text) : 0;
        // A virtual list measures the rows shown.
        const int first = s->ownerData ? s->top : 0;
        // One row more than a page, to include the one partly visible at the bottom. Measuring all
        // rows would mean asking the parent for the text of each.
        const int last = s->ownerData ? std::min(RowCount(*s), s->top + LayoutOf(lv, *s).perPage + 1) : RowCount(*s);
        for (int r = first; r < last; ++r) {
            widest = std::max(widest, TextWidth(lv, RowText(lv, r, column)));
            // RowText may have sent a message to the parent, so the control and the column are
            // checked before the next round.
            if (!(s = StateOf(lv)) || column >= static_cast<int>(s->columns.size())) return FALSE;
        }
        // The last column sized by its heading fills what is left of the view.
        const bool fill = width == LVSCW_AUTOSIZE_USEHEADER && column + 1 == static_cast<int>(s->columns.size());
        // Adds the insets DrawCellText takes off on both sides: a widest text of 80 needs a column
        // of 92.
        width = widest + 2 * kCellPadding;
        // With the list's right edge at 300 and the column starting at 180, a width of 92 is
        // raised to 120. Text wider than the remaining space still wins.
        if (fill) width = std::max(width, LayoutOf(lv, *s).listRight - ColumnLeft(*s, column));
    }
    // Negative widths other than the two special values collapse the column to 0.
    s->columns[static_cast<size_t>(column)].width = std::max(0, width);
    ClampScroll(lv, *s);
    InvalidateRect(lv, nullptr, TRUE);
    return TRUE;
}

LRESULT HitTest(HWND lv, LVHITTESTINFO* info, bool subItems)
{
    const ListState* s = StateOf(lv);
    if (!s || !info) return -1;
    // A point on the header, a scroll bar or empty space returns -1, with the flags saying which
    // side it lies on. The sub-item field is written for LVM_SUBITEMHITTEST alone.
    const Hit h = HitTestRows(LayoutOf(lv, *s), *s, info->pt);
    info->flags = h.flags;
    info->iItem = h.row;
    if (subItems) info->iSubItem = h.column;
    return h.row;
}

// ---- Mouse and keys ---------------------------------------------------------------------------

void ScrollRows(HWND lv, int rows)
{
    ListState* s = StateOf(lv);
    if (!s) return;
    const int old = s->top;
    // Positive moves towards the end of the list. The clamp absorbs any overshoot, so callers need
    // not check the limits, and nothing is repainted if the position did not move.
    s->top += rows;
    ClampScroll(lv, *s);
    if (s->top != old) InvalidateRect(lv, nullptr, TRUE);
}

void ScrollPixels(HWND lv, int dx)
{
    ListState* s = StateOf(lv);
    if (!s) return;
    const int old = s->xOffset;
    s->xOffset += dx;
    ClampScroll(lv, *s);
    if (s->xOffset != old) InvalidateRect(lv, nullptr, TRUE);
}

// The header's notifications go to the list itself, as from a header child
// with id 0.
void NotifyHeader(HWND lv, UINT code, int column, HDITEM* item)
{
    NMHEADER nm{};
    nm.hdr.hwndFrom = lv;
    nm.hdr.idFrom = 0;
    nm.hdr.code = code;
    nm.iItem = column;
    nm.pitem = item;
    // No case of ListViewProc handles WM_NOTIFY, so this ends in DefWindowProc unless a procedure
    // put in front of it takes the message first.
    SendMessage(lv, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&nm));
}

void ButtonDown(HWND lv, UINT msg, WPARAM keys, POINT p)
{
    // Done before the state is looked up, because gaining the focus notifies the parent, which may
    // destroy the control.
    if (GetFocus() != lv) SetFocus(lv);
    ListState* s = StateOf(lv);
    if (!s) return;
    const Layout l = LayoutOf(lv, *s);
    s->pressMessage = msg;
    s->pressAt = p;
    s->dragSent = false;
    // Cleared first, so that every early return below leaves no press behind for ButtonUp to
    // report.
    s->press = Press::None;
    if (l.scrollBar && PtInRect(&l.bar, p)) {
        if (msg != WM_LBUTTONDOWN) return;
        const RECT thumb = ThumbRect(l, *s);
        // A press beside the thumb scrolls one page towards it, at least one row even when no
        // whole row fits.
        if (p.y < thumb.top) ScrollRows(lv, -std::max(1, l.perPage));
        else if (p.y >= thumb.bottom) ScrollRows(lv, std::max(1, l.perPage));
        else {
            s->press = Press::Thumb;
            // Keeps the grabbed point of the thumb under the cursor while it is dragged.
            s->thumbGrab = p.y - thumb.top;
            SetCapture(lv);
        }
        return;
    }
    if (l.sideBar && PtInRect(&l.side, p)) {
        if (msg != WM_LBUTTONDOWN) return;
        const RECT thumb = SideThumbRect(l, *s);
        // A page sideways is the visible width less one arrow step, so part of the old view stays
        // in sight: 300 pixels scroll by 276.
        const int page = std::max(kColumnStep, l.listRight - kColumnStep);
        if (p.x < thumb.left) ScrollPixels(lv, -page);
        else if (p.x >= thumb.right) ScrollPixels(lv, page);
        else {
            s->press = Press::SideThumb;
            s->thumbGrab = p.x - thumb.left;
            SetCapture(lv);
        }
        return;
    }
    if (p.y >= l.listBottom || p.x >= l.listRight) return;   // the corner between the bars
    if (p.y < l.headerHeight) {
        if (msg != WM_LBUTTONDOWN) return;
        // Dividers are tried first, so the few pixels on either side of one resize and do not
        // count as a press on the heading.
        const int divider = DividerAt(*s, p.x);
        if (divider >= 0) {
            s->press = Press::Divider;
            s->pressColumn = divider;
            s->resizeColumn = divider;
            s->resizeStartWidth = s->columns[static_cast<size_t>(divider)].width;
        } else {
            s->press = Press::Header;
            s->pressColumn = HeaderColumnAt(*s, p.x);
        }
        SetCapture(lv);
        return;
    }
    const Hit h = HitTestRows(l, *s, p);
    // Recorded before the selection changes, whose notifications may run other code. A press on
    // empty space counts as a row press too, with row -1, so its click is still reported.
    s->press = Press::Row;
    s->pressRow = h.row;
    s->pressColumn = h.column;
    const bool ctrl = (keys & MK_CONTROL) != 0, shift = (keys & MK_SHIFT) != 0;
    if (msg == WM_RBUTTONDOWN) {
        // A right press keeps a selection it falls into.
        if (h.row >= 0 && !(RowState(*s, h.row) & LVIS_SELECTED)) SelectByUser(lv, h.row, false, false);
        else if (h.row >= 0) SetItemState(lv, h.row, LVIS_FOCUSED, LVIS_FOCUSED);
    } else {
        // Toggling the box does not replace the selection: the row is selected by the same press.
        if (h.flags == LVHT_ONITEMSTATEICON) ToggleCheck(lv, h.row);
        SelectByUser(lv, h.row, ctrl, shift);
    }
    // The notifications above may have destroyed the control, and a window that is gone must not
    // take the mouse.
    if (StateOf(lv)) SetCapture(lv);
}

void MouseMove(HWND lv, POINT p)
{
    ListState* s = StateOf(lv);
    // Movement counts only while this control holds the capture, which ButtonDown took for the
    // press.
    if (!s || GetCapture() != lv) return;
    const Layout l = LayoutOf(lv, *s);
    switch (s->press) {
    case Press::Thumb: {
        const int track = l.bar.bottom - l.bar.top;
        const RECT thumb = ThumbRect(l, *s);
        const int span = track - (thumb.bottom - thumb.top);
        const int maxTop = MaxTop(l, *s);
        // When the thumb fills the track there is nothing to drag and the division below would be
        // by zero.
        if (span > 0) {
            const int y = std::clamp(p.y - s->thumbGrab - l.bar.top, 0, span);
            // The inverse of ThumbRect, rounded to the nearest row by adding half the span. With a
            // span of 160 and a last top of 40, y = 83 gives (3320 + 80) / 160 = 21.
            const int top = static_cast<int>((int64_t(y) * maxTop + span / 2) / span);
            ScrollRows(lv, top - s->top);
        }
        break;
    }
    case Press::SideThumb: {
        const RECT thumb = SideThumbRect(l, *s);
        const int span = (l.side.right - l.side.left) - (thumb.right - thumb.left);
        if (span > 0) {
            const int x = std::clamp(p.x - s->thumbGrab - l.side.left, 0, span);
            // The same conversion as for rows, in pixels: thumb position over free track becomes
            // offset over the largest offset.
            const int offset = static_cast<int>((int64_t(x) * MaxOffset(l, *s) + span / 2) / span);
            ScrollPixels(lv, offset - s->xOffset);
        }
        break;
    }
    case Press::Divider: {
        // Measured from the press: a column 100 wide grabbed at x = 205 and dragged to 180 becomes
        // 75. Dragging past its left edge stops at 0.
        const int width = std::max(0, s->resizeStartWidth + p.x - s->pressAt.x);
        s->columns[static_cast<size_t>(s->resizeColumn)].width = width;
        ClampScroll(lv, *s);
        InvalidateRect(lv, nullptr, TRUE);
        break;
    }
    case Press::Row:
        // The distance has to exceed 4 pixels in one direction, so a slight tremble during a click
        // does not start a drag. Empty space and the right button start none.
        if (s->pressMessage == WM_LBUTTONDOWN && s->pressRow >= 0 && !s->dragSent &&
            (std::abs(p.x - s->pressAt.x) > kDragDistance || std::abs(p.y - s->pressAt.y) > kDragDistance)) {
            s->dragSent = true;
            // Copied out first, because releasing the capture and the notification can run other
            // code that changes or removes the state.
            const int row = s->pressRow, column = s->pressColumn;
            const POINT at = s->pressAt;
            // The parent takes the mouse over for the drag.
            ReleaseCapture();
            NotifyRow(lv, LVN_BEGINDRAG, row, column, at);
        }
        break;
    default: break;
    }
}

void ButtonUp(HWND lv, UINT msg, POINT p)
{
    ListState* s = StateOf(lv);
    if (!s) return;
    const Press press = s->press;
    const UINT pressMessage = s->pressMessage;
    const int row = s->pressRow, column = s->pressColumn;
    const bool dragged = s->dragSent;
    // The press is ended and its details copied before the capture is released, since the release
    // sends WM_CAPTURECHANGED back to this window.
    s->press = Press::None;
    if (GetCapture() == lv) ReleaseCapture();
    // A release counts only for the button that began the press. Letting go of the other one ends
    // the press without a notification.
    if ((msg == WM_LBUTTONUP) != (pressMessage == WM_LBUTTONDOWN)) return;
    if (press == Press::Divider) {
        const ListState* again = StateOf(lv);
        // The column may have been deleted during the resize, so its index is checked before the
        // width is read.
        if (!again || column < 0 || column >= static_cast<int>(again->columns.size())) return;
        HDITEM item{};
        item.mask = HDI_WIDTH;
        item.cxy = again->columns[static_cast<size_t>(column)].width;
        NotifyHeader(lv, HDN_ENDTRACK, column, &item);
        return;
    }
    if (press == Press::Header && column >= 0 && !(StyleOf(lv) & LVS_NOSORTHEADER)) {
        // A heading counts as clicked when the button is released over the column it was pressed
        // on; sliding to another column cancels it.
        if (StateOf(lv) && HeaderColumnAt(*StateOf(lv), p.x) == column) NotifyRow(lv, LVN_COLUMNCLICK, -1, column, p);
        return;
    }
    // A row press that became a drag is not a click.
    if (press != Press::Row || dragged) return;
    // The row and column are those of the press, while the point is that of the release.
    NotifyActivate(lv, msg == WM_LBUTTONUP ? NM_CLICK : NM_RCLICK, row, column, p);
}

void DoubleClick(HWND lv, UINT msg, WPARAM keys, POINT p)
{
    ListState* s = StateOf(lv);
    if (!s) return;
    const Layout l = LayoutOf(lv, *s);
    if (p.y < l.headerHeight && msg == WM_LBUTTONDBLCLK) {
        const int divider = DividerAt(*s, p.x);
        if (divider >= 0) {
            // The notification goes first; SetColumnWidth then looks the control and the column up
            // again by itself.
            NotifyHeader(lv, HDN_DIVIDERDBLCLICK, divider, nullptr);
            SetColumnWidth(lv, divider, LVSCW_AUTOSIZE_USEHEADER);
        }
        return;
    }
    // The second press also acts as an ordinary one, so it selects and toggles a check box like
    // the first. The double-click notification follows it.
    ButtonDown(lv, msg == WM_LBUTTONDBLCLK ? WM_LBUTTONDOWN : WM_RBUTTONDOWN, keys, p);
    s = StateOf(lv);
    // Not a row press when the double click fell on a scroll bar, the corner or, with the right
    // button, the header.
    if (!s || s->press != Press::Row) return;
    const int row = s->pressRow, column = s->pressColumn;
    NotifyActivate(lv, msg == WM_LBUTTONDBLCLK ? NM_DBLCLK : NM_RDBLCLK, row, column, p);
}

void KeyDown(HWND lv, WPARAM vk)
{
    NMLVKEYDOWN nm{};
    nm.wVKey = static_cast<WORD>(vk);
    // The parent hears of the key before the list acts on it. Its answer is not used, but it may
    // have changed the rows or destroyed the list.
    Notify(lv, LVN_KEYDOWN, &nm.hdr);
    ListState* s = StateOf(lv);
    if (!s) return;
    // Left and right scroll the columns, as the system's report list does.
    if (vk == VK_LEFT || vk == VK_RIGHT) {
        ScrollPixels(lv, vk == VK_LEFT ? -kColumnStep : kColumnStep);
        return;
    }
    if (RowCount(*s) == 0) return;
    const Layout l = LayoutOf(lv, *s);
    const int n = RowCount(*s);
    const int focus = FocusedRow(*s);
    // One row less than a page, so the row at the edge stays in view: 10 per page moves by 9.
    const int page = std::max(1, l.perPage - 1);
    int target = -1;
    switch (vk) {
    // Without a focused row, the arrow and page keys go to the first row. Results outside the list
    // are brought back by the clamp below.
    case VK_UP: target = focus < 0 ? 0 : focus - 1; break;
    case VK_DOWN: target = focus < 0 ? 0 : focus + 1; break;
    case VK_PRIOR: target = focus < 0 ? 0 : focus - page; break;
    case VK_NEXT: target = focus < 0 ? 0 : focus + page; break;
    case VK_HOME: target = 0; break;
    case VK_END: target = n - 1; break;
    case VK_SPACE:
        // Ctrl+Space toggles the selection of the focused row in a list that allows several. Space
        // in all other cases toggles its check box, which does nothing in a list without them.
        if (focus >= 0 && !(StyleOf(lv) & LVS_SINGLESEL) && GetKeyState(VK_CONTROL) < 0) {
            const bool selected = (RowState(*s, focus) & LVIS_SELECTED) != 0;
            SetItemState(lv, focus, selected ? 0 : LVIS_SELECTED, LVIS_SELECTED);
        } else if (focus >= 0) {
            ToggleCheck(lv, focus);
        }
        return;
    default: return;
    }
    target = std::clamp(target, 0, n - 1);
    // Ctrl is passed as false, so moving by keys takes the selection along; with Shift it extends
    // from the mark.
    SelectByUser(lv, target, false, GetKeyState(VK_SHIFT) < 0);
}

LRESULT CALLBACK ListViewProc(HWND lv, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CREATE: {
        ListState s;
        // The kind of list is fixed here. A later change of the LVS_OWNERDATA style bit has no
        // effect.
        s.ownerData = (StyleOf(lv) & LVS_OWNERDATA) != 0;
        s.bk = GetSysColor(COLOR_WINDOW);
        s.text = GetSysColor(COLOR_WINDOWTEXT);
        States()[lv] = s;
        return 0;
    }
    case WM_NCDESTROY:
        // From here on StateOf returns null for this window, which stops any method still waiting
        // for a message to return.
        States().erase(lv);
        return DefWindowProc(lv, msg, wParam, lParam);
    case WM_PAINT: Paint(lv); return 0;
    case WM_ERASEBKGND: return 1;   // the paint fills everything
    case WM_SIZE:
        // A larger client shows more rows and columns, so the old scroll position may lie past the
        // new limit.
        if (ListState* s = StateOf(lv)) ClampScroll(lv, *s);
        InvalidateRect(lv, nullptr, TRUE);
        return 0;
    case WM_SETFONT:
        // Passed on first, because ClampScroll measures with the font that WM_GETFONT reports, and
        // that message too is left to DefWindowProc.
        DefWindowProc(lv, msg, wParam, lParam);
        if (ListState* s = StateOf(lv)) ClampScroll(lv, *s);
        InvalidateRect(lv, nullptr, TRUE);
        return 0;
    // Tells a dialog to leave arrow keys and characters to the list instead of using them to move
    // between controls.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
        // The highlight colours, and whether a selection shows at all, depend on the focus, so all
        // rows are repainted.
        InvalidateRect(lv, nullptr, TRUE);
        NMHDR nm{};
        Notify(lv, msg == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS, &nm);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: ButtonDown(lv, msg, wParam, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); return 0;
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK: DoubleClick(lv, msg, wParam, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); return 0;
    case WM_MOUSEMOVE: MouseMove(lv, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        ButtonUp(lv, msg, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        // The context menu request follows NM_RCLICK.
        if (msg == WM_RBUTTONUP && IsWindow(lv)) DefWindowProc(lv, msg, wParam, lParam);
        return 0;
    case WM_CAPTURECHANGED:
        // Losing the mouse to another window ends a scroll, a resize or a heading press. A row
        // press is left standing, and ButtonUp tells from dragSent whether it was a click.
        if (ListState* s = StateOf(lv); s && reinterpret_cast<HWND>(lParam) != lv && s->press != Press::Row)
            s->press = Press::None;
        return 0;
    case WM_MOUSEWHEEL: {
        // Turning the wheel forward is positive and scrolls up, hence the minus signs below. A
        // delta of -240 is two notches back, which moves 6 rows down. Parts of a notch are
        // dropped.
        const int notches = static_cast<SHORT>(HIWORD(wParam)) / WHEEL_DELTA;
        if (LOWORD(wParam) & MK_SHIFT) ScrollPixels(lv, -notches * 3 * kColumnStep);
        else ScrollRows(lv, -notches * kWheelRows);
        return 0;
    }
    case WM_KEYDOWN: KeyDown(lv, wParam); return 0;
    // The scroll bars are painted by the control itself, so their range is reported from the
    // layout: sideways in pixels, vertically in rows. The maximum is inclusive, hence the minus
    // one. A bar that is not shown answers FALSE.
    case WM_LAYER_GETSCROLLINFO: {
        const ListState* s = StateOf(lv);
        auto* info = reinterpret_cast<SCROLLINFO*>(lParam);
        if (!s || !info) return FALSE;
        const Layout l = LayoutOf(lv, *s);
        if (wParam == SB_HORZ && l.sideBar) {
            *info = SCROLLINFO{sizeof(SCROLLINFO), SIF_ALL, 0, TotalWidth(*s) - 1,
                               static_cast<UINT>(l.listRight), s->xOffset, s->xOffset};
            return TRUE;
        }
        if (wParam == SB_VERT && l.scrollBar) {
            *info = SCROLLINFO{sizeof(SCROLLINFO), SIF_ALL, 0, RowCount(*s) - 1, static_cast<UINT>(l.perPage),
                               s->top, s->top};
            return TRUE;
        }
        return FALSE;
    }

    case LVM_GETITEMCOUNT: {
        const ListState* s = StateOf(lv);
        return s ? RowCount(*s) : 0;
    }
    case LVM_SETITEMCOUNT: {
        ListState* s = StateOf(lv);
        // An ordinary list takes its count from its records, so the message is refused there.
        if (!s || !s->ownerData) return FALSE;
        s->virtualCount = std::max(0, static_cast<int>(wParam));
        // Selection, focus and mark beyond the new count are dropped without telling the parent.
        // Those that still fit are kept.
        s->virtualSelected.Truncate(s->virtualCount);
        if (s->virtualFocus >= s->virtualCount) s->virtualFocus = -1;
        if (s->selectionMark >= s->virtualCount) s->selectionMark = -1;
        ClampScroll(lv, *s);
        InvalidateRect(lv, nullptr, TRUE);
        return TRUE;
    }
    case LVM_INSERTITEM: return InsertItem(lv, reinterpret_cast<const LVITEM*>(lParam));
    case LVM_DELETEITEM: return DeleteItem(lv, static_cast<int>(wParam));
    case LVM_DELETEALLITEMS: return DeleteAllItems(lv);
    case LVM_GETITEM: return GetItem(lv, reinterpret_cast<LVITEM*>(lParam));
    case LVM_SETITEM: return SetItem(lv, reinterpret_cast<const LVITEM*>(lParam));
    case LVM_GETITEMTEXT: {
        auto* item = reinterpret_cast<LVITEM*>(lParam);
        const ListState* s = StateOf(lv);
        const int row = static_cast<int>(wParam);
        if (!s || !item || !ValidRow(*s, row) || item->iSubItem < 0) {
            // The caller's buffer is emptied on failure too, so it does not keep an old text that
            // looks like an answer.
            if (item) CopyText(std::string(), item->pszText, item->cchTextMax);
            return 0;
        }
        return CopyText(RowText(lv, row, item->iSubItem), item->pszText, item->cchTextMax);
    }
    case LVM_SETITEMTEXT: {
        const auto* item = reinterpret_cast<const LVITEM*>(lParam);
        ListState* s = StateOf(lv);
        const int row = static_cast<int>(wParam);
        if (!s || s->ownerData || !item || !ValidRow(*s, row) || item->iSubItem < 0) return FALSE;
        SetRowText(s->rows[static_cast<size_t>(row)], item->iSubItem, TextOf(item->pszText));
        InvalidateRow(lv, row);
        return TRUE;
    }
    case LVM_SETITEMSTATE: {
        const auto* item = reinterpret_cast<const LVITEM*>(lParam);
        // The cast keeps -1 intact, which SetItemState takes to mean all rows.
        return item ? SetItemState(lv, static_cast<int>(static_cast<intptr_t>(wParam)), item->state, item->stateMask) : FALSE;
    }
    case LVM_GETITEMSTATE: {
        const ListState* s = StateOf(lv);
        const int row = static_cast<int>(wParam);
        if (!s || !ValidRow(*s, row)) return 0;
        return RowState(*s, row) & static_cast<UINT>(lParam);
    }
    case LVM_GETNEXTITEM: return GetNextItem(lv, static_cast<int>(static_cast<intptr_t>(wParam)), static_cast<UINT>(lParam));
    case LVM_GETSELECTEDCOUNT: {
        const ListState* s = StateOf(lv);
        if (!s) return 0;
        if (s->ownerData) return static_cast<LRESULT>(s->virtualSelected.Count());
        return std::count_if(s->rows.begin(), s->rows.end(), [](const Row& r) { return (r.state & LVIS_SELECTED) != 0; });
    }
    case LVM_GETSELECTIONMARK: {
        const ListState* s = StateOf(lv);
        return s ? s->selectionMark : -1;
    }
    case LVM_SETSELECTIONMARK: {
        ListState* s = StateOf(lv);
        if (!s) return -1;
        const int old = s->selectionMark;
        s->selectionMark = static_cast<int>(lParam);
        return old;
    }
    case LVM_GETITEMRECT:
    case LVM_GETSUBITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        const ListState* s = StateOf(lv);
        const int row = static_cast<int>(wParam);
        if (!s || !r || !ValidRow(*s, row)) return FALSE;
        const Layout l = LayoutOf(lv, *s);
        // The caller passes its question in the rectangle that receives the answer: the code in
        // left and, for a sub-item, the column in top. Both must be read before the rectangle is
        // overwritten.
        const int code = r->left;
        if (msg == LVM_GETITEMRECT) {
            *r = ItemRect(l, *s, row, code);
            return TRUE;
        }
        const int column = r->top;
        if (column < 0 || column >= static_cast<int>(s->columns.size())) return FALSE;
        // The first column with LVIR_BOUNDS answers for the whole row, as the system's does.
        *r = (column == 0 && code == LVIR_BOUNDS) ? ItemRect(l, *s, row, LVIR_BOUNDS) : CellRect(l, *s, row, column);
        if (code == LVIR_ICON) r->right = r->left;
        return TRUE;
    }
    case LVM_GETSTRINGWIDTH: return lParam ? TextWidth(lv, reinterpret_cast<LPCSTR>(lParam)) : 0;
    case LVM_HITTEST: return HitTest(lv, reinterpret_cast<LVHITTESTINFO*>(lParam), false);
    case LVM_SUBITEMHITTEST: return HitTest(lv, reinterpret_cast<LVHITTESTINFO*>(lParam), true);
    case LVM_ENSUREVISIBLE: EnsureVisible(lv, static_cast<int>(wParam)); return TRUE;
    case LVM_SCROLL: {
        const ListState* s = StateOf(lv);
        if (!s) return FALSE;
        const int rowHeight = LayoutOf(lv, *s).rowHeight;
        const int dy = static_cast<int>(lParam);
        ScrollPixels(lv, static_cast<int>(static_cast<intptr_t>(wParam)));
        // Whole rows, rounded away from zero as the system does for a part row.
        if (dy != 0) ScrollRows(lv, dy > 0 ? (dy + rowHeight - 1) / rowHeight : -((-dy + rowHeight - 1) / rowHeight));
        return TRUE;
    }
    case LVM_REDRAWITEMS:
    case LVM_UPDATE: InvalidateRect(lv, nullptr, TRUE); return TRUE;
    case LVM_GETTOPINDEX: {
        const ListState* s = StateOf(lv);
        return s ? s->top : 0;
    }
    case LVM_GETCOUNTPERPAGE: {
        const ListState* s = StateOf(lv);
        return s ? LayoutOf(lv, *s).perPage : 0;
    }
    case LVM_INSERTCOLUMN: return InsertColumn(lv, static_cast<int>(wParam), reinterpret_cast<const LVCOLUMN*>(lParam));
    case LVM_DELETECOLUMN: return DeleteColumn(lv, static_cast<int>(wParam));
    case LVM_GETCOLUMN: return GetColumn(lv, static_cast<int>(wParam), reinterpret_cast<LVCOLUMN*>(lParam));
    case LVM_SETCOLUMN: return SetColumn(lv, static_cast<int>(wParam), reinterpret_cast<const LVCOLUMN*>(lParam));
    case LVM_GETCOLUMNWIDTH: {
        const ListState* s = StateOf(lv);
        const int c = static_cast<int>(wParam);
        return (s && c >= 0 && c < static_cast<int>(s->columns.size())) ? s->columns[static_cast<size_t>(c)].width : 0;
    }
    // The width travels in the low word. Reading it as a signed SHORT keeps the negative LVSCW_
    // values, which SetColumnWidth compares against.
    case LVM_SETCOLUMNWIDTH: return SetColumnWidth(lv, static_cast<int>(wParam), static_cast<SHORT>(LOWORD(lParam)));
    case LVM_GETBKCOLOR:
    case LVM_GETTEXTCOLOR:
    case LVM_GETTEXTBKCOLOR: {
        const ListState* s = StateOf(lv);
        if (!s) return 0;
        return msg == LVM_GETBKCOLOR ? s->bk : msg == LVM_GETTEXTCOLOR ? s->text : s->textBk;
    }
    case LVM_SETBKCOLOR:
    case LVM_SETTEXTCOLOR:
    case LVM_SETTEXTBKCOLOR: {
        ListState* s = StateOf(lv);
        if (!s) return FALSE;
        COLORREF& c = msg == LVM_SETBKCOLOR ? s->bk : msg == LVM_SETTEXTCOLOR ? s->text : s->textBk;
        c = static_cast<COLORREF>(lParam);
        InvalidateRect(lv, nullptr, TRUE);
        return TRUE;
    }
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        ListState* s = StateOf(lv);
        if (!s) return 0;
        const DWORD old = s->exStyle;
        // A mask of 0 means that all bits are replaced; otherwise the bits outside it keep their
        // old value. The previous style is returned.
        const DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFFu;
        s->exStyle = (old & ~mask) | (static_cast<DWORD>(lParam) & mask);
        // Rows that get check boxes start unchecked; rows that lose them lose their state image.
        for (Row& row : s->rows) {
            if (CheckBoxes(*s) && !(row.state & LVIS_STATEIMAGEMASK)) row.state |= INDEXTOSTATEIMAGEMASK(1);
            if (!CheckBoxes(*s)) row.state &= ~LVIS_STATEIMAGEMASK;
        }
        InvalidateRect(lv, nullptr, TRUE);
        return old;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE: {
        const ListState* s = StateOf(lv);
        return s ? s->exStyle : 0;
    }
    default: return DefWindowProc(lv, msg, wParam, lParam);
    }
}

} // namespace

void RegisterListViewClass()
{
    WNDCLASS wc{};
    // A class that is already registered is left as it is, so calling this again does no harm.
    if (GetClassInfo(nullptr, WC_LISTVIEW, &wc)) return;
    // Without CS_DBLCLKS the window would get a second button-down in place of the double-click
    // messages, and DoubleClick would not run.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = ListViewProc;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = WC_LISTVIEW;
    RegisterClass(&wc);
}
