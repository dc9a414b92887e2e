// The up-down control of CommCtrl.h: two arrow buttons, a position in a range,
// an optional buddy window, and the parent asked before every step.

#include "platform/gdi/Gdi.h"
#include "platform/user/UpDown.h"
#include "platform/user/ControlStates.h"
#include "platform/user/WindowImpl.h"

#include <algorithm>
#include <cstdio>

namespace {

// A fixed id lets a later SetTimer with the same id replace the running timer, so the 500 ms first
// delay turns into the 100 ms repeat without a second timer.
constexpr UINT_PTR REPEAT_TIMER = 1;
constexpr UINT FIRST_REPEAT_MS = 500;   // held arrow: the first repeat
constexpr UINT REPEAT_MS = 100;         // then every this often
constexpr int DEFAULT_MINIMUM = 100, DEFAULT_MAXIMUM = 0;

// One record per up-down window, made in WM_CREATE and dropped in WM_NCDESTROY. The minimum may be
// larger than the maximum, as it is by default; code that clamps sorts the two first.
struct UpDownState {
    int minimum = DEFAULT_MINIMUM, maximum = DEFAULT_MAXIMUM;
    int pos = 0;
    HWND buddy = nullptr;
    int held = 0;   // the arrow pressed: +1 upper (right), -1 lower (left), 0 none
};

// One table shared by the up-down windows, built on first use.
CControlStates<UpDownState>& States()
{
    static CControlStates<UpDownState> states;
    return states;
}

// Null before WM_CREATE has run and after WM_NCDESTROY, so callers test the result.
UpDownState* StateOf(HWND updown) { return States().Find(updown); }

bool Horizontal(HWND updown) { return (GetWindowLong(updown, GWL_STYLE) & UDS_HORZ) != 0; }

// The rectangle of one arrow: the upper half (the right one with UDS_HORZ) when up.
RECT ArrowRect(HWND updown, bool up)
{
    RECT r;
    GetClientRect(updown, &r);
    if (Horizontal(updown)) {
        const int mid = (r.left + r.right) / 2;
        if (up) r.left = mid;
        else r.right = mid;
    } else {
        const int mid = (r.top + r.bottom) / 2;
        if (up) r.bottom = mid;
        else r.top = mid;
    }
    return r;
}

// Does nothing without UDS_SETBUDDYINT. IsWindow is asked because the buddy can be destroyed while
// its handle is still stored here.
void ShowInBuddy(HWND updown, const UpDownState& s)
{
    if (!s.buddy || !(GetWindowLong(updown, GWL_STYLE) & UDS_SETBUDDYINT) || !IsWindow(s.buddy)) return;
    // The longest int, -2147483648, needs 11 characters and the terminator, so 16 is enough.
    char text[16];
    std::snprintf(text, sizeof text, "%d", s.pos);
    SetWindowText(s.buddy, text);
}

// The position travels in the high word of wParam, so only its low 16 bits arrive: 70000 reaches
// the parent as 4464. UDM_GETPOS32 gives the full value.
void TellParent(HWND updown, int code, int pos)
{
    HWND parent = GetParent(updown);
    if (!parent) return;
    const UINT msg = Horizontal(updown) ? WM_HSCROLL : WM_VSCROLL;
    SendMessage(parent, msg, MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(pos)), reinterpret_cast<LPARAM>(updown));
}

// One step of the arrow (+1 upper, -1 lower): the parent is asked, then the
// position moves within the range.
void Step(HWND updown, int arrow)
{
    UpDownState* s = StateOf(updown);
    if (!s) return;
    // A reversed range flips the sign: with minimum 100 and maximum 0 the lower arrow (-1) gives
    // +1.
    const int delta = (s->maximum >= s->minimum ? 1 : -1) * arrow;
    NMUPDOWN nm{};
    nm.hdr = NMHDR{updown, static_cast<UINT_PTR>(GetDlgCtrlID(updown)), UDN_DELTAPOS};
    nm.iPos = s->pos;
    nm.iDelta = delta;
    HWND parent = GetParent(updown);
    if (parent && SendMessage(parent, WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm)) != 0) return;
    // The send runs the parent's code, which may destroy this window or move the position, so the
    // state is looked up again and the old pointer is not used.
    if ((s = StateOf(updown)) == nullptr) return;   // the parent destroyed the control
    const int low = std::min(s->minimum, s->maximum), high = std::max(s->minimum, s->maximum);
    // Uses nm.iDelta, not delta, so a change the parent wrote into the record takes effect. The
    // sum is 64-bit because that change can be large enough to overflow an int.
    const long long proposed = static_cast<long long>(s->pos) + nm.iDelta;
    int next;
    // With the range 0 to 100 and position 0, a change of -1 proposes -1: the result is 100 with
    // UDS_WRAP and 0 without.
    if (proposed < low) next = (GetWindowLong(updown, GWL_STYLE) & UDS_WRAP) ? high : low;
    else if (proposed > high) next = (GetWindowLong(updown, GWL_STYLE) & UDS_WRAP) ? low : high;
    else next = static_cast<int>(proposed);
    // At an end without wrapping, the parent has been asked but gets no scroll message, and the
    // buddy is left alone.
    if (next == s->pos) return;
    s->pos = next;
    ShowInBuddy(updown, *s);
    TellParent(updown, SB_THUMBPOSITION, next);
}

void DrawArrow(HDC dc, const RECT& r, bool up, bool horizontal, bool pressed, bool enabled)
{
    RECT face = r;
    DrawEdge(dc, &face, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_SOFT);
    const int cx = (r.left + r.right) / 2 + (pressed ? 1 : 0), cy = (r.top + r.bottom) / 2 + (pressed ? 1 : 0);
    // A vertical up arrow in a 16 by 10 rectangle at the origin has size 10 / 4 = 2 and centre (8,
    // 5), giving the points (8, 3), (6, 6) and (10, 6). The minimum of 1 keeps a triangle in tiny
    // controls.
    const int size = std::max(1, std::min(r.right - r.left, r.bottom - r.top) / 4);
    POINT tri[3];
    if (horizontal) {
        const int tip = up ? cx + size : cx - size, back = up ? cx - size / 2 : cx + size / 2;
        tri[0] = {tip, cy};
        tri[1] = {back, cy - size};
        tri[2] = {back, cy + size};
    } else {
        const int tip = up ? cy - size : cy + size, back = up ? cy + size / 2 : cy - size / 2;
        tri[0] = {cx, tip};
        tri[1] = {cx - size, back};
        tri[2] = {cx + size, back};
    }
    HBRUSH ink = GetSysColorBrush(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    HGDIOBJ oldBrush = SelectObject(dc, ink);
    // The null pen leaves the triangle without an outline, so only the brush colours it.
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    Polygon(dc, tri, 3);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
}

void Paint(HWND updown)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(updown, &ps);
    const UpDownState* s = StateOf(updown);
    if (dc && s) {
        const bool enabled = IsWindowEnabled(updown) != FALSE, horizontal = Horizontal(updown);
        for (bool up : {true, false})
            DrawArrow(dc, ArrowRect(updown, up), up, horizontal, s->held == (up ? 1 : -1), enabled);
    }
    EndPaint(updown, &ps);
}

void Press(HWND updown, POINT at)
{
    UpDownState* s = StateOf(updown);
    if (!s || !IsWindowEnabled(updown)) return;
    const RECT upper = ArrowRect(updown, true);
    // PtInRect leaves out the right and bottom edges, so in a vertical control the middle row
    // belongs to the lower arrow.
    s->held = PtInRect(&upper, at) ? 1 : -1;
    SetCapture(updown);
    InvalidateRect(updown, nullptr, FALSE);
    SetTimer(updown, REPEAT_TIMER, FIRST_REPEAT_MS, nullptr);
    // Step comes last because the parent may destroy the window or end the press during it;
    // capture and timer are already set by then, so Release can undo them.
    Step(updown, s->held);
}

void Release(HWND updown)
{
    UpDownState* s = StateOf(updown);
    if (!s || s->held == 0) return;
    // Cleared before ReleaseCapture, which brings WM_CAPTURECHANGED and so Release again; the
    // inner call finds 0 and returns, and SB_ENDSCROLL is sent once.
    s->held = 0;
    KillTimer(updown, REPEAT_TIMER);
    if (GetCapture() == updown) ReleaseCapture();
    InvalidateRect(updown, nullptr, FALSE);
    TellParent(updown, SB_ENDSCROLL, s->pos);
}

// A button press goes to Press, which takes the first step; WM_TIMER repeats it while held is
// non-zero. Button up, loss of capture and disabling all end in Release. Setting the position by
// message updates the buddy but does not notify the parent.
LRESULT CALLBACK UpDownProc(HWND updown, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CREATE: {
        UpDownState s;
        if (GetWindowLong(updown, GWL_STYLE) & UDS_AUTOBUDDY) s.buddy = GetWindow(updown, GW_HWNDPREV);
        States().Make(updown, s);
        return 0;
    }
    case WM_NCDESTROY: States().Drop(updown); return 0;
    case UDM_SETRANGE:
        if (UpDownState* s = StateOf(updown)) {
            // The casts to short keep the sign: a word of 0xFFF6 becomes -10, not 65526.
            s->maximum = static_cast<short>(LOWORD(lParam));
            s->minimum = static_cast<short>(HIWORD(lParam));
        }
        return 0;
    case UDM_GETRANGE: {
        const UpDownState* s = StateOf(updown);
        return s ? MAKELONG(static_cast<WORD>(s->maximum), static_cast<WORD>(s->minimum)) : 0;
    }
    case UDM_SETRANGE32:
        if (UpDownState* s = StateOf(updown)) {
            s->minimum = static_cast<int>(wParam);
            s->maximum = static_cast<int>(lParam);
        }
        return 0;
    case UDM_GETRANGE32:
        if (const UpDownState* s = StateOf(updown)) {
            if (auto* low = reinterpret_cast<int*>(wParam)) *low = s->minimum;
            if (auto* high = reinterpret_cast<int*>(lParam)) *high = s->maximum;
        }
        return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
        UpDownState* s = StateOf(updown);
        if (!s) return 0;
        const int old = s->pos;
        const int wanted = msg == UDM_SETPOS ? static_cast<short>(LOWORD(lParam)) : static_cast<int>(lParam);
        s->pos = std::clamp(wanted, std::min(s->minimum, s->maximum), std::max(s->minimum, s->maximum));
        ShowInBuddy(updown, *s);
        return old;
    }
    case UDM_GETPOS: {
        const UpDownState* s = StateOf(updown);
        // The WORD cast keeps a negative position out of the high word, which is non-zero only for
        // the error: -1 returns 0x0000FFFF.
        return s ? static_cast<LRESULT>(static_cast<WORD>(s->pos)) : MAKELONG(0, 1);
    }
    case UDM_GETPOS32: {
        const UpDownState* s = StateOf(updown);
        if (auto* error = reinterpret_cast<BOOL*>(lParam)) *error = s ? FALSE : TRUE;
        return s ? s->pos : 0;
    }
    case UDM_SETBUDDY: {
        UpDownState* s = StateOf(updown);
        if (!s) return 0;
        HWND old = s->buddy;
        s->buddy = reinterpret_cast<HWND>(wParam);
        ShowInBuddy(updown, *s);
        return reinterpret_cast<LRESULT>(old);
    }
    case UDM_GETBUDDY: {
        const UpDownState* s = StateOf(updown);
        return s ? reinterpret_cast<LRESULT>(s->buddy) : 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: Press(updown, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); return 0;
    case WM_LBUTTONUP: Release(updown); return 0;
    case WM_CAPTURECHANGED:
        if (reinterpret_cast<HWND>(lParam) != updown) Release(updown);
        return 0;
    case WM_TIMER:
        if (wParam == REPEAT_TIMER) {
            const UpDownState* s = StateOf(updown);
            // A tick can still arrive after the release; it stops the timer and takes no step.
            if (!s || s->held == 0) {
                KillTimer(updown, REPEAT_TIMER);
                return 0;
            }
            // Set before Step, so that a release during the parent's handling kills the timer and
            // nothing restarts it.
            SetTimer(updown, REPEAT_TIMER, REPEAT_MS, nullptr);
            Step(updown, s->held);
        }
        return 0;
    case WM_ENABLE:
        if (!wParam) Release(updown);
        InvalidateRect(updown, nullptr, FALSE);
        return 0;
    case WM_PAINT: Paint(updown); return 0;
    // The two arrow faces cover the whole client area, so erasing first would only add flicker.
    case WM_ERASEBKGND: return 1;
    default: return DefWindowProc(updown, msg, wParam, lParam);
    }
}

} // namespace

// Uses the same rectangle as Press: in a 16 by 20 vertical control the upper arrow gives (8, 5)
// and the lower (8, 15).
POINT UpDownArrowPoint(HWND updown, bool up)
{
    const RECT r = ArrowRect(updown, up);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// Calling it again is harmless, since it returns when the class is already known.
void RegisterUpDownClass()
{
    WNDCLASS wc{};
    if (GetClassInfo(nullptr, UPDOWN_CLASS, &wc)) return;
    // With this style the second press of a quick pair arrives as WM_LBUTTONDBLCLK, which the
    // window procedure treats as another press, so fast clicking loses no step.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = UpDownProc;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = UPDOWN_CLASS;
    RegisterClass(&wc);
}
