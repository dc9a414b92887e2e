// Dialogs built from templates: creation with dialog units, the dialog
// procedure protocol, modal runs that disable the owner (and the main window
// owning it), the dialog keys
// (Enter to the default button or IDOK, Escape to IDCANCEL, Tab) and the
// helpers addressed by control id.

#include "platform/user/WindowImpl.h"

#include "platform/user/ModalOwners.h"

#include "platform/gdi/Gdi.h"
#include "platform/res/Resources.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Base units of a dialog font in pixels: the average character width and the
// character height (measured for the 9-point gothic face at 96 dpi: 7 x 13).
SIZE BaseUnitsFor(int pointSize)
{
    // A size of zero or less counts as 9 points. Adding 4 before dividing by 9 rounds to the
    // nearest pixel: 12 points give (84 + 4) / 9 = 9 wide and (156 + 4) / 9 = 17 high.
    const int pt = pointSize > 0 ? pointSize : 9;
    return {std::max(1, (7 * pt + 4) / 9), std::max(1, (13 * pt + 4) / 9)};
}

// A horizontal unit is a quarter of the base width, a vertical one an eighth of the base height.
// Edges are converted one by one, so controls that share an edge in units share it in pixels,
// while equal widths may differ by a pixel: with base 7, 0..50 becomes 0..87 and 1..51 becomes
// 1..89.
RECT DluToPixels(const RECT& r, SIZE base)
{
    return {r.left * base.cx / 4, r.top * base.cy / 8, r.right * base.cx / 4, r.bottom * base.cy / 8};
}

// The control is asked rather than its class looked up, so whatever reports one of the push button
// codes counts.
bool IsPushButton(HWND hwnd)
{
    LRESULT code = SendMessage(hwnd, WM_GETDLGCODE, 0, 0);
    return (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

// The id Enter stands for: the default button of the dialog, else IDOK.
int DefaultCommandId(HWND dialog)
{
    LRESULT def = SendMessage(dialog, DM_GETDEFID, 0, 0);
    if (HIWORD(static_cast<uintptr_t>(def)) == DC_HASDEFID) return LOWORD(static_cast<uintptr_t>(def));
    return IDOK;
}

// A missing control does not stop the command: it goes out with a null handle, so Escape and
// WM_CLOSE still deliver IDCANCEL in a dialog that has no such button.
void SendButtonCommand(HWND dialog, int id)
{
    HWND button = GetDlgItem(dialog, id);
    if (button && !IsWindowEnabled(button)) return;   // a disabled default button does nothing
    SendMessage(dialog, WM_COMMAND, MakeCommandWParam(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

bool IsTabStop(HWND hwnd)
{
    // Only the window's own style bits are read; the state of its parents plays no part.
    WindowData* w = FindWindowData(hwnd);
    return w && (w->style & WS_TABSTOP) && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED);
}

} // namespace

int GetDialogTemplateId(HWND hwnd)
{
    // PressFocusedDialogButton takes 0 to mean that the window is no template dialog.
    WindowData* w = FindWindowData(hwnd);
    return w ? w->templateId : 0;
}

// The dialog is created hidden, filled with its controls in template order, initialized through
// WM_INITDIALOG and only then shown. Messages sent on the way can run code that destroys it, hence
// the IsWindow checks and the null result. On success the caller has the window to destroy.
HWND CreateDialogFromTemplate(int templateId, HWND owner, DLGPROC proc, LPARAM param)
{
    const DialogTemplate* t = FindDialogTemplate(templateId);
    if (!t) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    const SIZE base = BaseUnitsFor(t->pointSize);
    SIZE dlu{};
    // The layout holds one rectangle per control, in the order of t->controls, and dlu receives
    // the size of the whole dialog, all in dialog units.
    const std::vector<RECT> layout = LayoutDialog(*t, &dlu);
    const RECT size = DluToPixels({0, 0, dlu.cx, dlu.cy}, base);
    DWORD style = t->style ? t->style : (WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT);
    const bool visible = (style & WS_VISIBLE) != 0;
    // Taken out so that the window does not appear before its controls exist and WM_INITDIALOG has
    // run; the last step shows it if the template asked for it.
    style &= ~WS_VISIBLE;

    // Place a pop-up over the centre of its owner (or of the screen).
    int x = 0, y = 0;
    if (!(style & WS_CHILD)) {
        RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        if (HWND top = owner ? TopLevelOf(owner) : nullptr) GetWindowRect(top, &area);
        // The size rectangle starts at 0, so its right and bottom are the width and height. An
        // owner from 100 to 900 and a dialog 300 wide give (1000 - 300) / 2 = 350, and the dialog
        // spans 350 to 650 around the centre 500.
        x = (area.left + area.right - size.right) / 2;
        y = (area.top + area.bottom - size.bottom) / 2;
    }
    HWND dialog = CreateWindowEx(t->exStyle, kDialogClass, t->caption, style, x, y, size.right, size.bottom, owner,
                                 nullptr, nullptr, nullptr);
    if (!dialog) return nullptr;
    // The procedure is attached only after CreateWindowEx returns, so it does not see the messages
    // of the window's own creation. The base units are kept for MapDialogRect.
    if (WindowData* w = FindWindowData(dialog)) {
        w->dlgProc = proc;
        w->templateId = templateId;
        w->dlgBaseUnits = base;
    }
    HFONT font = reinterpret_cast<HFONT>(SendMessage(dialog, WM_GETFONT, 0, 0));
    for (size_t i = 0; i < t->controls.size(); ++i) {
        const DialogControl& c = t->controls[i];
        const RECT r = DluToPixels(layout[i], base);
        HWND ctl = CreateWindowEx(c.exStyle, ControlClassName(c), c.text, ControlStyle(c), r.left, r.top,
                                  r.right - r.left, r.bottom - r.top, dialog,
                                  reinterpret_cast<HMENU>(static_cast<intptr_t>(c.id)), nullptr, nullptr);
        if (!IsWindow(dialog)) return nullptr;
        // A control that could not be created is passed over; the dialog is still built without
        // it.
        if (ctl && font) SendMessage(ctl, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    }
    HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
    const LRESULT focusDefault = SendMessage(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
    if (!IsWindow(dialog)) return nullptr;
    // The default focus is only noted here; RunModalDialog or DefDlgProc sets it later. A FALSE
    // answer to WM_INITDIALOG falls through to DefDlgProc, which answers TRUE, so it is the
    // GetFocus test that preserves a focus the procedure has set inside the dialog.
    if (focusDefault && first && IsWindow(first) && !(GetFocus() && IsChild(dialog, GetFocus()))) {
        if (WindowData* w = FindWindowData(dialog)) w->lastFocus = first;
    }
    if (visible) ShowWindow(dialog, SW_SHOW);
    return dialog;
}

HWND CreateDialogParam(HINSTANCE, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param)
{
    // Templates are found by number only; a real string name fails as not found.
    if (!IS_INTRESOURCE(templateName)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return CreateDialogFromTemplate(static_cast<int>(reinterpret_cast<uintptr_t>(templateName)), owner, proc, param);
}

// Runs until EndDialog is called or the window is gone. The dialog is hidden afterwards but not
// destroyed, which is left to the caller. A handle that is already dead gives -1.
INT_PTR RunModalDialog(HWND dialog)
{
    WindowData* w = FindWindowData(dialog);
    if (!w) return -1;
    // Copied now because w must not be used once messages have run: the dialog may have been
    // destroyed. Later steps look the data up again for the same reason.
    HWND owner = w->owner;
    CModalOwners disabled(owner);
    ShowWindow(dialog, SW_SHOW);
    if (WindowData* again = FindWindowData(dialog); again && again->lastFocus && IsWindow(again->lastFocus))
        SetFocus(again->lastFocus);
    IUiHost* host = User().host;
    // A procedure may call EndDialog as early as WM_INITDIALOG; the loop is then skipped and the
    // stored result returned.
    if (host && IsWindow(dialog) && !IsDialogEnded(dialog))
        host->RunModalLoop(dialog, [dialog] { return !IsWindow(dialog) || IsDialogEnded(dialog); });
    // Stays the answer when the dialog was destroyed, or the loop left, without EndDialog.
    INT_PTR result = IDCANCEL;
    if (WindowData* done = FindWindowData(dialog)) {
        if (done->dlgEnded) result = done->dlgResult;
        done->dlgEnded = true;
    }
    // The owner comes back before the dialog goes, so that it is activated.
    disabled.Restore();
    if (IsWindow(dialog)) ShowWindow(dialog, SW_HIDE);
    if (owner && IsWindow(owner) && IsWindowVisible(owner)) SetActiveWindow(owner);
    return result;
}

bool IsDialogEnded(HWND dialog)
{
    // False for a destroyed window as well, so the condition of the modal loop tests IsWindow
    // separately.
    WindowData* w = FindWindowData(dialog);
    return w && w->dlgEnded;
}

INT_PTR DialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param)
{
    // A control or page passed as owner is replaced by its top-level window, which is the one to
    // be disabled and activated again.
    HWND top = owner ? TopLevelOf(owner) : nullptr;
    HWND dialog = CreateDialogParam(instance, templateName, top, proc, param);
    if (!dialog) return -1;
    INT_PTR result = RunModalDialog(dialog);
    DestroyWindow(dialog);
    return result;
}

BOOL EndDialog(HWND dialog, INT_PTR result)
{
    WindowData* w = FindWindowData(dialog);
    if (!w) return FALSE;
    // Only the flag and the result are recorded; the window lives on until RunModalDialog sees the
    // flag and its caller destroys it. Wake lets the host's loop test its condition again.
    w->dlgEnded = true;
    w->dlgResult = result;
    if (IUiHost* host = User().host) host->Wake();
    return TRUE;
}

// ---- The dialog window procedure ------------------------------------------------------

LRESULT DefDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    WindowData* w = FindWindowData(hwnd);
    if (!w) return 0;
    switch (msg) {
    // Closing is turned into the cancel command and destroys nothing by itself. If the IDCANCEL
    // button is disabled, closing does nothing.
    case WM_CLOSE: SendButtonCommand(hwnd, IDCANCEL); return 0;
    case DM_GETDEFID: {
        // An id set by DM_SETDEFID wins over button styles. Setting 0 brings back the search for
        // the first child with the default style.
        if (w->defId) return MAKELONG(static_cast<WORD>(w->defId), static_cast<WORD>(DC_HASDEFID));
        for (HWND c : w->children) {
            WindowData* cw = FindWindowData(c);
            if (cw && cw->kind == ControlKind::Button && (cw->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
                return MAKELONG(static_cast<WORD>(cw->id), static_cast<WORD>(DC_HASDEFID));
        }
        return 0;
    }
    case DM_SETDEFID: w->defId = static_cast<UINT>(wParam); return TRUE;
    case WM_SETFOCUS: {
        // The remembered control may have been destroyed or moved elsewhere since, so it counts
        // only while it is still inside the dialog.
        HWND target = (w->lastFocus && IsChild(hwnd, w->lastFocus)) ? w->lastFocus : GetNextDlgTabItem(hwnd, nullptr, FALSE);
        if (target) SetFocus(target);
        return 0;
    }
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND f = GetFocus();
            // Noted on deactivation so that the next activation returns to the same control.
            if (f && IsChild(hwnd, f)) w->lastFocus = f;
            return 0;
        }
        if (GetFocus() == nullptr || !IsChild(hwnd, GetFocus())) {
            HWND target = (w->lastFocus && IsChild(hwnd, w->lastFocus)) ? w->lastFocus : GetNextDlgTabItem(hwnd, nullptr, FALSE);
            // With no tab stop the dialog takes the focus itself, so that keys still arrive at one
            // of its windows.
            SetFocus(target ? target : hwnd);
        }
        return 0;
    case WM_INITDIALOG: return TRUE;
    case WM_ERASEBKGND: {
        RECT client;
        GetClientRect(hwnd, &client);
        FillRect(reinterpret_cast<HDC>(wParam), &client, GetSysColorBrush(COLOR_BTNFACE));
        return 1;
    }
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

LRESULT DialogWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    WindowData* w = FindWindowData(hwnd);
    if (!w) return 0;
    // The procedure sees each message first; zero passes it on to DefDlgProc, and nonzero ends the
    // handling here.
    if (DLGPROC proc = w->dlgProc) {
        // Cleared so that a handled message whose procedure stores no result returns 0 and not the
        // value of an earlier message.
        w->dlgMsgResult = 0;
        INT_PTR handled = proc(hwnd, msg, wParam, lParam);
        if (handled) {
            // These messages return the procedure's own answer; the others the
            // value it stored in DWLP_MSGRESULT.
            switch (msg) {
            case WM_INITDIALOG:
            case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
            case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
                return handled;
            default: {
                WindowData* again = FindWindowData(hwnd);
                return again ? again->dlgMsgResult : 0;
            }
            }
        }
        // The procedure may have destroyed the window, and then there is nothing left for the
        // default handling.
        if (!IsWindow(hwnd)) return 0;
    }
    return DefDlgProc(hwnd, msg, wParam, lParam);
}

// ---- Dialog keys --------------------------------------------------------------------------

BOOL IsDialogMessage(HWND dialog, MSG* msg)
{
    if (!msg || !IsWindow(dialog)) return FALSE;
    // FALSE tells the caller that the message was not used and is still to be dispatched.
    if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
    if (msg->message != WM_KEYDOWN && msg->message != WM_CHAR) return FALSE;
    // For WM_KEYDOWN this is a virtual key, for WM_CHAR a character code, which is why the two are
    // compared with different constants.
    const int vk = static_cast<int>(msg->wParam);
    // The control receives the message itself and can claim this particular key with
    // DLGC_WANTMESSAGE, even Enter or Escape.
    const LRESULT code = SendMessage(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
    if (code & DLGC_WANTMESSAGE) return FALSE;
    if (msg->message == WM_CHAR) {
        // The characters of the keys handled below never reach the control.
        return (vk == '\r' || vk == 0x1B || (vk == '\t' && !(code & DLGC_WANTTAB))) ? TRUE : FALSE;
    }
    switch (vk) {
    case VK_RETURN: {
        // A focused, enabled push button takes Enter ahead of the default button; with the focus
        // in, say, an edit field the default command is sent.
        HWND focus = GetFocus();
        if (focus && IsChild(dialog, focus) && IsPushButton(focus) && IsWindowEnabled(focus))
            SendButtonCommand(dialog, GetDlgCtrlID(focus));
        else
            SendButtonCommand(dialog, DefaultCommandId(dialog));
        return TRUE;
    }
    case VK_ESCAPE: SendButtonCommand(dialog, IDCANCEL); return TRUE;
    case VK_TAB: {
        // Same test as for the tab character above, so the control gets both the key and its
        // character or neither.
        if (code & DLGC_WANTTAB) return FALSE;
        const bool back = GetKeyState(VK_SHIFT) & 0x8000;
        HWND next = GetNextDlgTabItem(dialog, GetFocus(), back);
        if (next) SetFocus(next);
        return TRUE;
    }
    default: return FALSE;
    }
}

BOOL PressFocusedDialogButton(const MSG* msg)
{
    // Unlike IsDialogMessage, which sends the command to the dialog, this clicks the focused
    // button itself and has no fallback to a default button.
    if (!msg || msg->message != WM_KEYDOWN || msg->wParam != VK_RETURN) return FALSE;
    HWND button = msg->hwnd;
    if (!button || button != GetFocus() || !IsPushButton(button)) return FALSE;
    if (!IsWindowVisible(button) || !IsWindowEnabled(button)) return FALSE;
    // In a dialog (or a page of one), not in a bar of a frame.
    HWND parent = GetParent(button);
    // For a button on a page the parent is the page and the root the dialog around it; both must
    // come from templates.
    HWND root = GetAncestor(button, GA_ROOT);
    if (!parent || GetDialogTemplateId(parent) == 0 || !root || GetDialogTemplateId(root) == 0) return FALSE;
    // The root is disabled while a modal dialog it owns is running.
    if (!IsWindowEnabled(root)) return FALSE;
    SendMessage(button, BM_CLICK, 0, 0);
    return TRUE;
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous)
{
    WindowData* w = FindWindowData(dialog);
    if (!w || w->children.empty()) return nullptr;
    std::vector<HWND> order = w->children;
    if (previous) std::reverse(order.begin(), order.end());
    auto start = std::find(order.begin(), order.end(), control);
    const size_t n = order.size();
    // A null or unknown control starts at the last place, so the first step wraps to index 0: with
    // four children, (3 + 1) % 4 = 0. That is the first child, or the last one when the order is
    // reversed.
    const size_t from = start == order.end() ? n - 1 : static_cast<size_t>(start - order.begin());
    for (size_t k = 1; k <= n; ++k) {
        HWND c = order[(from + k) % n];
        if (IsTabStop(c)) {
            // A radio group is entered at its checked button.
            if (WindowData* cw = FindWindowData(c); cw && cw->kind == ControlKind::Button &&
                                                     ((cw->style & BS_TYPEMASK) == BS_AUTORADIOBUTTON ||
                                                      (cw->style & BS_TYPEMASK) == BS_RADIOBUTTON)) {
                // Walks the group once, from c until the next item would be c again. If no button
                // is checked, c itself is taken.
                for (HWND g = c; g; g = GetNextDlgGroupItem(dialog, g, FALSE)) {
                    if (SendMessage(g, BM_GETCHECK, 0, 0) == BST_CHECKED) return g;
                    if (GetNextDlgGroupItem(dialog, g, FALSE) == c) break;
                }
            }
            return c;
        }
    }
    // Reached when no direct child is a tab stop. A control nested deeper may still be one, and
    // then keeps its place.
    return control && IsTabStop(control) ? control : nullptr;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous)
{
    WindowData* w = FindWindowData(dialog);
    if (!w || !control) return nullptr;
    const auto& sib = w->children;
    auto it = std::find(sib.begin(), sib.end(), control);
    // Only direct children of the dialog belong to a group.
    if (it == sib.end()) return nullptr;
    // The group: from the control with WS_GROUP at or before control to the next WS_GROUP.
    auto start = it;
    while (start != sib.begin() && !(FindWindowData(*start)->style & WS_GROUP)) --start;
    auto end = it + 1;
    while (end != sib.end() && !(FindWindowData(*end)->style & WS_GROUP)) ++end;
    // With children A, B, C, D and WS_GROUP on A and C, B yields the group A, B; the next item
    // after B wraps round to A.
    std::vector<HWND> group(start, end);
    if (previous) std::reverse(group.begin(), group.end());
    auto pos = std::find(group.begin(), group.end(), control);
    const size_t n = group.size();
    for (size_t k = 1; k <= n; ++k) {
        HWND c = group[(static_cast<size_t>(pos - group.begin()) + k) % n];
        WindowData* cw = FindWindowData(c);
        if (cw && (cw->style & WS_VISIBLE) && !(cw->style & WS_DISABLED)) return c;
    }
    // Every member is hidden or disabled, so the position does not change.
    return control;
}

// ---- Helpers by control id ------------------------------------------------------------------

BOOL MapDialogRect(HWND dialog, RECT* rect)
{
    // Uses the units stored when the dialog was created, so the result fits its own font, unlike
    // GetDialogBaseUnits, which answers for 9 points.
    WindowData* w = FindWindowData(dialog);
    if (!w || !rect) return FALSE;
    *rect = DluToPixels(*rect, w->dlgBaseUnits);
    return TRUE;
}

LONG GetDialogBaseUnits()
{
    const SIZE base = BaseUnitsFor(9);
    return static_cast<LONG>(MAKELONG(static_cast<WORD>(base.cx), static_cast<WORD>(base.cy)));
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam)
{
    HWND c = GetDlgItem(dialog, id);
    return c ? SendMessage(c, msg, wParam, lParam) : 0;
}

BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text)
{
    HWND c = GetDlgItem(dialog, id);
    return c ? SetWindowText(c, text) : FALSE;
}

UINT GetDlgItemText(HWND dialog, int id, char* out, int size)
{
    HWND c = GetDlgItem(dialog, id);
    if (!c) {
        // Leaves the caller an empty string instead of old buffer contents when the control is
        // missing.
        if (out && size > 0) out[0] = '\0';
        return 0;
    }
    return static_cast<UINT>(GetWindowText(c, out, size));
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned)
{
    char buf[32];
    // The same bits print differently: 0xFFFFFFFF becomes -1 when signed and 4294967295 when not.
    if (isSigned)
        std::snprintf(buf, sizeof(buf), "%d", static_cast<int>(value));
    else
        std::snprintf(buf, sizeof(buf), "%u", value);
    return SetDlgItemText(dialog, id, buf);
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned)
{
    char buf[64];
    GetDlgItemText(dialog, id, buf, sizeof(buf));
    const char* p = buf;
    while (*p == ' ' || *p == '\t') ++p;
    bool neg = false;
    // A sign is accepted only for signed reads. Otherwise it stays in place, no digit is found and
    // the conversion fails.
    if (isSigned && (*p == '-' || *p == '+')) neg = (*p++ == '-');
    long long v = 0;
    bool any = false, overflow = false;
    while (*p >= '0' && *p <= '9') {
        v = v * 10 + (*p++ - '0');
        any = true;
        if (v > 0xFFFFFFFFLL) overflow = true;
    }
    while (*p == ' ' || *p == '\t') ++p;
    // Blanks may surround the number, but other text after it, as in "12a", makes the whole
    // conversion fail.
    bool ok = any && !overflow && *p == '\0';
    // The negative side reaches one further: -2147483648 is accepted, 2147483648 is not.
    if (ok && isSigned && (neg ? v > 2147483648LL : v > 2147483647LL)) ok = false;
    if (translated) *translated = ok ? TRUE : FALSE;
    // A failure and a real zero both return 0; only translated tells them apart.
    if (!ok) return 0;
    return static_cast<UINT>(neg ? -v : v);
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check)
{
    HWND c = GetDlgItem(dialog, id);
    if (!c) return FALSE;
    SendMessage(c, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id)
{
    HWND c = GetDlgItem(dialog, id);
    // A missing control reads the same as an unchecked one.
    return c ? static_cast<UINT>(SendMessage(c, BM_GETCHECK, 0, 0)) : 0;
}

BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId)
{
    if (!IsWindow(dialog)) return FALSE;
    // Ids without a control are skipped. A checkId outside the range leaves all buttons in it
    // unchecked.
    for (int id = firstId; id <= lastId; ++id) {
        HWND c = GetDlgItem(dialog, id);
        if (c) SendMessage(c, BM_SETCHECK, id == checkId ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    return TRUE;
}
