// Hover and leave tracking (TrackMouseEvent). Hover is a timer on the tracked
// window whose tick goes to our own procedure, never to the window: it fires
// when the mouse has stayed within the hover rectangle around the point where
// the timer started. Leave is seen by the mouse input itself: a mouse message
// for any other window (a child included) ends the tracking of every window it
// did not reach, each with one posted WM_MOUSELEAVE.

#include "platform/user/CommCtrl.h"
#include "platform/user/WindowImpl.h"

#include <cstdlib>
#include <map>

namespace {

// A timer id no program uses; its ticks call HoverTick instead of the window.
constexpr UINT_PTR kHoverTimerId = 0x7FFFFF01;
constexpr UINT kSystemHoverTimeMs = 400;

struct Tracking {
    DWORD flags = 0;   // TME_HOVER, TME_LEAVE
    UINT hoverTime = kSystemHoverTimeMs;
    POINT anchor{};    // screen point where the mouse started to rest
};

std::map<HWND, Tracking>& Tracked()
{
    static auto* m = new std::map<HWND, Tracking>;
    return *m;
}

UINT MouseKeys()
{
    UINT keys = 0;
    if (GetKeyState(VK_LBUTTON) & 0x8000) keys |= MK_LBUTTON;
    if (GetKeyState(VK_RBUTTON) & 0x8000) keys |= MK_RBUTTON;
    if (GetKeyState(VK_MBUTTON) & 0x8000) keys |= MK_MBUTTON;
    if (GetKeyState(VK_SHIFT) & 0x8000) keys |= MK_SHIFT;
    if (GetKeyState(VK_CONTROL) & 0x8000) keys |= MK_CONTROL;
    return keys;
}

bool WithinHoverRect(POINT a, POINT b)
{
    return std::abs(a.x - b.x) <= SM_CXMOUSEHOVER_DEFAULT / 2 && std::abs(a.y - b.y) <= SM_CXMOUSEHOVER_DEFAULT / 2;
}

void HoverTick(HWND hwnd, UINT, UINT_PTR id, DWORD);

void ArmHover(HWND hwnd, Tracking& t)
{
    GetCursorPos(&t.anchor);
    SetTimer(hwnd, kHoverTimerId, t.hoverTime, HoverTick);
}

void HoverTick(HWND hwnd, UINT, UINT_PTR id, DWORD)
{
    KillTimer(hwnd, id);
    auto& tracked = Tracked();
    auto it = tracked.find(hwnd);
    if (it == tracked.end() || !(it->second.flags & TME_HOVER)) return;
    if (!IsWindow(hwnd)) {
        tracked.erase(it);
        return;
    }
    POINT cursor;
    GetCursorPos(&cursor);
    RECT window;
    GetWindowRect(hwnd, &window);
    if (!PtInRect(&window, cursor)) return;   // its leave is on the way
    if (!WithinHoverRect(cursor, it->second.anchor)) {
        ArmHover(hwnd, it->second);           // still moving: rest from here
        return;
    }
    it->second.flags &= ~TME_HOVER;
    if (!it->second.flags) tracked.erase(it);
    POINT client = cursor;
    ScreenToClient(hwnd, &client);
    PostMessage(hwnd, WM_MOUSEHOVER, MouseKeys(), MAKELPARAM(static_cast<WORD>(client.x), static_cast<WORD>(client.y)));
}

// Ends the tracking of every window but keep; those tracking leave hear of it.
void LeaveAllBut(HWND keep)
{
    auto& tracked = Tracked();
    for (auto it = tracked.begin(); it != tracked.end();) {
        if (it->first == keep) {
            ++it;
            continue;
        }
        const HWND h = it->first;
        const DWORD flags = it->second.flags;
        it = tracked.erase(it);
        if (!IsWindow(h)) continue;
        if (flags & TME_HOVER) KillTimer(h, kHoverTimerId);
        if (flags & TME_LEAVE) PostMessage(h, WM_MOUSELEAVE, 0, 0);
    }
}

} // namespace

UINT GetMouseHoverTime() { return kSystemHoverTimeMs; }

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT track)
{
    if (!track) return FALSE;
    auto& tracked = Tracked();
    const HWND hwnd = track->hwndTrack;
    if (track->dwFlags & TME_QUERY) {
        auto it = tracked.find(hwnd);
        track->dwFlags = it == tracked.end() ? 0 : it->second.flags;
        track->dwHoverTime = it == tracked.end() ? 0 : it->second.hoverTime;
        return TRUE;
    }
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    const DWORD kinds = track->dwFlags & (TME_HOVER | TME_LEAVE);
    if (track->dwFlags & TME_CANCEL) {
        auto it = tracked.find(hwnd);
        if (it == tracked.end()) return TRUE;
        if (kinds & TME_HOVER) KillTimer(hwnd, kHoverTimerId);
        it->second.flags &= ~kinds;
        if (!it->second.flags) tracked.erase(it);
        return TRUE;
    }
    if (!kinds) return TRUE;
    Tracking& t = tracked[hwnd];
    t.flags |= kinds;
    if (kinds & TME_HOVER) {
        t.hoverTime = track->dwHoverTime == HOVER_DEFAULT ? kSystemHoverTimeMs : track->dwHoverTime;
        ArmHover(hwnd, t);
    }
    return TRUE;
}

void NoteMouseInput(HWND target, UINT msg)
{
    LeaveAllBut(target);
    if (msg != WM_MOUSEMOVE) return;
    auto& tracked = Tracked();
    auto it = tracked.find(target);
    if (it == tracked.end() || !(it->second.flags & TME_HOVER)) return;
    POINT cursor;
    GetCursorPos(&cursor);
    if (!WithinHoverRect(cursor, it->second.anchor)) ArmHover(target, it->second);
}

void UserInputMouseGone() { LeaveAllBut(nullptr); }
