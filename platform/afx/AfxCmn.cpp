/*
 * Turns method calls on the tool-tip and list-view controls into window messages. Most methods
 * fill a TOOLINFO, LVCOLUMN or LVITEM on the stack and pass its address through SendMessage, so
 * tools, rows and columns live in the control's window and the C++ objects keep no copy. The
 * window must therefore exist before the other calls mean anything. Tool-tip calls share one
 * builder, ToolInfo, because the control recognises a tool by the identity set there.
 */
#include "AfxCmn.h"

#include <string>

IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style)
{
    // The tool-tip window class has to be registered before CreateEx can name it.
    InitCommonControls();
    // A tip floats above every window and never takes the activation.
    return CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, TOOLTIPS_CLASS, nullptr, WS_POPUP | style, 0, 0, 0, 0,
                    SafeHwnd(parent), nullptr);
}

// Builds the record for adding, deleting and updating alike. The control matches tools by hwnd and
// uId, so the same wnd and toolId must give the same pair each time.
TOOLINFO CToolTipCtrl::ToolInfo(CWnd* wnd, LPCSTR text, LPCRECT rect, UINT_PTR toolId)
{
    TOOLINFO ti{};
    ti.cbSize = sizeof(ti);
    ti.hwnd = SafeHwnd(wnd);
    ti.lpszText = const_cast<LPSTR>(text);
    // Id 0 without a rectangle means the window itself, with its handle as uId. DelTool and
    // UpdateTipText pass no rectangle, so they reach a rectangle tool only if its id is not 0.
    if (!rect && toolId == 0) {
        ti.uFlags = TTF_IDISHWND;
        ti.uId = reinterpret_cast<UINT_PTR>(SafeHwnd(wnd));
    } else {
        ti.uId = toolId;
        if (rect) ti.rect = *rect;
    }
    return ti;
}

BOOL CToolTipCtrl::AddTool(CWnd* wnd, LPCSTR text, LPCRECT rect, UINT_PTR toolId)
{
    TOOLINFO ti = ToolInfo(wnd, text, rect, toolId);
    return static_cast<BOOL>(SendMessage(TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti)));
}

BOOL CToolTipCtrl::AddWindowTool(CWnd* owner, CWnd* tool, LPCSTR text)
{
    TOOLINFO ti = ToolInfo(tool, text, nullptr, 0);
    // ToolInfo put the tool's handle in both hwnd and uId. Replacing only hwnd sends the
    // notifications to owner, while uId still names the window the tip belongs to.
    ti.hwnd = SafeHwnd(owner);
    return static_cast<BOOL>(SendMessage(TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti)));
}

void CToolTipCtrl::DelTool(CWnd* wnd, UINT_PTR toolId)
{
    TOOLINFO ti = ToolInfo(wnd, nullptr, nullptr, toolId);
    SendMessage(TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&ti));
}

void CToolTipCtrl::UpdateTipText(LPCSTR text, CWnd* wnd, UINT_PTR toolId)
{
    TOOLINFO ti = ToolInfo(wnd, text, nullptr, toolId);
    SendMessage(TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(&ti));
}

// ---- CListCtrl --------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CListCtrl, CWnd)

BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::CreateEx(0, WC_LISTVIEW, "", style | WS_CHILD, rect, parent, id);
}

int CListCtrl::InsertColumn(int column, LPCSTR heading, int format, int width, int subItem)
{
    LVCOLUMN info{};
    info.mask = LVCF_TEXT | LVCF_FMT;
    info.pszText = const_cast<LPSTR>(heading);
    info.fmt = format;
    // The control reads only fields named in mask, so -1 leaves the width to the control instead
    // of passing a real value.
    if (width != -1) {
        info.mask |= LVCF_WIDTH;
        info.cx = width;
    }
    if (subItem != -1) {
        info.mask |= LVCF_SUBITEM;
        info.iSubItem = subItem;
    }
    return InsertColumn(column, &info);
}

int CListCtrl::InsertColumn(int column, const LVCOLUMN* info)
{
    return static_cast<int>(SendMessage(LVM_INSERTCOLUMN, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(info)));
}

BOOL CListCtrl::GetColumn(int column, LVCOLUMN* info) const
{
    return static_cast<BOOL>(SendMessage(LVM_GETCOLUMN, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(info)));
}

BOOL CListCtrl::SetColumn(int column, const LVCOLUMN* info)
{
    return static_cast<BOOL>(SendMessage(LVM_SETCOLUMN, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(info)));
}

// Asks for columns 0, 1, 2 and so on until the control refuses: with three columns, index 3 fails
// and n is 3. LVCF_FMT requests a plain number, so no text buffer is needed.
int CListCtrl::GetColumnCount() const
{
    int n = 0;
    LVCOLUMN info{};
    info.mask = LVCF_FMT;
    while (GetColumn(n, &info)) ++n;
    return n;
}

BOOL CListCtrl::SetColumnWidth(int column, int width)
{
    // The width travels in the low word, so LVSCW_AUTOSIZE (-1) goes out as 0xFFFF.
    return static_cast<BOOL>(SendMessage(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column), MAKELPARAM(static_cast<WORD>(width), 0)));
}

int CListCtrl::InsertItem(int item, LPCSTR text)
{
    LVITEM info{};
    info.mask = LVIF_TEXT;
    info.iItem = item;
    info.pszText = const_cast<LPSTR>(text);
    return InsertItem(&info);
}

int CListCtrl::InsertItem(const LVITEM* item)
{
    return static_cast<int>(SendMessage(LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(item)));
}

BOOL CListCtrl::GetItem(LVITEM* item) const
{
    return static_cast<BOOL>(SendMessage(LVM_GETITEM, 0, reinterpret_cast<LPARAM>(item)));
}

BOOL CListCtrl::SetItem(const LVITEM* item)
{
    return static_cast<BOOL>(SendMessage(LVM_SETITEM, 0, reinterpret_cast<LPARAM>(item)));
}

CString CListCtrl::GetItemText(int item, int subItem) const
{
    // Doubles the buffer until the text fits.
    for (int size = 256;; size *= 2) {
        std::string buffer(static_cast<size_t>(size), '\0');
        const int n = GetItemText(item, subItem, buffer.data(), size);
        // A length of size - 1 may be an exact fit or a cut text, so it is tried again: 254
        // characters return from the first buffer of 256, 255 need the one of 512.
        if (n < size - 1) return CString(buffer.c_str());
    }
}

int CListCtrl::GetItemText(int item, int subItem, LPSTR text, int size) const
{
    LVITEM info{};
    info.iSubItem = subItem;
    info.pszText = text;
    info.cchTextMax = size;
    // The row goes in wParam, so iItem stays 0; SetItemText and SetItemState do the same.
    return static_cast<int>(SendMessage(LVM_GETITEMTEXT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&info)));
}

BOOL CListCtrl::SetItemText(int item, int subItem, LPCSTR text)
{
    LVITEM info{};
    info.iSubItem = subItem;
    info.pszText = const_cast<LPSTR>(text);
    return static_cast<BOOL>(SendMessage(LVM_SETITEMTEXT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&info)));
}

// A result of 0 means either a stored 0 or a failed GetItem; callers that must tell them apart
// need GetItem itself.
DWORD_PTR CListCtrl::GetItemData(int item) const
{
    LVITEM info{};
    info.mask = LVIF_PARAM;
    info.iItem = item;
    return GetItem(&info) ? static_cast<DWORD_PTR>(info.lParam) : 0;
}

BOOL CListCtrl::SetItemData(int item, DWORD_PTR data)
{
    LVITEM info{};
    info.mask = LVIF_PARAM;
    info.iItem = item;
    info.lParam = static_cast<LPARAM>(data);
    return SetItem(&info);
}

// Only the bits set in mask change; SetCheck relies on this to switch the check box without
// touching the selection or focus.
BOOL CListCtrl::SetItemState(int item, UINT state, UINT mask)
{
    LVITEM info{};
    info.state = state;
    info.stateMask = mask;
    return static_cast<BOOL>(SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&info)));
}

int CListCtrl::GetNextItem(int start, UINT flags) const
{
    return static_cast<int>(SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(start), static_cast<LPARAM>(flags)));
}

POSITION CListCtrl::GetFirstSelectedItemPosition() const
{
    const int first = GetNextItem(-1, LVNI_SELECTED);
    // Row 0 must not look like the null that ends the walk, hence the + 1.
    return first < 0 ? nullptr : reinterpret_cast<POSITION>(static_cast<intptr_t>(first) + 1);
}

// Returns the row held in pos and looks up its successor at once. With rows 0 and 4 selected, pos
// goes 1, 5, null and the calls return 0 and 4. Since pos is a plain index, inserting or deleting
// rows during the walk makes it point at another row. A null pos returns -1, so test it before
// each call.
int CListCtrl::GetNextSelectedItem(POSITION& pos) const
{
    const int item = static_cast<int>(reinterpret_cast<intptr_t>(pos)) - 1;
    const int next = GetNextItem(item, LVNI_SELECTED);
    pos = next < 0 ? nullptr : reinterpret_cast<POSITION>(static_cast<intptr_t>(next) + 1);
    return item;
}

BOOL CListCtrl::GetItemRect(int item, LPRECT rect, UINT code) const
{
    if (!rect) return FALSE;
    // The message reads the wanted part from left, then overwrites the rectangle with its answer;
    // whatever the caller had in it is lost.
    rect->left = static_cast<LONG>(code);
    return static_cast<BOOL>(SendMessage(LVM_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(rect)));
}

BOOL CListCtrl::GetSubItemRect(int item, int subItem, int code, CRect& rect) const
{
    // Here the request takes two fields: the part in left and the column in top.
    rect.left = code;
    rect.top = subItem;
    return static_cast<BOOL>(SendMessage(LVM_GETSUBITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(static_cast<RECT*>(&rect))));
}

int CListCtrl::HitTest(CPoint point, UINT* flags) const
{
    LVHITTESTINFO info{};
    info.pt = point;
    const int item = HitTest(&info);
    // The flags are handed over even when no row was hit, since they tell where the point lies
    // instead.
    if (flags) *flags = info.flags;
    return item;
}
