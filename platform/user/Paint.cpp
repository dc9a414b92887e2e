// Painting: invalid areas collected per window and painted synchronously by
// UpdateWindow (or when the peer shows the window), into the window's retained
// surface.

#include "platform/user/WindowImpl.h"

#include "platform/gdi/Gdi.h"
#include "platform/gdi/Surface.h"

#include <algorithm>
#include <unordered_map>

namespace {

// Collects what must be redrawn in a window as one bounding rectangle and turns it into erase and
// paint messages that draw on a surface kept with the window. InvalidateRect adds to the
// rectangle; UpdateWindow erases the background and sends WM_PAINT, in which BeginPaint takes the
// rectangle and hands out a device context clipped to it. EndPaint and ReleaseDC delete the
// context and tell the peer that the surface changed. Handlers may destroy the window, so its data
// is looked up again after a message before it is used.
bool IsEmptyRect(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

void AddInvalid(WindowData* w, const RECT* rect, bool erase)
{
    RECT client{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    RECT r = rect ? *rect : client;
    IntersectRect(&r, &r, &client);
    // A rectangle outside the client area is dropped together with its erase request.
    if (IsEmptyRect(r)) return;
    // The area is a bounding box: (0,0,10,10) and (50,50,60,60) become (0,0,60,60), including what
    // lies between them.
    if (IsEmptyRect(w->invalid))
        w->invalid = r;
    else
        UnionRect(&w->invalid, &w->invalid, &r);
    if (erase) w->eraseBackground = true;
}

void DeleteSurface(Surface* s) { delete s; }

// The window's surface at its current client size (kept pixels where both sizes
// overlap).
Surface* EnsureSurface(WindowData* w)
{
    // At least one pixel each way, so that a window of size zero still has a surface.
    const int cx = std::max<int>(1, w->rect.right - w->rect.left);
    const int cy = std::max<int>(1, w->rect.bottom - w->rect.top);
    if (!w->surface) {
        w->surface = std::unique_ptr<Surface, void (*)(Surface*)>(new Surface(cx, cy), DeleteSurface);
        w->surface->Fill(GetSysColor(COLOR_BTNFACE));
    } else if (w->surface->Width() != cx || w->surface->Height() != cy) {
        w->surface->Resize(cx, cy);
    }
    return w->surface.get();
}

// Device contexts handed out by GetDC, by the window they draw on.
std::unordered_map<HDC, HWND>& WindowDCs()
{
    static auto* m = new std::unordered_map<HDC, HWND>;
    return *m;
}

// The caller owns the context and must delete it. A null clip leaves the whole surface open to
// drawing.
HDC SurfaceDC(WindowData* w, const RECT* clip)
{
    HDC dc = CreateSurfaceDC(EnsureSurface(w));
    if (dc && clip) {
        HRGN rgn = CreateRectRgn(clip->left, clip->top, clip->right, clip->bottom);
        SetDCSystemClip(dc, rgn);
        DeleteObject(rgn);
    }
    if (dc && w->font) SelectObject(dc, w->font);
    return dc;
}

// Sends WM_ERASEBKGND for the pending erase of a window.
void EraseNow(HWND hwnd)
{
    WindowData* w = FindWindowData(hwnd);
    if (!w || !w->eraseBackground) return;
    // Cleared before the message, so that a BeginPaint inside the handler does not erase again.
    // The clip is a copy because the handler may change or destroy w.
    w->eraseBackground = false;
    const RECT clip = w->invalid;
    HDC dc = SurfaceDC(w, &clip);
    SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    DeleteDC(dc);
}

} // namespace

void ReleaseWindowSurface(WindowData* w)
{
    w->surface.reset();
    w->invalid = {};
}

Surface* UserWindowSurface(HWND hwnd)
{
    WindowData* w = FindWindowData(hwnd);
    return w ? EnsureSurface(w) : nullptr;
}

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase)
{
    WindowData* w = FindWindowData(hwnd);
    if (!w) return FALSE;
    AddInvalid(w, rect, erase != FALSE);
    // Reports the whole area collected so far, even when this call added nothing to it.
    if (!IsEmptyRect(w->invalid)) NotifyPeer(hwnd, static_cast<unsigned>(PeerChange::Surface), &w->invalid);
    return TRUE;
}

// The rectangle is ignored: the whole pending area and the pending erase are dropped.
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
    // A hidden window keeps its area, which is painted once the window is visible and updated
    // again.
    if (IsEmptyRect(w->invalid) || !IsWindowVisible(hwnd)) return TRUE;
    // The background is erased before the paint message, as showing a
    // window does, so that what a handler draws through GetDC stays.
    EraseNow(hwnd);
    if (!IsWindow(hwnd)) return TRUE;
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
            // A copy, since handlers run by the calls below may change the list of children.
            const std::vector<HWND> children = w->children;
            // The rectangle is in this window's coordinates, so each child is invalidated as a
            // whole. RDW_UPDATENOW is not passed on: by that flag alone the children only collect
            // their area.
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
    // Still set when the paint message did not come through UpdateWindow, which erases beforehand.
    if (w->eraseBackground) {
        EraseNow(hwnd);
        w = FindWindowData(hwnd);
        if (!w) return nullptr;
        ps->fErase = FALSE;
    }
    // Taken before it is cleared, because the clip of the context below comes from rcPaint.
    ps->rcPaint = w->invalid;
    if (IsEmptyRect(ps->rcPaint)) ps->rcPaint = {0, 0, 0, 0};
    w->invalid = {};
    ps->hdc = SurfaceDC(w, &ps->rcPaint);
    return ps->hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps)
{
    // Done before the window test, so that the context is freed even when the handler destroyed
    // the window.
    if (ps && ps->hdc) DeleteDC(ps->hdc);
    if (!IsWindow(hwnd)) return FALSE;
    NotifyPeer(hwnd, static_cast<unsigned>(PeerChange::Surface), ps ? &ps->rcPaint : nullptr);
    return TRUE;
}

HDC GetDC(HWND hwnd)
{
    WindowData* w = FindWindowData(hwnd);
    if (!w) return nullptr;
    HDC dc = SurfaceDC(w, nullptr);
    // ReleaseDC accepts only contexts recorded here; for one from BeginPaint it returns 0 and
    // leaves it alone.
    if (dc) WindowDCs()[dc] = hwnd;
    return dc;
}

HDC GetWindowDC(HWND hwnd) { return GetDC(hwnd); }

int ReleaseDC(HWND hwnd, HDC dc)
{
    auto& dcs = WindowDCs();
    auto it = dcs.find(dc);
    if (it == dcs.end()) return 0;
    dcs.erase(it);
    DeleteDC(dc);
    // No rectangle is passed, as nothing records where the caller drew.
    if (IsWindow(hwnd)) NotifyPeer(hwnd, static_cast<unsigned>(PeerChange::Surface));
    return 1;
}

void UserPaintPending()
{
    for (HWND h : AllWindows()) {
        // Looked up for each handle, since painting one window may destroy another.
        WindowData* w = FindWindowData(h);
        if (w && !IsEmptyRect(w->invalid) && IsWindowVisible(h)) UpdateWindow(h);
    }
}
