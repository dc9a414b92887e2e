// The standard controls' message protocols: buttons, edits, statics, combo and
// list boxes, progress bars and sliders. Notification rules follow the system
// ones that callers rely on: BN_CLICKED comes from a click or BM_CLICK, never
// from BM_SETCHECK; EN_CHANGE follows user edits and WM_SETTEXT; CBN_SELCHANGE
// and LBN_SELCHANGE come only from the user's selection.

#include "platform/user/WindowImpl.h"

#include "platform/gdi/Gdi.h"
#include "platform/text/Mbcs.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>


namespace {

// The low style bits hold the button type as one number, not as separate flags, so a type must be
// masked out and compared with ==. Testing a single type constant with & would also match other
// types.
DWORD ButtonType(const WindowData* w) { return w->style & BS_TYPEMASK; }

// Covers the automatic and the manual types alike. They differ on a click: ClickButton changes the
// state of the automatic ones only, while a manual box keeps its state until someone sends
// BM_SETCHECK.
bool IsCheckType(DWORD t)
{
    return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE;
}

bool IsRadioType(DWORD t) { return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON; }

// Radio buttons of the group of hwnd: from the control with WS_GROUP at or
// before it up to the next WS_GROUP.
std::vector<HWND> RadioGroupOf(HWND hwnd)
{
    // With children A(WS_GROUP), B, C, D(WS_GROUP), E and hwnd C, the walk back stops at A and the
    // walk forward stops at D, which gives A, B, C. Handles are returned rather than WindowData
    // pointers, so the caller can look each one up again after a call that may have removed it.
    // The list stays empty when the window, its parent or its place among the siblings isn't
    // found.
    std::vector<HWND> group;
    WindowData* w = FindWindowData(hwnd);
    WindowData* parent = w ? FindWindowData(w->parent) : nullptr;
    if (!parent) return group;
    const auto& sib = parent->children;
    auto it = std::find(sib.begin(), sib.end(), hwnd);
    if (it == sib.end()) return group;
    auto start = it;
    // If no sibling before hwnd has WS_GROUP, the walk ends at the first child, which then opens
    // the group.
    while (start != sib.begin()) {
        WindowData* s = FindWindowData(*start);
        if (s && (s->style & WS_GROUP)) break;
        --start;
    }
    for (auto i = start; i != sib.end(); ++i) {
        WindowData* s = FindWindowData(*i);
        if (!s) continue;
        // The start itself may carry WS_GROUP, so only a later control with that style ends the
        // group.
        if (i != start && (s->style & WS_GROUP)) break;
        group.push_back(*i);
    }
    return group;
}

// Setting the state a button already has does nothing, so the peer isn't told and an owner-drawn
// button isn't repainted. The parent gets no message from here; the click path sends BN_CLICKED
// itself.
void SetCheck(HWND hwnd, int check)
{
    WindowData* w = FindWindowData(hwnd);
    if (!w || w->control.check == check) return;
    w->control.check = check;
    NotifyPeer(hwnd, static_cast<unsigned>(PeerChange::Check));
    if (ButtonType(w) == BS_OWNERDRAW) InvalidateRect(hwnd, nullptr, FALSE);
}

// What a click does to a button before BN_CLICKED goes out.
void ClickButton(HWND hwnd)
{
    WindowData* w = FindWindowData(hwnd);
    if (!w) return;
    const DWORD t = ButtonType(w);
    if (t == BS_AUTOCHECKBOX) {
        SetCheck(hwnd, w->control.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
    } else if (t == BS_AUTO3STATE) {
        // Cycles through the three states: unchecked 0, checked 1, indeterminate 2, and (2 + 1) %
        // 3 brings it back to unchecked.
        SetCheck(hwnd, (w->control.check + 1) % 3);
    } else if (t == BS_AUTORADIOBUTTON) {
        // Checking one automatic radio button unchecks the others of its group. Other controls in
        // the same group, manual radio buttons included, keep their state. Clicking the one that
        // is already checked leaves it checked.
        for (HWND r : RadioGroupOf(hwnd)) {
            WindowData* rw = FindWindowData(r);
            if (rw && rw->kind == ControlKind::Button && ButtonType(rw) == BS_AUTORADIOBUTTON)
                SetCheck(r, r == hwnd ? BST_CHECKED : BST_UNCHECKED);
        }
    }
    // Push, check and radio buttons take the focus on a click. All but the radio buttons need
    // WS_TABSTOP for it; a radio button takes the focus even without that style, which it may lack
    // while it isn't the tab stop of its group.
    if (t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON || t == BS_OWNERDRAW || IsCheckType(t) || IsRadioType(t))
        if (GetFocus() != hwnd && (w->style & WS_TABSTOP || IsRadioType(t))) SetFocus(hwnd);
    // The focus change above sends messages whose handlers may destroy the button, so it is
    // checked before the parent is notified.
    if (IsWindow(hwnd)) NotifyParent(hwnd, BN_CLICKED);
}

// Turns the paint of an owner-drawn button into a WM_DRAWITEM for its parent. The message is sent,
// not posted, because the device context is valid only between BeginPaint and EndPaint; the parent
// must finish drawing before it returns.
void SendOwnerDraw(HWND hwnd)
{
    WindowData* w = FindWindowData(hwnd);
    if (!w || !w->parent) return;
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = static_cast<UINT>(w->id);
    dis.itemAction = ODA_DRAWENTIRE;
    // ODS_SELECTED stands for a button held down as well as for one left checked by BM_SETCHECK,
    // so the parent can draw both as pressed.
    if (w->control.pushed || w->control.check == BST_CHECKED) dis.itemState |= ODS_SELECTED;
    if (w->style & WS_DISABLED) dis.itemState |= ODS_DISABLED;
    if (GetFocus() == hwnd) dis.itemState |= ODS_FOCUS;
    dis.hwndItem = hwnd;
    GetClientRect(hwnd, &dis.rcItem);
    PAINTSTRUCT ps;
    dis.hDC = BeginPaint(hwnd, &ps);
    SendMessage(w->parent, WM_DRAWITEM, static_cast<WPARAM>(dis.CtlID), reinterpret_cast<LPARAM>(&dis));
    EndPaint(hwnd, &ps);
}

// The caller has already looked w up. A case that sends a message to the parent or moves the focus
// can lose the window, so code after such a call has to test or find the window again. Cases that
// break go on to DefWindowProc.
LRESULT ButtonProc(HWND hwnd, WindowData* w, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case BM_GETCHECK: return w->control.check;
    case BM_SETCHECK: SetCheck(hwnd, static_cast<int>(wParam)); return 0;
    case BM_GETSTATE:
        // The check state takes the low two bits and the flags lie above them: a checked button
        // with the focus gives 1 | 8 = 9, and 13 while it is also pushed.
        return w->control.check | (w->control.pushed ? BST_PUSHED : 0) | (GetFocus() == hwnd ? BST_FOCUS : 0);
    case BM_SETSTATE:
        w->control.pushed = wParam != 0;
        NotifyPeer(hwnd, static_cast<unsigned>(PeerChange::Check));
        if (ButtonType(w) == BS_OWNERDRAW) InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case BM_SETSTYLE:
        // Only the low word, which holds the button's own styles, is replaced. The window styles
        // in the high word stay: 0x50010000 with wParam 1 becomes 0x50010001.
        w->style = (w->style & ~0xFFFFu) | (static_cast<DWORD>(wParam) & 0xFFFF);
        NotifyPeer(hwnd, static_cast<unsigned>(PeerChange::Style));
        return 0;
    case BM_CLICK:
        if (IsWindowEnabled(hwnd)) ClickButton(hwnd);
        return 0;
    case BM_SETIMAGE: {
        // The previous handle goes back to the sender and isn't destroyed here, so whoever
        // replaces an image has to deal with the old one.
        HANDLE old = w->control.image;
        w->control.image = reinterpret_cast<HANDLE>(lParam);
        NotifyPeer(hwnd, static_cast<unsigned>(PeerChange::Image));
        return reinterpret_cast<LRESULT>(old);
    }
    case BM_GETIMAGE: return reinterpret_cast<LRESULT>(w->control.image);
    case WM_GETDLGCODE: {
        const DWORD t = ButtonType(w);
        if (t == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        // An owner-drawn button is pressed as a push button: Enter on it presses it.
        if (t == BS_PUSHBUTTON || t == BS_OWNERDRAW) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        if (IsRadioType(t)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
        if (t == BS_GROUPBOX) return DLGC_STATIC;
        return DLGC_BUTTON;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        if (w->style & BS_NOTIFY) NotifyParent(hwnd, msg == WM_SETFOCUS ? BN_SETFOCUS : BN_KILLFOCUS);
        // BN_SETFOCUS or BN_KILLFOCUS may have led the parent to destroy the button, so IsWindow
        // is asked before w is read again.
        if (IsWindow(hwnd) && ButtonType(w) == BS_OWNERDRAW) InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_LBUTTONDOWN:
        if (GetFocus() != hwnd) SetFocus(hwnd);
        // SetFocus runs the focus handlers of both windows and of their parents, so the data is
        // looked up afresh before the pushed state is written.
        if (WindowData* again = FindWindowData(hwnd)) {
            again->control.pushed = true;
            if (ButtonType(again) == BS_OWNERDRAW) InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
    case WM_LBUTTONUP: {
        // The pushed state is saved and cleared before the click runs, so BN_CLICKED finds the
        // button released. A click needs both halves: the press began on this button, and the
        // release lies inside the client area. Dragging off the button before letting go cancels
        // it.
        const bool wasPushed = w->control.pushed;
        w->control.pushed = false;
        if (ButtonType(w) == BS_OWNERDRAW) InvalidateRect(hwnd, nullptr, FALSE);
        RECT rc;
        GetClientRect(hwnd, &rc);
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (wasPushed && PtInRect(&rc, pt)) ClickButton(hwnd);
        return 0;
    }
    case WM_KEYDOWN:
        // Space clicks at once on key down, without passing through the pushed state. Other keys
        // are only marked as not used by the button.
        if (wParam == VK_SPACE) {
            ClickButton(hwnd);
            return 0;
        }
        MarkKeyReachedDefault();
        return 0;
    case WM_PAINT:
        if (ButtonType(w) == BS_OWNERDRAW) {
            SendOwnerDraw(hwnd);
            return 0;
        }
        break;
    case WM_ENABLE:
        if (ButtonType(w) == BS_OWNERDRAW) InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    default: break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Replaces the whole text and puts the caret at the start. A null text counts as empty, and an
// edit control's text is cut to its limit, counted in bytes. It also resets textNotHeld and the
// selection, so a caller that wants other values must set them after this call, as EM_REPLACESEL
// and UserInputEditText do.
void SetEditText(HWND hwnd, const char* text, bool notify)
{
    WindowData* w = FindWindowData(hwnd);
    if (!w) return;
    std::string t = text ? text : "";
    if (w->kind == ControlKind::Edit && t.size() > static_cast<size_t>(w->control.limit)) t.resize(w->control.limit);
    w->text = std::move(t);
    w->control.textNotHeld = false;
    w->control.selStart = w->control.selEnd = 0;
    NotifyPeer(hwnd, PeerChange::Text | PeerChange::Selection);
    // The peer already has the new text when the parent hears of it. EN_UPDATE goes before
    // EN_CHANGE, and the handler of the first may destroy the edit, hence the check between them.
    if (notify) {
        NotifyParent(hwnd, EN_UPDATE);
        if (IsWindow(hwnd)) NotifyParent(hwnd, EN_CHANGE);
    }
}

LRESULT EditProc(HWND hwnd, WindowData* w, UINT msg, WPARAM wParam, LPARAM lParam)
{
    ControlState& c = w->control;
    const int len = static_cast<int>(w->text.size());
    switch (msg) {
    case WM_SETTEXT:
        // Cleared before the text is set, so a parent that asks EM_GETMODIFY while handling
        // EN_CHANGE sees a program's change as unmodified. EM_REPLACESEL sets the flag at the same
        // point for the opposite answer.
        w->control.modified = false;
        SetEditText(hwnd, reinterpret_cast<const char*>(lParam), true);
        return TRUE;
    case EM_GETSEL:
        if (wParam) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(c.selStart);
        if (lParam) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(c.selEnd);
        // The return value has only 16 bits for each end. For longer texts the sender needs the
        // two pointers, which receive the full positions.
        return MAKELONG(static_cast<WORD>(c.selStart), static_cast<WORD>(c.selEnd));
    case EM_SETSEL: {
        int a = static_cast<int>(static_cast<intptr_t>(wParam));
        int b = static_cast<int>(lParam);
        // A start of -1 drops the selection and leaves the caret at its end. Otherwise an end of
        // -1 means the end of the text, so (0, -1) selects everything. With 10 bytes of text, (2,
        // 50) gives 2 to 10, and (8, 3) is put in order as 3 to 8.
        if (a == -1) {
            c.selStart = c.selEnd;
        } else {
            if (b == -1 || b > len) b = len;
            a = std::clamp(a, 0, len);
            c.selStart = std::min(a, b);
            c.selEnd = std::max(a, b);
        }
        NotifyPeer(hwnd, static_cast<unsigned>(PeerChange::Selection));
        return 0;
    }
    case EM_REPLACESEL: {
        const char* repl = reinterpret_cast<const char*>(lParam);
        // Works on a copy, which then goes through SetEditText so that the limit, the peer and the
        // notifications are treated as for any other change. With "abcdef", selection 2 to 4 and
        // "XYZ", the text becomes "abXYZef" and the caret 2 + 3 = 5.
        std::string t = w->text;
        t.replace(static_cast<size_t>(c.selStart), static_cast<size_t>(c.selEnd - c.selStart), repl ? repl : "");
        const int caret = c.selStart + static_cast<int>(std::strlen(repl ? repl : ""));
        c.modified = true;
        const bool notHeld = c.textNotHeld;   // the '?' typed stay in the text
        SetEditText(hwnd, t.c_str(), true);
        // SetEditText has put the caret at 0 and notified the parent, so the window is looked up
        // again before the caret and the saved flag are written back.
        if (WindowData* again = FindWindowData(hwnd)) {
            again->control.selStart = again->control.selEnd = caret;
            again->control.textNotHeld = notHeld;
        }
        return 0;
    }
    case EM_GETMODIFY: return c.modified;
    case EM_SETMODIFY: c.modified = wParam != 0; return 0;
    // Zero means practically no limit. The limit acts when text is set later; text already longer
    // stays as it is.
    case EM_LIMITTEXT: c.limit = wParam ? static_cast<int>(wParam) : 0x7FFFFFFE; return 0;
    case EM_GETLIMITTEXT: return c.limit;
    case EM_SETREADONLY:
        if (wParam)
            w->style |= ES_READONLY;
        else
            w->style &= ~ES_READONLY;
        NotifyPeer(hwnd, static_cast<unsigned>(PeerChange::Style));
        return TRUE;
    case EM_SETPASSWORDCHAR:
        c.passwordChar = static_cast<char>(wParam);
        NotifyPeer(hwnd, static_cast<unsigned>(PeerChange::Style));
        return 0;
    // Counts line feeds, so an empty text has one line, and "a\nb" has two. Lines wrapped for
    // display aren't counted.
    case EM_GETLINECOUNT: return 1 + static_cast<LRESULT>(std::count(w->text.begin(), w->text.end(), '\n'));
    case EM_SCROLLCARET:
    case EM_CANUNDO:
    case EM_UNDO: return 0;
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        // DLGC_WANTMESSAGE makes a dialog leave the key to the edit, so Enter can start a new line
        // instead of pressing the default button.
        if ((w->style & ES_MULTILINE) && (w->style & ES_WANTRETURN)) code |= DLGC_WANTMESSAGE;
        return code;
    }
    case WM_SETFOCUS: NotifyParent(hwnd, EN_SETFOCUS); return 0;
    case WM_KILLFOCUS: NotifyParent(hwnd, EN_KILLFOCUS); return 0;
    // Keys don't change the text here. What the user types arrives as a whole new text through
    // UserInputEditText.
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR: MarkKeyReachedDefault(); return 0;
    default: break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Searches the items after the given one, wraps round and ends with that item itself: with 5 items
// and after 3 the order is 4, 0, 1, 2, 3. An index out of range counts as -1, which starts at item
// 0. Case is ignored; without exact, only the first bytes of an item, as many as text has, are
// compared. Returns -1 for no match, an empty list or a null text.
int FindItem(const std::vector<ListItem>& items, int after, const char* text, bool exact)
{
    const int n = static_cast<int>(items.size());
    if (!text || n == 0) return -1;
    const size_t len = std::strlen(text);
    const int start = (after < -1 || after >= n) ? -1 : after;
    for (int k = 1; k <= n; ++k) {
        const int i = (start + k) % n;
        const char* item = items[static_cast<size_t>(i)].text.c_str();
        if (exact ? MbcsCompareNoCase(item, text) == 0 : MbcsCompareNoCaseN(item, text, len) == 0) return i;
    }
    return -1;
}

bool IsOwnerDrawList(const WindowData* w)
{
    // The kind is tested first because the same style bits mean other things on other controls. An
    // owner-drawn combo box therefore doesn't count here.
    return w->kind == ControlKind::ListBox && (w->style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0;
}

// Items or selection of a list or combo changed: the peer hears of it, and an
// owner-drawn list box paints its rows again.
void ListChanged(HWND hwnd, WindowData* w, unsigned changes)
{
    NotifyPeer(hwnd, changes);
    if (IsOwnerDrawList(w)) InvalidateRect(hwnd, nullptr, TRUE);
}

// Adds an item and returns the place it got. With sorted, the index passed in is ignored; without
// it, a negative or too large index means the end of the list.
int InsertItem(WindowData* w, int index, const char* text, bool sorted)
{
    auto& items = w->control.items;
    ListItem item;
    item.text = text ? text : "";
    if (sorted) {
        // The binary search expects the items to be in this order already. An item equal to others
        // goes after them: "b" added to a, b, b, c lands at index 3.
        index = static_cast<int>(std::upper_bound(items.begin(), items.end(), item, [](const ListItem& a, const ListItem& b) {
                                     return MbcsCompareNoCase(a.text.c_str(), b.text.c_str()) < 0;
                                 }) - items.begin());
    } else if (index < 0 || index > static_cast<int>(items.size())) {
        index = static_cast<int>(items.size());
    }
    items.insert(items.begin() + index, item);
    // Keeps the selection on the same item: with item 2 selected, an insert at 1 makes it 3. No
    // selection (-1) is below any index and stays -1.
    if (w->control.curSel >= index) ++w->control.curSel;
    ListChanged(w->hwnd, w, PeerChange::Items | PeerChange::Selection);
    return index;
}

// Copies the text with its terminating zero but returns the length without it, so the buffer must
// hold one byte more than the length message reports. The buffer's size isn't known here. LB_ERR
// serves combo boxes too, since CB_ERR has the same value.
LRESULT CopyItemText(const WindowData* w, int index, char* out)
{
    const auto& items = w->control.items;
    if (index < 0 || index >= static_cast<int>(items.size())) return LB_ERR;
    const std::string& t = items[static_cast<size_t>(index)].text;
    if (out) std::memcpy(out, t.c_str(), t.size() + 1);
    return static_cast<LRESULT>(t.size());
}

// Messages a combo box and a list box answer the same way (their numbers differ).
struct ListMessages {
    // The two tables below fill these fields by position, so a new or moved field must be placed
    // at the same point in both.
    UINT add, insert, del, reset, count, getCurSel, setCurSel, getText, getTextLen, getData, setData, find, findExact,
        select;
};
constexpr ListMessages kComboMessages{CB_ADDSTRING, CB_INSERTSTRING, CB_DELETESTRING, CB_RESETCONTENT,
                                      CB_GETCOUNT, CB_GETCURSEL, CB_SETCURSEL, CB_GETLBTEXT, CB_GETLBTEXTLEN,
                                      CB_GETITEMDATA, CB_SETITEMDATA, CB_FINDSTRING, CB_FINDSTRINGEXACT,
                                      CB_SELECTSTRING};
constexpr ListMessages kListMessages{LB_ADDSTRING, LB_INSERTSTRING, LB_DELETESTRING, LB_RESETCONTENT,
                                     LB_GETCOUNT, LB_GETCURSEL, LB_SETCURSEL, LB_GETTEXT, LB_GETTEXTLEN,
                                     LB_GETITEMDATA, LB_SETITEMDATA, LB_FINDSTRING, LB_FINDSTRINGEXACT,
                                     LB_SELECTSTRING};

// Index must be -1 or a valid item; the callers check it. Keeps curSel and the items' selected
// flags in agreement, and a combo box shows the chosen item's text, or none for -1. The parent
// isn't notified here, because programs select through this too; the user input paths send the
// notification themselves.
void SetCurSel(HWND hwnd, WindowData* w, int index)
{
    auto& c = w->control;
    c.curSel = index;
    for (size_t i = 0; i < c.items.size(); ++i) c.items[i].selected = static_cast<int>(i) == index;
    if (w->kind == ControlKind::ComboBox) w->text = index >= 0 ? c.items[static_cast<size_t>(index)].text : std::string();
    ListChanged(hwnd, w, PeerChange::Selection | PeerChange::Text);
}

// The answers common to combo and list boxes; handled is false for others.
LRESULT ListCommonProc(HWND hwnd, WindowData* w, const ListMessages& m, UINT msg, WPARAM wParam, LPARAM lParam,
                       bool sorted, bool& handled)
{
    // Assumed true for the whole chain, so each branch can simply return its answer. Only a
    // message that matches none reaches the end, where it is set back to false.
    handled = true;
    auto& c = w->control;
    const int n = static_cast<int>(c.items.size());
    const int index = static_cast<int>(static_cast<intptr_t>(wParam));
    // The message numbers come from the table at run time, so they can't be case labels, and the
    // choice is a chain of comparisons.
    if (msg == m.add) return InsertItem(w, -1, reinterpret_cast<const char*>(lParam), sorted);
    if (msg == m.insert) return InsertItem(w, index, reinterpret_cast<const char*>(lParam), false);
    if (msg == m.del) {
        if (index < 0 || index >= n) return LB_ERR;
        c.items.erase(c.items.begin() + index);
        // Deleting the selected item leaves nothing selected. Deleting one before it moves the
        // selection down with its item: with item 4 selected, deleting 2 makes it 3.
        if (c.curSel == index)
            c.curSel = -1;
        else if (c.curSel > index)
            --c.curSel;
        // Here n is still the count before the delete, so n - 2 is the last index left: of 5 items
        // 4 remain, and the top row can be at most 3. The answer n - 1 is the new count for the
        // same reason.
        c.topIndex = std::min(c.topIndex, std::max(0, n - 2));
        ListChanged(hwnd, w, PeerChange::Items | PeerChange::Selection);
        return n - 1;
    }
    if (msg == m.reset) {
        c.items.clear();
        c.curSel = -1;
        c.topIndex = 0;
        // The low two style bits hold the combo type. A drop-down list shows the text of its
        // selected item, so it goes with the items; a combo with an edit field keeps what was
        // typed.
        if (w->kind == ControlKind::ComboBox && (w->style & 0x3) == CBS_DROPDOWNLIST) w->text.clear();
        ListChanged(hwnd, w, PeerChange::Items | PeerChange::Selection | PeerChange::Text);
        return 0;
    }
    if (msg == m.count) return n;
    if (msg == m.getCurSel) return c.curSel;
    if (msg == m.setCurSel) {
        // An index out of range also clears the selection; only the answer tells it from a
        // deliberate -1.
        if (index < -1 || index >= n) {
            SetCurSel(hwnd, w, -1);
            return index == -1 ? 0 : LB_ERR;
        }
        SetCurSel(hwnd, w, index);
        return index;
    }
    if (msg == m.getText) return CopyItemText(w, index, reinterpret_cast<char*>(lParam));
    if (msg == m.getTextLen) return (index < 0 || index >= n) ? LB_ERR : static_cast<LRESULT>(c.items[static_cast<size_t>(index)].text.size());
    if (msg == m.getData) return (index < 0 || index >= n) ? LB_ERR : c.items[static_cast<size_t>(index)].data;
    if (msg == m.setData) {
        if (index < 0 || index >= n) return LB_ERR;
        c.items[static_cast<size_t>(index)].data = lParam;
        return 0;
    }
    if (msg == m.find) return FindItem(c.items, index, reinterpret_cast<const char*>(lParam), false);
    if (msg == m.findExact) return FindItem(c.items, index, reinterpret_cast<const char*>(lParam), true);
    if (msg == m.select) {
        int found = FindItem(c.items, index, reinterpret_cast<const char*>(lParam), false);
        if (found >= 0) SetCurSel(hwnd, w, found);
        return found;
    }
    handled = false;
    return 0;
}

LRESULT ComboProc(HWND hwnd, WindowData* w, UINT msg, WPARAM wParam, LPARAM lParam)
{
    bool handled = false;
    LRESULT r = ListCommonProc(hwnd, w, kComboMessages, msg, wParam, lParam, (w->style & CBS_SORT) != 0, handled);
    if (handled) return r;
    // The remaining messages differ by whether the combo has an edit field. WM_SETTEXT sets free
    // text in one that has it, without any notification to the parent.
    const bool hasEdit = (w->style & 0x3) != CBS_DROPDOWNLIST;
    switch (msg) {
    case WM_SETTEXT:
        if (!hasEdit) {
            // A drop-down list shows only its items: the text selects a matching one.
            int found = FindItem(w->control.items, -1, reinterpret_cast<const char*>(lParam), true);
            if (found < 0) return CB_ERR;
            SetCurSel(hwnd, w, found);
            return TRUE;
        }
        w->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        NotifyPeer(hwnd, static_cast<unsigned>(PeerChange::Text));
        return TRUE;
    case CB_SHOWDROPDOWN:
        w->control.dropped = wParam != 0;
        NotifyPeer(hwnd, static_cast<unsigned>(PeerChange::Selection));
        return TRUE;
    case CB_GETDROPPEDSTATE: return w->control.dropped;
    case CB_LIMITTEXT: w->control.limit = wParam ? static_cast<int>(wParam) : 0x7FFFFFFE; return TRUE;
    // Accepted without effect; nothing is stored for these.
    case CB_SETEDITSEL:
    case CB_GETEDITSEL:
    case CB_SETITEMHEIGHT:
    case CB_SETDROPPEDWIDTH: return 0;
    case CB_GETITEMHEIGHT: return 16;
    case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_WANTARROWS;
    case WM_SETFOCUS: NotifyParent(hwnd, CBN_SETFOCUS); return 0;
    case WM_KILLFOCUS: NotifyParent(hwnd, CBN_KILLFOCUS); return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR: MarkKeyReachedDefault(); return 0;
    default: break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// ---- Owner-drawn list boxes: the rows are painted by the parent (WM_DRAWITEM),
// the box itself takes the mouse, the wheel and the arrow keys.

// Row under client y; -1 below the last row.
int ListRowAt(const WindowData* w, int y)
{
    const auto& c = w->control;
    // With top row 3, height 16 and y 40 the row is 3 + 40 / 16 = 5. The height is taken as at
    // least 1 to avoid dividing by zero. A negative y is turned away explicitly, since integer
    // division would round -5 / 16 to 0 and hit the top row.
    const int row = c.topIndex + (y < 0 ? -1 : y / std::max(1, c.itemHeight));
    return (y >= 0 && row < static_cast<int>(c.items.size())) ? row : -1;
}

void PaintOwnerDrawList(HWND hwnd)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT client;
    GetClientRect(hwnd, &client);
    WindowData* w = FindWindowData(hwnd);
    if (dc && w) FillRect(dc, &client, GetSysColorBrush(IsWindowEnabled(hwnd) ? COLOR_WINDOW : COLOR_BTNFACE));
    // Sends one WM_DRAWITEM for each row in view. Every way out of the loop is a break, so
    // EndPaint is reached even when the box vanishes halfway.
    for (int row = w ? w->control.topIndex : 0;; ++row) {
        w = FindWindowData(hwnd);   // a drawing parent may change the box
        if (!dc || !w || row >= static_cast<int>(w->control.items.size())) break;
        const int top = (row - w->control.topIndex) * w->control.itemHeight;
        // A row that starts inside the client area is drawn even if only part of it fits: with
        // height 20 and a client 50 high, the rows at 0, 20 and 40 are drawn and the one at 60
        // ends the loop.
        if (top >= client.bottom) break;
        // This reference is read only before the message goes out. The parent's handler may change
        // the items, so the next pass fetches its item anew.
        const ListItem& item = w->control.items[static_cast<size_t>(row)];
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_LISTBOX;
        dis.CtlID = static_cast<UINT>(w->id);
        dis.itemID = static_cast<UINT>(row);
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = (item.selected ? ODS_SELECTED : 0) | (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED) |
                        (GetFocus() == hwnd && w->control.caret == row ? ODS_FOCUS : 0);
        dis.hwndItem = hwnd;
        dis.hDC = dc;
        dis.rcItem = {0, top, client.right, top + w->control.itemHeight};
        dis.itemData = static_cast<ULONG_PTR>(item.data);
        if (w->parent) SendMessage(w->parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    }
    EndPaint(hwnd, &ps);
}

// The user chose row (keyboard or mouse): selection, caret, notification.
void ChooseListRow(HWND hwnd, WindowData* w, int row)
{
    auto& c = w->control;
    if (w->style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) {
        auto& item = c.items[static_cast<size_t>(row)];
        item.selected = !item.selected;
        ListChanged(hwnd, w, static_cast<unsigned>(PeerChange::Selection));
    } else {
        SetCurSel(hwnd, w, row);
    }
    // The caret is stored before LBN_SELCHANGE, so the parent's handler reads the new row with
    // LB_GETCARETINDEX.
    if (WindowData* again = FindWindowData(hwnd)) {
        again->control.caret = row;
        if (again->style & LBS_NOTIFY) NotifyParent(hwnd, LBN_SELCHANGE);
    }
}

// Rows that fit the client area (at least one).
int VisibleRows(HWND hwnd, const WindowData* w)
{
    RECT client;
    GetClientRect(hwnd, &client);
    // A partly visible last row isn't counted: 50 / 20 gives 2. The minimum of one keeps the
    // scrolling arithmetic valid for a box lower than a single row.
    return std::max(1, (client.bottom - client.top) / std::max(1, w->control.itemHeight));
}

void ScrollListTo(HWND hwnd, WindowData* w, int top)
{
    const int n = static_cast<int>(w->control.items.size());
    // The last page stays full: with 10 items and 4 visible rows the top can be at most 6. A list
    // that fits entirely stays at 0. If the top doesn't change, nothing is repainted.
    top = std::clamp(top, 0, std::max(0, n - VisibleRows(hwnd, w)));
    if (top == w->control.topIndex) return;
    w->control.topIndex = top;
    ListChanged(hwnd, w, static_cast<unsigned>(PeerChange::Selection));
}

// Mouse, wheel and keys of an owner-drawn box; handled false for other messages.
LRESULT OwnerDrawListInput(HWND hwnd, WindowData* w, UINT msg, WPARAM wParam, LPARAM lParam, bool& handled)
{
    handled = true;
    const int n = static_cast<int>(w->control.items.size());
    switch (msg) {
    case WM_PAINT: PaintOwnerDrawList(hwnd); return 0;
    // Reports the background as erased, because PaintOwnerDrawList fills the whole client area
    // itself.
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN: {
        SetFocus(hwnd);
        WindowData* again = FindWindowData(hwnd);
        const int row = again ? ListRowAt(again, GET_Y_LPARAM(lParam)) : -1;
        if (row >= 0) ChooseListRow(hwnd, again, row);
        return 0;
    }
    case WM_LBUTTONDBLCLK:
        // The first press of a double click came as WM_LBUTTONDOWN and has already chosen the row.
        // Only the notification is sent here, so in a multiple selection box the row isn't toggled
        // back.
        if (ListRowAt(w, GET_Y_LPARAM(lParam)) >= 0 && (w->style & LBS_NOTIFY)) NotifyParent(hwnd, LBN_DBLCLK);
        return 0;
    case WM_MOUSEWHEEL: {
        // The high word is signed, and a positive value means the wheel turned away from the user.
        // 240 gives 2 notches and moves the top up by 6 rows; -120 moves it down by 3.
        const int notches = static_cast<short>(HIWORD(static_cast<uintptr_t>(wParam))) / WHEEL_DELTA;
        ScrollListTo(hwnd, w, w->control.topIndex - 3 * notches);
        return 0;
    }
    case WM_KEYDOWN: {
        int row = w->control.caret;
        switch (static_cast<int>(wParam)) {
        case VK_UP: row = row - 1; break;
        case VK_DOWN: row = row + 1; break;
        case VK_HOME: row = 0; break;
        case VK_END: row = n - 1; break;
        default: MarkKeyReachedDefault(); return 0;
        }
        // An empty list must leave before the clamp, whose upper bound would be -1, below the
        // lower one; std::clamp is undefined for that.
        if (n == 0) return 0;
        row = std::clamp(row, 0, n - 1);
        const int rows = VisibleRows(hwnd, w);
        // Scrolls only as far as needed to show the row. With top 3 and 4 visible rows, row 7
        // gives top 7 - 4 + 1 = 4. Scrolling comes before the choice, so the row is in view when
        // the parent is notified.
        if (row < w->control.topIndex) ScrollListTo(hwnd, w, row);
        else if (row >= w->control.topIndex + rows) ScrollListTo(hwnd, w, row - rows + 1);
        if (WindowData* again = FindWindowData(hwnd)) ChooseListRow(hwnd, again, row);
        return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        InvalidateRect(hwnd, nullptr, FALSE);   // the focus mark follows
        // Not handled on purpose: ListBoxProc goes on to send the focus notification to the
        // parent.
        handled = false;
        return 0;
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        handled = false;
        return 0;
    default: handled = false; return 0;
    }
}

LRESULT ListBoxProc(HWND hwnd, WindowData* w, UINT msg, WPARAM wParam, LPARAM lParam)
{
    const bool multi = (w->style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
    auto& c = w->control;
    const int n = static_cast<int>(c.items.size());
    const int index = static_cast<int>(static_cast<intptr_t>(wParam));
    // Three stages see a message in turn: the input and painting of an owner-drawn box, then the
    // answers special to list boxes, then those shared with combo boxes. What none of them takes
    // goes to DefWindowProc.
    if (IsOwnerDrawList(w)) {
        bool handled = false;
        LRESULT r = OwnerDrawListInput(hwnd, w, msg, wParam, lParam, handled);
        if (handled) return r;
        w = FindWindowData(hwnd);
        if (!w) return 0;
        // Without LBS_HASSTRINGS an owner-drawn box keeps the value it is given as the item's data.
        if ((msg == LB_ADDSTRING || msg == LB_INSERTSTRING) && !(w->style & LBS_HASSTRINGS)) {
            // The item gets an empty text, so there is nothing to sort by; an added one goes to
            // the end. The value is stored after the insert and reaches the parent as itemData in
            // WM_DRAWITEM.
            const int at = InsertItem(w, msg == LB_ADDSTRING ? -1 : index, "", false);
            if (WindowData* again = FindWindowData(hwnd)) again->control.items[static_cast<size_t>(at)].data = lParam;
            return at;
        }
    }
    switch (msg) {
    case LB_SETCURSEL:
        // A multiple selection box has no single current item. Here it refuses LB_SETCURSEL, and
        // LB_GETCURSEL answers with the caret row; for a single selection box both go on to the
        // common code.
        if (multi) return LB_ERR;
        break;
    case LB_GETCURSEL:
        if (multi) return c.caret < n ? c.caret : LB_ERR;
        break;
    case LB_SETSEL: {
        // Item -1 sets or clears all the items and leaves the caret alone; a valid item changes
        // only itself and takes the caret.
        const int item = static_cast<int>(lParam);
        if (!multi || item < -1 || item >= n) return LB_ERR;
        for (int i = 0; i < n; ++i)
            if (item == -1 || i == item) c.items[static_cast<size_t>(i)].selected = wParam != 0;
        if (item >= 0) c.caret = item;
        ListChanged(hwnd, w, static_cast<unsigned>(PeerChange::Selection));
        return 0;
    }
    case LB_GETSEL:
        if (index < 0 || index >= n) return LB_ERR;
        return c.items[static_cast<size_t>(index)].selected ? 1 : 0;
    case LB_GETSELCOUNT:
        if (!multi) return LB_ERR;
        return std::count_if(c.items.begin(), c.items.end(), [](const ListItem& i) { return i.selected; });
    case LB_GETSELITEMS: {
        if (!multi) return LB_ERR;
        int* out = reinterpret_cast<int*>(lParam);
        int k = 0;
        // For this message wParam is the room in the caller's array, not an item, so k < index
        // keeps the writes inside it. With items 1, 3 and 4 selected and room for 2, it writes 1
        // and 3 and returns 2.
        for (int i = 0; i < n && k < index; ++i)
            if (c.items[static_cast<size_t>(i)].selected) out[k++] = i;
        return k;
    }
    case LB_SETTOPINDEX:
        // On an empty list index 0 is still accepted, so a caller can reset the top without
        // checking the count.
        if (index < 0 || index >= std::max(n, 1)) return LB_ERR;
        c.topIndex = index;
        ListChanged(hwnd, w, static_cast<unsigned>(PeerChange::Selection));
        return 0;
    case LB_GETTOPINDEX: return c.topIndex;
    case LB_SETCARETINDEX: c.caret = index; return 0;
    case LB_GETCARETINDEX: return c.caret;
    case LB_GETITEMHEIGHT: return c.itemHeight;
    case LB_SETITEMHEIGHT: {
        // One height serves all rows, and the item index in wParam is ignored. Zero is refused,
        // and so is anything above 255.
        const int height = static_cast<int>(LOWORD(static_cast<uintptr_t>(lParam)));
        if (height <= 0 || height > 255) return LB_ERR;
        c.itemHeight = height;
        ListChanged(hwnd, w, static_cast<unsigned>(PeerChange::Items));
        return 0;
    }
    case LB_GETITEMRECT: {
        RECT* r = reinterpret_cast<RECT*>(lParam);
        if (index < 0 || index >= n || !r) return LB_ERR;
        // The rectangle is relative to the top row and isn't cut to the view. With top 2 and
        // height 16, item 5 spans 48 to 64, and item 0 starts at -32.
        RECT client;
        GetClientRect(hwnd, &client);
        *r = {0, (index - c.topIndex) * c.itemHeight, client.right, (index - c.topIndex + 1) * c.itemHeight};
        return 0;
    }
    case LB_ITEMFROMPOINT: {
        const int y = GET_Y_LPARAM(lParam);
        const int row = ListRowAt(w, y);
        // Outside the rows: the nearest row with the high word 1.
        if (row >= 0) return row;
        return MAKELONG(static_cast<WORD>(std::max(0, n - 1)), 1);
    }
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS: if (w->style & LBS_NOTIFY) NotifyParent(hwnd, LBN_SETFOCUS); return 0;
    case WM_KILLFOCUS: if (w->style & LBS_NOTIFY) NotifyParent(hwnd, LBN_KILLFOCUS); return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR: MarkKeyReachedDefault(); return 0;
    default: break;
    }
    bool handled = false;
    LRESULT r = ListCommonProc(hwnd, w, kListMessages, msg, wParam, lParam, (w->style & LBS_SORT) != 0, handled);
    if (handled) return r;
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

LRESULT ProgressProc(HWND hwnd, WindowData* w, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto& c = w->control;
    // The ends of the range may come in either order, so they are sorted first; std::clamp needs
    // its lower bound not to exceed the upper one.
    auto clampPos = [&] { c.pos = std::clamp(c.pos, std::min(c.rangeMin, c.rangeMax), std::max(c.rangeMin, c.rangeMax)); };
    switch (msg) {
    case PBM_SETRANGE: {
        LRESULT old = MAKELONG(static_cast<WORD>(c.rangeMin), static_cast<WORD>(c.rangeMax));
        // Both ends are read as unsigned words, so this message covers 0 to 65535. Negative or
        // larger ends need PBM_SETRANGE32.
        c.rangeMin = LOWORD(static_cast<uintptr_t>(lParam));
        c.rangeMax = HIWORD(static_cast<uintptr_t>(lParam));
        clampPos();
        NotifyPeer(hwnd, static_cast<unsigned>(PeerChange::Range));
        return old;
    }
    case PBM_SETRANGE32: {
        // The old range is packed into two 16-bit words, so wider ends are cut in the answer.
        // PBM_GETRANGE gives them in full through its structure.
        LRESULT old = MAKELONG(static_cast<WORD>(c.rangeMin), static_cast<WORD>(c.rangeMax));
        c.rangeMin = static_cast<int>(static_cast<intptr_t>(wParam));
        c.rangeMax = static_cast<int>(lParam);
        clampPos();
        NotifyPeer(hwnd, static_cast<unsigned>(PeerChange::Range));
        return old;
    }
    case PBM_GETRANGE: {
        if (auto* r = reinterpret_cast<PBRANGE*>(lParam)) *r = {c.rangeMin, c.rangeMax};
        return wParam ? c.rangeMin : c.rangeMax;
    }
    case PBM_SETPOS: {
        int old = c.pos;
        c.pos = static_cast<int>(static_cast<intptr_t>(wParam));
        clampPos();
        // Compared after the clamp, so a position that ends up where it was doesn't trouble the
        // peer. The answer is the old position in either case.
        if (c.pos != old) NotifyPeer(hwnd, static_cast<unsigned>(PeerChange::Range));
        return old;
    }
    case PBM_DELTAPOS: {
        int old = c.pos;
        c.pos += static_cast<int>(static_cast<intptr_t>(wParam));
        clampPos();
        NotifyPeer(hwnd, static_cast<unsigned>(PeerChange::Range));
        return old;
    }
    case PBM_SETSTEP: {
        int old = c.step;
        c.step = static_cast<int>(static_cast<intptr_t>(wParam));
        return old;
    }
    case PBM_STEPIT: {
        int old = c.pos;
        c.pos += c.step;
        // With range 0 to 100, position 95 and step 10, 105 becomes 0 + 5 = 5. The clamp after it
        // catches a step larger than the whole range, and a negative step that falls below the
        // minimum.
        if (c.pos > c.rangeMax) c.pos = c.rangeMin + (c.pos - c.rangeMax);   // wraps as the control does
        clampPos();
        NotifyPeer(hwnd, static_cast<unsigned>(PeerChange::Range));
        return old;
    }
    case PBM_GETPOS: return c.pos;
    case PBM_SETBARCOLOR: {
        COLORREF old = c.barColor;
        c.barColor = static_cast<COLORREF>(lParam);
        NotifyPeer(hwnd, static_cast<unsigned>(PeerChange::Style));
        return old;
    }
    case PBM_SETBKCOLOR: {
        COLORREF old = c.bkColor;
        c.bkColor = static_cast<COLORREF>(lParam);
        NotifyPeer(hwnd, static_cast<unsigned>(PeerChange::Style));
        return old;
    }
    default: break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

LRESULT TrackbarProc(HWND hwnd, WindowData* w, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto& c = w->control;
    // The upper bound is never taken below the minimum, which matters while a program sets the two
    // ends one after the other. With the maximum still 10 and a new minimum of 50, the position
    // becomes 50, and it stays there when the maximum is then raised to 100.
    auto clampPos = [&] { c.pos = std::clamp(c.pos, c.rangeMin, std::max(c.rangeMin, c.rangeMax)); };
    switch (msg) {
    case TBM_GETPOS: return c.pos;
    case TBM_GETRANGEMIN: return c.rangeMin;
    case TBM_GETRANGEMAX: return c.rangeMax;
    // The position is in lParam. The parent gets no scroll message for a change made by the
    // program; UserInputSlider sends one for the user's.
    case TBM_SETPOS:
        c.pos = static_cast<int>(lParam);
        clampPos();
        NotifyPeer(hwnd, static_cast<unsigned>(PeerChange::Range));
        return 0;
    case TBM_SETRANGE:
        // The ends are signed here, unlike the progress bar's: a word of 0xFFFB is -5.
        c.rangeMin = static_cast<SHORT>(LOWORD(static_cast<uintptr_t>(lParam)));
        c.rangeMax = static_cast<SHORT>(HIWORD(static_cast<uintptr_t>(lParam)));
        clampPos();
        NotifyPeer(hwnd, static_cast<unsigned>(PeerChange::Range));
        return 0;
    case TBM_SETRANGEMIN: c.rangeMin = static_cast<int>(lParam); clampPos(); NotifyPeer(hwnd, static_cast<unsigned>(PeerChange::Range)); return 0;
    case TBM_SETRANGEMAX: c.rangeMax = static_cast<int>(lParam); clampPos(); NotifyPeer(hwnd, static_cast<unsigned>(PeerChange::Range)); return 0;
    case TBM_SETTICFREQ: c.ticFreq = static_cast<int>(static_cast<intptr_t>(wParam)); return 0;
    case TBM_SETPAGESIZE: { int old = c.pageSize; c.pageSize = static_cast<int>(lParam); return old; }
    case TBM_GETPAGESIZE: return c.pageSize;
    case TBM_SETLINESIZE: { int old = c.lineSize; c.lineSize = static_cast<int>(lParam); return old; }
    case TBM_GETLINESIZE: return c.lineSize;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_KEYDOWN:
    case WM_KEYUP: MarkKeyReachedDefault(); return 0;
    default: break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

LRESULT StaticProc(HWND hwnd, WindowData* w, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CREATE:
        // An icon static made from a template names its icon resource in its text.
        if ((w->style & SS_TYPEMASK) == SS_ICON && !w->control.image) {
            char* end = nullptr;
            const unsigned long id = std::strtoul(w->text.c_str(), &end, 10);   // not file data: an icon id in a dialog template
            // The whole text must be a number: "101" is taken, "12abc" is refused because end
            // doesn't point at the terminator, and an empty text gives 0. The upper limit is there
            // because a resource id passed through MAKEINTRESOURCE has 16 bits.
            if (id > 0 && id <= 0xFFFF && end && *end == '\0') {
                w->control.image = LoadIcon(nullptr, MAKEINTRESOURCE(static_cast<UINT>(id)));
                NotifyPeer(hwnd, static_cast<unsigned>(PeerChange::Image));
            }
        }
        break;
    case STM_SETICON:
    case STM_SETIMAGE: {
        HANDLE old = w->control.image;
        // STM_SETICON carries the handle in wParam, STM_SETIMAGE in lParam. The previous handle is
        // returned and not destroyed here.
        w->control.image = reinterpret_cast<HANDLE>(msg == STM_SETICON ? wParam : static_cast<WPARAM>(lParam));
        NotifyPeer(hwnd, static_cast<unsigned>(PeerChange::Image));
        return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETICON:
    case STM_GETIMAGE: return reinterpret_cast<LRESULT>(w->control.image);
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_LBUTTONDOWN:
        if (w->style & SS_NOTIFY) NotifyParent(hwnd, STN_CLICKED);
        return 0;
    case WM_LBUTTONDBLCLK:
        if (w->style & SS_NOTIFY) NotifyParent(hwnd, STN_DBLCLK);
        return 0;
    case WM_PAINT:
        // Without a parent nobody could draw it, so the paint goes on to DefWindowProc.
        if ((w->style & SS_TYPEMASK) == SS_OWNERDRAW && w->parent) {
            DRAWITEMSTRUCT dis{};
            dis.CtlType = ODT_STATIC;
            dis.CtlID = static_cast<UINT>(w->id);
            dis.itemAction = ODA_DRAWENTIRE;
            dis.hwndItem = hwnd;
            GetClientRect(hwnd, &dis.rcItem);
            PAINTSTRUCT ps;
            dis.hDC = BeginPaint(hwnd, &ps);
            SendMessage(w->parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
            EndPaint(hwnd, &ps);
            return 0;
        }
        break;
    default: break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

} // namespace

// Sends WM_COMMAND and waits for the parent's handler, which may change or destroy the control
// before this returns. Callers must therefore test IsWindow or call FindWindowData again before
// they touch the control's data. A control without a parent notifies nobody.
void NotifyParent(HWND control, int code)
{
    WindowData* w = FindWindowData(control);
    if (!w || !w->parent) return;
    SendMessage(w->parent, WM_COMMAND, MakeCommandWParam(static_cast<int>(w->id), code),
                reinterpret_cast<LPARAM>(control));
}

// The one window procedure of all the control classes in the table below. The window's kind picks
// the protocol, and the data found here is passed on, so the handlers can rely on w being non-null
// at entry. A message for an unknown window is answered with 0.
LRESULT ControlWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    WindowData* w = FindWindowData(hwnd);
    if (!w) return 0;
    switch (w->kind) {
    case ControlKind::Button: return ButtonProc(hwnd, w, msg, wParam, lParam);
    case ControlKind::Edit: return EditProc(hwnd, w, msg, wParam, lParam);
    case ControlKind::Static: return StaticProc(hwnd, w, msg, wParam, lParam);
    case ControlKind::ComboBox: return ComboProc(hwnd, w, msg, wParam, lParam);
    case ControlKind::ListBox: return ListBoxProc(hwnd, w, msg, wParam, lParam);
    case ControlKind::Progress: return ProgressProc(hwnd, w, msg, wParam, lParam);
    case ControlKind::Trackbar: return TrackbarProc(hwnd, w, msg, wParam, lParam);
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

void RegisterStandardClasses()
{
    UserState& u = User();
    // The class table doubles as the mark that this has run, so later calls do nothing. It must
    // come before any other class is registered, or the standard ones would be left out.
    if (!u.classes.empty()) return;
    struct Std {
        const char* name;
        ControlKind kind;
        WNDPROC proc;
        UINT style;
    };
    const Std kStd[] = {
        {WC_BUTTON, ControlKind::Button, ControlWindowProc, CS_DBLCLKS},
        {WC_EDIT, ControlKind::Edit, ControlWindowProc, CS_DBLCLKS},
        {WC_STATIC, ControlKind::Static, ControlWindowProc, 0},
        {WC_COMBOBOX, ControlKind::ComboBox, ControlWindowProc, CS_DBLCLKS},
        {WC_LISTBOX, ControlKind::ListBox, ControlWindowProc, CS_DBLCLKS},
        {PROGRESS_CLASS, ControlKind::Progress, ControlWindowProc, 0},
        {TRACKBAR_CLASS, ControlKind::Trackbar, ControlWindowProc, 0},
        {kDialogClass, ControlKind::Dialog, DialogWindowProc, CS_DBLCLKS | CS_SAVEBITS},
    };
    for (const Std& s : kStd) {
        auto data = std::make_unique<WindowClassData>();
        data->name = s.name;
        data->kind = s.kind;
        data->wc.lpfnWndProc = s.proc;
        data->wc.style = s.style;
        data->wc.hCursor = LoadCursor(nullptr, s.kind == ControlKind::Edit ? IDC_IBEAM : IDC_ARROW);
        // The table is keyed by the name in lower case, so a lookup has to lower its name the same
        // way. Only A to Z are changed ('B' 66 + 32 = 98 'b'); data->name keeps the original
        // spelling.
        std::string key = s.name;
        for (char& ch : key)
            if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + 32);
        u.classes.emplace(key, std::move(data));
    }
    RegisterListViewClass();
    RegisterTreeViewClass();
    RegisterTabControlClass();
    RegisterUpDownClass();
}

// ---- Input the host reports on controls -------------------------------------------------

void UserInputClick(HWND hwnd)
{
    WindowData* w = FindWindowData(hwnd);
    // The top-level window is tested too, because a modal dialog disables its owner while the
    // owner's controls still count as enabled themselves.
    if (!w || w->kind != ControlKind::Button || !IsWindowEnabled(hwnd) || !IsWindowEnabled(TopLevelOf(hwnd))) return;
    ClickButton(hwnd);
}

bool EditTextHeld(HWND hwnd)
{
    const WindowData* w = FindWindowData(hwnd);
    // An unknown window counts as held, so a caller gets false only where a text was really
    // marked.
    return !w || !w->control.textNotHeld;
}

void UserInputEditText(HWND hwnd, const std::string& text, bool held)
{
    WindowData* w = FindWindowData(hwnd);
    if (!w || !IsWindowEnabled(hwnd)) return;
    // A read-only edit ignores the input. Otherwise the modified flag is set before the parent
    // hears EN_CHANGE. SetEditText resets the caret and textNotHeld, so both are written after it,
    // on data looked up again: the caret goes to the end of the text as stored, which the limit
    // may have shortened.
    if (w->kind == ControlKind::Edit) {
        if (w->style & ES_READONLY) return;
        w->control.modified = true;
        SetEditText(hwnd, text.c_str(), true);
        if (WindowData* again = FindWindowData(hwnd)) {
            again->control.selStart = again->control.selEnd = static_cast<int>(again->text.size());
            again->control.textNotHeld = !held;
        }
    } else if (w->kind == ControlKind::ComboBox) {
        // A combo box gets its text and flag before either notification, so the parent's handler
        // reads the new text. CBN_EDITUPDATE may destroy the box, hence the check before
        // CBN_EDITCHANGE.
        w->text = text;
        w->control.textNotHeld = !held;
        NotifyParent(hwnd, CBN_EDITUPDATE);
        if (IsWindow(hwnd)) NotifyParent(hwnd, CBN_EDITCHANGE);
    }
}

void UserInputSelect(HWND hwnd, int index)
{
    WindowData* w = FindWindowData(hwnd);
    if (!w || !IsWindowEnabled(hwnd)) return;
    const int n = static_cast<int>(w->control.items.size());
    // An index of -1 is allowed and clears the selection, except in a multiple selection box,
    // where it changes no item. Anything else outside the list is dropped without a notification.
    if (index < -1 || index >= n) return;
    if (w->kind == ControlKind::ComboBox) {
        SetCurSel(hwnd, w, index);
        NotifyParent(hwnd, CBN_SELCHANGE);
        if (IsWindow(hwnd)) NotifyParent(hwnd, CBN_SELENDOK);
    } else if (w->kind == ControlKind::ListBox) {
        // In a multiple selection box the reported item is toggled, not set, so each call stands
        // for one change by the user.
        if (w->style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) {
            if (index >= 0) {
                auto& item = w->control.items[static_cast<size_t>(index)];
                item.selected = !item.selected;
                w->control.caret = index;
            }
            ListChanged(hwnd, w, static_cast<unsigned>(PeerChange::Selection));
        } else {
            SetCurSel(hwnd, w, index);
        }
        if (w->style & LBS_NOTIFY) NotifyParent(hwnd, LBN_SELCHANGE);
    }
}

void UserInputDoubleClick(HWND hwnd, int index)
{
    WindowData* w = FindWindowData(hwnd);
    if (!w || w->kind != ControlKind::ListBox || !IsWindowEnabled(hwnd)) return;
    // Selects the row first if it isn't the current one, so LBN_SELCHANGE comes before LBN_DBLCLK
    // and the parent finds the right row selected. A double click on the current row sends only
    // LBN_DBLCLK.
    if (w->control.curSel != index) UserInputSelect(hwnd, index);
    // The selection change may already have closed the window, so it is tested before its style is
    // read.
    if (IsWindow(hwnd) && (FindWindowData(hwnd)->style & LBS_NOTIFY)) NotifyParent(hwnd, LBN_DBLCLK);
}

void UserInputSlider(HWND hwnd, int pos, int code)
{
    WindowData* w = FindWindowData(hwnd);
    if (!w || w->kind != ControlKind::Trackbar || !IsWindowEnabled(hwnd)) return;
    w->control.pos = std::clamp(pos, w->control.rangeMin, std::max(w->control.rangeMin, w->control.rangeMax));
    // The position, the message and the parent are taken before the peer is told, so the send
    // below no longer depends on w.
    const int p = w->control.pos;
    const UINT msg = (w->style & TBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
    HWND parent = w->parent;
    NotifyPeer(hwnd, static_cast<unsigned>(PeerChange::Range));
    // The scroll message carries the position in 16 bits. A parent with a wider range has to ask
    // TBM_GETPOS, which already returns the new value at this point.
    if (parent)
        SendMessage(parent, msg, MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(p)), reinterpret_cast<LPARAM>(hwnd));
}
