// The tool-tip control: its tools, the tool under the mouse as the relayed
// messages tell it, and the pop-up that shows a tool's text.
//
// Rules:
// 1. A relayed mouse move over another tool (or none) hides the tip; over a
//    new tool it starts the initial delay, after which the tip shows when the
//    mouse is still there. A relayed button press or release hides the tip.
// 2. TTM_UPDATE shows the tip of the tool under the mouse at once, asking its
//    text again; TTM_POP hides it. A tip shows only while the control is active.
// 3. The text is the tool's own, or with LPSTR_TEXTCALLBACK what the tool's
//    owner puts into TTN_NEEDTEXT (lpszText, else szText). No text, no tip.
// 4. The pop-up sits under the cursor, on the screen, sized to its text; it
//    hides again after the automatic-pop delay.

#include "platform/user/CommCtrl.h"
#include "platform/user/WindowImpl.h"

#include "platform/gdi/Gdi.h"
#include "platform/res/Resources.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

// Shows a pop-up text for the tool the mouse rests on, driven by mouse messages relayed to it and
// by two timers. Relay finds the tool and starts the initial timer; its tick calls Show, which
// gets the text, sizes and places the window and starts the timer that hides it again. The state
// of each control lives in a map from WM_CREATE to WM_NCDESTROY, and its current index ties Relay,
// Show and the tool messages together. Asking for a text runs the owner's code, so Show looks the
// state up again afterwards.
constexpr UINT_PTR kInitialTimer = 1;
constexpr UINT_PTR kAutoPopTimer = 2;
constexpr int kCursorDrop = 20;   // pixels between the cursor's hot spot and the tip
constexpr int kPadX = 4;          // text margin inside the border
constexpr int kPadY = 2;

// A tool is known by owner and id together. With TTF_IDISHWND the id is itself a window handle and
// that whole window is the tool; otherwise rect bounds it, in the owner's client coordinates.
struct Tool {
    UINT flags = 0;
    HWND owner = nullptr;
    UINT_PTR id = 0;
    RECT rect{};
    // The owner is asked at each showing, and text stays empty.
    bool callback = false;
    std::string text;
    LPARAM lParam = 0;
};

struct TipState {
    std::vector<Tool> tools;
    int current = -1;   // tool under the mouse as last relayed
    bool active = true;
    // Above 0 the text wraps at this width; otherwise it stays on one line.
    int maxWidth = -1;
    UINT initialMs = 0;  // 0: the system's
    UINT autoPopMs = 0;
};

std::map<HWND, TipState>& States()
{
    // Adding or erasing other entries of a std::map does not move this one, so a TipState pointer
    // stays good until its own control is destroyed.
    static auto* m = new std::map<HWND, TipState>;
    return *m;
}

TipState* StateOf(HWND tip)
{
    auto it = States().find(tip);
    return it == States().end() ? nullptr : &it->second;
}

UINT InitialDelay(const TipState& s) { return s.initialMs ? s.initialMs : GetDoubleClickTime(); }
// Follows the initial delay unless set: an initial delay of 200 ms alone gives 2000 ms here.
UINT AutoPopDelay(const TipState& s) { return s.autoPopMs ? s.autoPopMs : 10 * InitialDelay(s); }

int FindTool(const TipState& s, HWND owner, UINT_PTR id)
{
    for (size_t i = 0; i < s.tools.size(); ++i)
        if (s.tools[i].owner == owner && s.tools[i].id == id) return static_cast<int>(i);
    return -1;
}

// Screen rectangle a tool covers.
RECT ToolArea(const Tool& t)
{
    RECT r{};
    if (t.flags & TTF_IDISHWND) {
        GetWindowRect(reinterpret_cast<HWND>(t.id), &r);
    } else {
        r = t.rect;
        // A RECT is mapped as its two corner points; the null target means the screen.
        MapWindowPoints(t.owner, nullptr, reinterpret_cast<POINT*>(&r), 2);
    }
    return r;
}

// The tool a mouse message for hwnd at its client point lies on, or -1.
int ToolAt(const TipState& s, HWND hwnd, POINT client)
{
    // Where tools overlap, the one added first wins.
    for (size_t i = 0; i < s.tools.size(); ++i) {
        const Tool& t = s.tools[i];
        if (t.flags & TTF_IDISHWND) {
            const HWND w = reinterpret_cast<HWND>(t.id);
            // A message for a child of the tool's window counts too, wherever its point lies. A
            // rectangle tool takes only messages sent to its owner itself.
            if (hwnd == w || IsChild(w, hwnd)) return static_cast<int>(i);
        } else if (hwnd == t.owner && PtInRect(&t.rect, client)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Tests the cursor's real position, as the mouse may have left since the last relayed message.
bool CursorOnTool(const Tool& t)
{
    POINT cursor;
    GetCursorPos(&cursor);
    const RECT area = ToolArea(t);
    return PtInRect(&area, cursor) != FALSE;
}

// Leaves current and the initial timer alone. After an automatic hide, moves within the same tool
// therefore do not bring the tip back, and callers that must stop a pending tip kill that timer
// themselves.
void Hide(HWND tip)
{
    KillTimer(tip, kAutoPopTimer);
    if (IsWindowVisible(tip)) ShowWindow(tip, SW_HIDE);
}

std::string AskText(HWND tip, const Tool& t)
{
    if (!t.callback) return t.text;
    // Zeroed, so that an owner that does not answer leaves an empty text, and so no tip.
    NMTTDISPINFO info{};
    info.hdr.hwndFrom = tip;
    info.hdr.idFrom = t.id;
    info.hdr.code = TTN_NEEDTEXT;
    info.uFlags = t.flags;
    info.lParam = t.lParam;
    SendMessage(t.owner, WM_NOTIFY, t.id, reinterpret_cast<LPARAM>(&info));
    if (!info.lpszText || info.lpszText == LPSTR_TEXTCALLBACK) {
        // An owner may have filled the buffer to its last byte.
        info.szText[sizeof(info.szText) - 1] = '\0';
        return info.szText;
    }
    // Here the pointer is no address but the number of a string resource.
    if (IS_INTRESOURCE(info.lpszText))
        return LoadStringOrEmpty(static_cast<UINT>(reinterpret_cast<uintptr_t>(info.lpszText)));
    return info.lpszText;
}

// Show measures and Paint draws with this one format; if they differed, the text would not fit the
// window.
UINT TextFormat(HWND tip, const TipState& s)
{
    UINT format = DT_LEFT | DT_TOP;
    format |= s.maxWidth > 0 ? DT_WORDBREAK : DT_SINGLELINE;
    if (GetWindowLongPtr(tip, GWL_STYLE) & TTS_NOPREFIX) format |= DT_NOPREFIX;
    return format;
}

// Shows the tip of the current tool under the cursor; hides it when there is nothing to show.
void Show(HWND tip)
{
    TipState* s = StateOf(tip);
    if (!s || !s->active || s->current < 0 || s->current >= static_cast<int>(s->tools.size())) return Hide(tip);
    // A copy, because the owner's answer to AskText may add or delete tools and so move the
    // vector's elements.
    const Tool tool = s->tools[static_cast<size_t>(s->current)];
    if (!CursorOnTool(tool)) return Hide(tip);
    const std::string text = AskText(tip, tool);
    s = StateOf(tip);
    if (!s || text.empty()) return Hide(tip);
    SetWindowText(tip, text.c_str());
    // The right side is the width to wrap at. For a single line DT_CALCRECT widens the rectangle
    // to the text.
    RECT extent = {0, 0, s->maxWidth > 0 ? s->maxWidth : 0, 0};
    if (HDC dc = GetDC(tip)) {
        SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        DrawText(dc, text.c_str(), -1, &extent, TextFormat(tip, *s) | DT_CALCRECT);
        ReleaseDC(tip, dc);
    }
    // Margin and a one-pixel border on both sides: a text of 100 by 14 gives a window of 110 by
    // 20. Paint insets its rectangle by the same amounts.
    const int cx = extent.right - extent.left + 2 * (kPadX + 1);
    const int cy = extent.bottom - extent.top + 2 * (kPadY + 1);
    POINT at;
    GetCursorPos(&at);
    at.y += kCursorDrop;
    // Pushed back from the right edge first, then from the left: on a screen 1024 wide, a tip of
    // 110 with the cursor at 1000 starts at 914. One wider than the screen starts at 0, so its
    // beginning can be read.
    at.x = std::max(0, std::min<int>(at.x, GetSystemMetrics(SM_CXSCREEN) - cx));
    at.y = std::max(0, std::min<int>(at.y, GetSystemMetrics(SM_CYSCREEN) - cy));
    SetWindowPos(tip, HWND_TOPMOST, at.x, at.y, cx, cy, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    InvalidateRect(tip, nullptr, TRUE);
    // Setting a running timer starts it over, so a refreshed tip gets its full time.
    SetTimer(tip, kAutoPopTimer, AutoPopDelay(*s), nullptr);
}

void Relay(HWND tip, const MSG* m)
{
    TipState* s = StateOf(tip);
    // Wheel messages are left out: their lParam holds screen coordinates, not the client point
    // that ToolAt needs.
    if (!s || !m || !IsWindow(m->hwnd) || m->message < WM_MOUSEFIRST || m->message > WM_MOUSELAST ||
        m->message == WM_MOUSEWHEEL || m->message == WM_MOUSEHWHEEL)
        return;
    const POINT client{GET_X_LPARAM(m->lParam), GET_Y_LPARAM(m->lParam)};
    const int tool = ToolAt(*s, m->hwnd, client);
    if (m->message != WM_MOUSEMOVE) {
        // Remembered also on a button message, so that moves within the pressed tool do not start
        // the delay again.
        s->current = tool;
        KillTimer(tip, kInitialTimer);
        Hide(tip);
        return;
    }
    // Moving within one tool neither hides its tip nor restarts the delay.
    if (tool == s->current) return;
    s->current = tool;
    Hide(tip);
    // Replaces a delay still running for the tool before, so the time counts from entering this
    // one.
    if (tool >= 0 && s->active) SetTimer(tip, kInitialTimer, InitialDelay(*s), nullptr);
    else KillTimer(tip, kInitialTimer);
}

void Paint(HWND tip)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(tip, &ps);
    if (dc) {
        RECT client;
        GetClientRect(tip, &client);
        FillRect(dc, &client, GetSysColorBrush(COLOR_INFOBK));
        FrameRect(dc, &client, GetSysColorBrush(COLOR_WINDOWFRAME));
        SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
        char text[1024];
        // The text Show stored in the window, so that a repaint does not ask the owner again.
        GetWindowText(tip, text, sizeof(text));
        RECT r = {client.left + kPadX + 1, client.top + kPadY + 1, client.right - kPadX - 1, client.bottom - kPadY - 1};
        const TipState* s = StateOf(tip);
        DrawText(dc, text, -1, &r, s ? TextFormat(tip, *s) : DT_SINGLELINE);
    }
    EndPaint(tip, &ps);
}

Tool ToolFromInfo(const TOOLINFO& info)
{
    Tool t;
    t.flags = info.uFlags;
    t.owner = info.hwnd;
    t.id = info.uId;
    t.rect = info.rect;
    t.lParam = info.lParam;
    // Tested first, since LPSTR_TEXTCALLBACK is a marker and must not be read as a string. Other
    // texts are copied or loaded here, so the caller's buffer is not needed afterwards.
    t.callback = info.lpszText == LPSTR_TEXTCALLBACK;
    if (!t.callback && info.lpszText) {
        t.text = IS_INTRESOURCE(info.lpszText)
                     ? LoadStringOrEmpty(static_cast<UINT>(reinterpret_cast<uintptr_t>(info.lpszText)))
                     : info.lpszText;
    }
    return t;
}

LRESULT CALLBACK ToolTipProc(HWND tip, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CREATE:
        States()[tip] = TipState{};
        SendMessage(tip, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 0);
        return 0;
    case WM_NCDESTROY:
        States().erase(tip);
        return 0;
    case TTM_ADDTOOL: {
        TipState* s = StateOf(tip);
        const auto* info = reinterpret_cast<const TOOLINFO*>(lParam);
        if (!s || !info) return FALSE;
        const int at = FindTool(*s, info->hwnd, info->uId);
        // Adding a known tool again replaces it in place, which keeps the indexes, current among
        // them, valid.
        if (at >= 0) s->tools[static_cast<size_t>(at)] = ToolFromInfo(*info);
        else s->tools.push_back(ToolFromInfo(*info));
        return TRUE;
    }
    case TTM_DELTOOL: {
        TipState* s = StateOf(tip);
        const auto* info = reinterpret_cast<const TOOLINFO*>(lParam);
        if (!s || !info) return 0;
        const int at = FindTool(*s, info->hwnd, info->uId);
        if (at < 0) return 0;
        if (at == s->current) Hide(tip);
        s->tools.erase(s->tools.begin() + at);
        // Keeps current on the same tool: with current 3, deleting tool 1 makes it 2, and deleting
        // tool 3 itself makes it -1.
        s->current = at == s->current ? -1 : (at < s->current ? s->current - 1 : s->current);
        return 0;
    }
    case TTM_UPDATETIPTEXT: {
        TipState* s = StateOf(tip);
        const auto* info = reinterpret_cast<const TOOLINFO*>(lParam);
        const int at = (s && info) ? FindTool(*s, info->hwnd, info->uId) : -1;
        if (at < 0) return 0;
        Tool& t = s->tools[static_cast<size_t>(at)];
        const Tool fresh = ToolFromInfo(*info);
        // Only the text changes; flags, rectangle and lParam stay as they were added.
        t.callback = fresh.callback;
        t.text = fresh.text;
        // Shown anew, because the window's size depends on the text.
        if (at == s->current && IsWindowVisible(tip)) Show(tip);
        return 0;
    }
    case TTM_GETTOOLCOUNT: {
        const TipState* s = StateOf(tip);
        return s ? static_cast<LRESULT>(s->tools.size()) : 0;
    }
    case TTM_ACTIVATE:
        if (TipState* s = StateOf(tip)) s->active = wParam != 0;
        // Activating shows nothing by itself. A tool entered while inactive gets its tip by
        // TTM_UPDATE or TTM_POPUP, or when the mouse leaves it and comes back.
        if (!wParam) {
            KillTimer(tip, kInitialTimer);
            Hide(tip);
        }
        return 0;
    case TTM_SETDELAYTIME:
        if (TipState* s = StateOf(tip)) {
            // The delay is a signed 16-bit number. A negative one such as -1 is stored as 0, which
            // brings the default back.
            const int ms = static_cast<int>(static_cast<SHORT>(LOWORD(static_cast<uintptr_t>(lParam))));
            const UINT value = ms < 0 ? 0 : static_cast<UINT>(ms);
            if (wParam == TTDT_INITIAL || wParam == TTDT_AUTOMATIC) s->initialMs = value;
            if (wParam == TTDT_AUTOPOP) s->autoPopMs = value;
            // TTDT_AUTOMATIC with 300 sets an initial delay of 300 ms and an automatic hide after
            // 3000 ms.
            if (wParam == TTDT_AUTOMATIC) s->autoPopMs = value ? 10 * value : 0;
        }
        return 0;
    case TTM_GETDELAYTIME: {
        const TipState* s = StateOf(tip);
        if (!s) return 0;
        // Each kind other than TTDT_AUTOPOP is answered with the initial delay.
        return static_cast<LRESULT>(wParam == TTDT_AUTOPOP ? AutoPopDelay(*s) : InitialDelay(*s));
    }
    case TTM_SETMAXTIPWIDTH: {
        TipState* s = StateOf(tip);
        if (!s) return -1;
        const int old = s->maxWidth;
        s->maxWidth = static_cast<int>(lParam);
        return old;
    }
    case TTM_GETMAXTIPWIDTH: {
        const TipState* s = StateOf(tip);
        return s ? s->maxWidth : -1;
    }
    case TTM_RELAYEVENT: Relay(tip, reinterpret_cast<const MSG*>(lParam)); return 0;
    case TTM_POP:
        // Stops a tip still waiting for its delay, which would otherwise appear after the pop.
        KillTimer(tip, kInitialTimer);
        Hide(tip);
        return 0;
    case TTM_UPDATE:
    case TTM_POPUP:
        // The tip is shown now, so the pending delay must not show it a second time.
        KillTimer(tip, kInitialTimer);
        Show(tip);
        return 0;
    case WM_TIMER:
        // A window timer repeats until killed; ending it at its first tick makes each delay fire
        // once.
        KillTimer(tip, wParam);
        if (wParam == kInitialTimer) Show(tip);
        else if (wParam == kAutoPopTimer) Hide(tip);
        return 0;
    case WM_PAINT: Paint(tip); return 0;
    case WM_ERASEBKGND: return 1;   // the paint fills everything
    // The mouse goes through the tip to the window of the same thread beneath it, so the tip does
    // not take input from its tool.
    case WM_NCHITTEST: return HTTRANSPARENT;
    case WM_MOUSEACTIVATE: return 3;   // MA_NOACTIVATE
    default: return DefWindowProc(tip, msg, wParam, lParam);
    }
}

} // namespace

BOOL InitCommonControls()
{
    WNDCLASS wc{};
    // Already registered: repeated calls are harmless and also return TRUE.
    if (GetClassInfo(nullptr, TOOLTIPS_CLASS, &wc)) return TRUE;
    wc.style = CS_SAVEBITS;
    wc.lpfnWndProc = ToolTipProc;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = TOOLTIPS_CLASS;
    RegisterClass(&wc);
    return TRUE;
}
