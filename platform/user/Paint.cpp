// Painting: invalid areas collected per window and painted synchronously by
// UpdateWindow (or when the peer shows the window), into the window's retained
// surface.

#include "platform/user/WindowImpl.h"

namespace {

bool IsEmptyRect(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

void AddInvalid(WindowData* w, const RECT* rect, bool erase)
{
    RECT client{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    RECT r = rect ? *rect : client;
    IntersectRect(&r, &r, &client);
    if (IsEmptyRect(r)) return;
    if (IsEmptyRect(w->invalid))
        w->invalid = r;
    else
        UnionRect(&w->invalid, &w->invalid, &r);
    if (erase) w->eraseBackground = true;
}

} // namespace

void ReleaseWindowSurface(WindowData* w)
{
    w->surface.reset();
    w->invalid = {};
}

Surface* UserWindowSurface(HWND) { return nullptr; }

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase)
{
    WindowData* w = FindWindowData(hwnd);
    if (!w) return FALSE;
    AddInvalid(w, rect, erase != FALSE);
    if (!IsEmptyRect(w->invalid)) NotifyPeer(hwnd, static_cast<unsigned>(PeerChange::Surface), &w->invalid);
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT*)
{
    WindowData* w = FindWindowData(hwnd);
    if (!w) return FALSE;
    w->invalid = {};
    w->eraseBackground = false;
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, RECT* out, BOOL)
{
    WindowData* w = FindWindowData(hwnd);
    if (!w) return FALSE;
    if (out) *out = w->invalid;
    return !IsEmptyRect(w->invalid);
}

BOOL UpdateWindow(HWND hwnd)
{
    WindowData* w = FindWindowData(hwnd);
    if (!w) return FALSE;
    if (IsEmptyRect(w->invalid) || !IsWindowVisible(hwnd)) return TRUE;
    SendMessage(hwnd, WM_PAINT, 0, 0);
    // A window procedure that does not validate would be painted forever.
    if (WindowData* again = FindWindowData(hwnd)) again->invalid = {};
    return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN, UINT flags)
{
    if (!IsWindow(hwnd)) return FALSE;
    if (flags & RDW_INVALIDATE) InvalidateRect(hwnd, rect, (flags & RDW_ERASE) ? TRUE : FALSE);
    if (flags & RDW_VALIDATE) ValidateRect(hwnd, rect);
    if (flags & RDW_ALLCHILDREN) {
        if (WindowData* w = FindWindowData(hwnd)) {
            const std::vector<HWND> children = w->children;
            for (HWND c : children) RedrawWindow(c, nullptr, nullptr, flags & ~RDW_UPDATENOW);
        }
    }
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) UpdateWindow(hwnd);
    return TRUE;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps)
{
    WindowData* w = FindWindowData(hwnd);
    if (!w || !ps) return nullptr;
    *ps = PAINTSTRUCT{};
    ps->rcPaint = w->invalid;
    ps->fErase = w->eraseBackground ? TRUE : FALSE;
    w->invalid = {};
    w->eraseBackground = false;
    return nullptr;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT*) { return IsWindow(hwnd); }

HDC GetDC(HWND) { return nullptr; }
HDC GetWindowDC(HWND hwnd) { return GetDC(hwnd); }
int ReleaseDC(HWND, HDC) { return 1; }

void UserPaintPending()
{
    for (HWND h : AllWindows()) {
        WindowData* w = FindWindowData(h);
        if (w && !IsEmptyRect(w->invalid) && IsWindowVisible(h)) UpdateWindow(h);
    }
}
