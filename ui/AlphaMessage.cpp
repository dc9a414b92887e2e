/*
 * Shows a text box blended over a view and lets it fade, with all state in globals because there
 * is one message at a time. ShowAlphaMessage stores the text, creates the hidden timer window and
 * invalidates the view. The view's paint handler brackets its drawing with BeginAlphaMessagePaint
 * and EndAlphaMessagePaint: the first redirects it into a memory image, the second adds the box,
 * blends and copies the result to the window. Drawing the box also records its region, which the
 * mouse functions test, so they find nothing before the first paint with a message.
 */
#include "ui/AlphaMessage.h"

#include "app/StartValues.h"
#include "app/TerravaView.h"

#include <cstring>

CAlphaMessageWnd g_AlphaMessage;
CString g_AlphaMessageText;
int32_t g_AlphaMessageShown = 0;
int32_t g_AlphaMessageReady = 0;
CWnd* g_AlphaMessageView = nullptr;
// Opacity of the box in percent; EndAlphaMessagePaint turns it into the blend weight.
int32_t g_AlphaMessageLevel = 80;
int32_t g_AlphaMessageHideDelay = 10000;
int32_t g_AlphaMessageFadePeriod = 5000;
int32_t g_AlphaMessagePressed = 0;
int32_t g_AlphaMessageHover = 0;
CRgn g_AlphaMessageRegion;
int32_t g_AlphaMessageWndCreated = 0;

namespace {

// Leaves room for the terminating zero in the 1024-byte buffer of DrawAlphaMessageBox.
constexpr int kTextLimit = 1023;

// The window of g_AlphaMessageView when it was set: a view destroyed since is
// known by its handle and forgotten, never read through the pointer.
HWND s_ViewHwnd = nullptr;

bool ViewExists()
{
    // A handle may be reused by another window, so it must also still map to the same object.
    if (g_AlphaMessageView && (!IsWindow(s_ViewHwnd) || CWnd::FromHandlePermanent(s_ViewHwnd) != g_AlphaMessageView))
        g_AlphaMessageView = nullptr;
    return g_AlphaMessageView != nullptr;
}

bool TimerWindowExists() { return g_AlphaMessageWndCreated && IsWindow(g_AlphaMessage.GetSafeHwnd()); }

void InvalidateView()
{
    if (ViewExists()) g_AlphaMessageView->InvalidateRect(nullptr, TRUE);
}

void StartTimers()
{
    // With the default times the level drops from 80 to 40 at 5 s, and the hide timer ends the
    // message at 10 s.
    g_AlphaMessage.SetTimer(ALPHA_TIMER_HIDE, static_cast<UINT>(g_AlphaMessageHideDelay));
    g_AlphaMessage.SetTimer(ALPHA_TIMER_FADE, static_cast<UINT>(g_AlphaMessageFadePeriod));
}

void DestroyTimerWindow()
{
    if (IsWindow(g_AlphaMessage.GetSafeHwnd())) g_AlphaMessage.DestroyWindow();
    g_AlphaMessageWndCreated = 0;
}

bool OverlayApplies()
{
    // The default mask 0 matches no view. A mask of 5 shows the message in the plan view and the
    // 3D side view, but not in the ordinary 3D view.
    const int32_t mask = g_AlphaMessage.m_ViewMask;
    if (mask == 7) return true;
    if (g_View3D == 0) return (mask & 1) != 0;
    return g_SideView == 0 ? (mask & 2) != 0 : (mask & 4) != 0;
}

} // namespace

BEGIN_MESSAGE_MAP(CAlphaMessageWnd, CWnd)
    ON_WM_TIMER()
END_MESSAGE_MAP()

void CAlphaMessageWnd::OnTimer(UINT_PTR id)
{
    if (id == ALPHA_TIMER_HIDE) {
        KillTimer(ALPHA_TIMER_HIDE);
        // Cleared before the view is invalidated, so the repaint leaves the box out. Unlike
        // HideAlphaMessage, this path keeps m_AutoHide and m_ViewMask as they are.
        g_AlphaMessageShown = 0;
        InvalidateView();
        DestroyTimerWindow();
        return;   // the window is gone: no default handling on it
    }
    if (id == ALPHA_TIMER_FADE) {
        g_AlphaMessageLevel -= 40;
        InvalidateView();
        if (g_AlphaMessageLevel <= 0) KillTimer(ALPHA_TIMER_FADE);
    }
    CWnd::OnTimer(id);
}

int ShowAlphaMessage(const char* text)
{
    CString t = text ? text : "";
    if (t.GetLength() > kTextLimit) t = t.Left(kTextLimit);
    g_AlphaMessageText = t;
    g_AlphaMessageShown = 1;
    g_AlphaMessageHideDelay = 10000;
    g_AlphaMessageFadePeriod = 5000;
    if (!TimerWindowExists()) {
        const LPCSTR cls = AfxRegisterWndClass(CS_VREDRAW | CS_HREDRAW);
        g_AlphaMessage.CreateEx(0x300, cls, "Test window", 0x80040000, 0, 0, 640, 480, nullptr, nullptr);
        g_AlphaMessage.ShowWindow(SW_HIDE);
        g_AlphaMessageWndCreated = 1;
    } else {
        // Timers of the previous message would otherwise hide or fade the new one too early.
        g_AlphaMessage.KillTimer(ALPHA_TIMER_HIDE);
        g_AlphaMessage.KillTimer(ALPHA_TIMER_FADE);
    }
    g_AlphaMessagePressed = 0;
    g_AlphaMessageLevel = 80;
    InvalidateView();
    // Without m_AutoHide no timer starts, and the message stays until HideAlphaMessage is called.
    if (g_AlphaMessage.m_AutoHide) StartTimers();
    return 1;
}

void HideAlphaMessage()
{
    if (TimerWindowExists()) {
        g_AlphaMessage.KillTimer(ALPHA_TIMER_HIDE);
        DestroyTimerWindow();
    }
    g_AlphaMessageShown = 0;
    InvalidateView();
    g_AlphaMessageWndCreated = 0;
    // Resets both options to their usual values. A caller wanting others must set them after
    // hiding, and m_AutoHide before ShowAlphaMessage, which reads it.
    g_AlphaMessage.m_AutoHide = true;
    g_AlphaMessage.m_ViewMask = 7;
}

bool HitTestAlphaMessage(CPoint point)
{
    if (!g_AlphaMessageShown || !ViewExists() || !TimerWindowExists() || !g_AlphaMessageRegion.GetSafeHandle())
        return false;
    if (!g_AlphaMessageRegion.PtInRegion(point)) return false;
    // Closes only when the press also fell inside the box; a release inside after a press
    // elsewhere still returns true but leaves the message up.
    if (g_AlphaMessagePressed) HideAlphaMessage();
    return true;
}

bool PressAlphaMessage(CPoint point)
{
    if (!g_AlphaMessageShown || !ViewExists() || !TimerWindowExists() || !g_AlphaMessageRegion.GetSafeHandle())
        return false;
    // Remembered for HitTestAlphaMessage; a press outside clears it.
    g_AlphaMessagePressed = g_AlphaMessageRegion.PtInRegion(point) ? 1 : 0;
    return g_AlphaMessagePressed != 0;
}

int TrackAlphaMessageHover(CPoint point)
{
    if (!g_AlphaMessageShown || !ViewExists() || !TimerWindowExists() || !g_AlphaMessageRegion.GetSafeHandle())
        return 0;
    if (!g_AlphaMessageRegion.PtInRegion(point)) {
        g_AlphaMessageHover = 0;
        return 0;
    }
    // Acts only on entry: full level and fresh timers. Moves within the box change nothing until
    // the pointer has left and come back.
    if (!g_AlphaMessageHover) {
        g_AlphaMessageHover = 1;
        g_AlphaMessageLevel = 80;
        InvalidateView();
        g_AlphaMessage.KillTimer(ALPHA_TIMER_HIDE);
        g_AlphaMessage.KillTimer(ALPHA_TIMER_FADE);
        if (g_AlphaMessage.m_AutoHide) StartTimers();
    }
    return 0;
}

// ---- Painting through the overlay -------------------------------------------------------

HBITMAP CreateDib24(CWnd* window, int width, int height, BYTE** bits)
{
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = 40;
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = height;   // bottom-up
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    bi.bmiHeader.biCompression = BI_RGB;
    HDC dc = ::GetDC(SafeHwnd(window));
    void* p = nullptr;
    HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
    ::ReleaseDC(SafeHwnd(window), dc);
    *bits = static_cast<BYTE*>(p);
    return bmp;
}

void BlendImages24(BYTE* out, const BYTE* first, const BYTE* second, size_t bytes, int a)
{
    // Weight a of 256 goes to first, the rest to second. With a = 51, bytes 200 and 100 give 39 +
    // 80 = 119. For a from 0 to 256 the sum cannot exceed 255.
    for (size_t i = 0; i < bytes; ++i)
        out[i] = static_cast<BYTE>(((a * first[i]) >> 8) + (((256 - a) * second[i]) >> 8));
}

// The CDC destructor deletes a DC still held in m_hDC; this one belongs to EndAlphaMessagePaint,
// which releases it itself.
CAlphaPaintDC::~CAlphaPaintDC() { m_hDC = nullptr; }

void CAlphaPaintDC::Reset()
{
    m_hDC = nullptr;
    m_ResultDC = m_SceneDC = m_BoxDC = nullptr;
    m_ResultBmp = m_SceneBmp = m_BoxBmp = nullptr;
    m_ResultOld = m_SceneOld = nullptr;
    m_ResultBits = m_SceneBits = m_BoxBits = nullptr;
    m_Width = m_Height = 0;
    m_PaintDC = nullptr;
    m_OriginalDC = nullptr;
    m_View = nullptr;
}

void BeginAlphaMessagePaint(CAlphaPaintDC* overlay, CDC** paintDC, CWnd* view)
{
    if (!OverlayApplies()) return;
    // The view is remembered even when no message is shown, so that a later ShowAlphaMessage can
    // invalidate it.
    g_AlphaMessageReady = 1;
    g_AlphaMessageView = view;
    s_ViewHwnd = SafeHwnd(view);
    if (!g_AlphaMessageShown) return;
    CRect client;
    view->GetClientRect(&client);
    if (client.Width() <= 0 || client.Height() <= 0) return;
    overlay->m_Width = client.Width();
    overlay->m_Height = client.Height();
    overlay->m_View = view;
    overlay->m_ResultBmp = CreateDib24(view, overlay->m_Width, overlay->m_Height, &overlay->m_ResultBits);
    overlay->m_SceneBmp = CreateDib24(view, overlay->m_Width, overlay->m_Height, &overlay->m_SceneBits);
    overlay->m_BoxBmp = CreateDib24(view, overlay->m_Width, overlay->m_Height, &overlay->m_BoxBits);
    // If one image is lacking, the others are released and the handler paints straight to its own
    // DC.
    if (!overlay->m_ResultBmp || !overlay->m_SceneBmp || !overlay->m_BoxBmp) {
        for (HBITMAP b : {overlay->m_ResultBmp, overlay->m_SceneBmp, overlay->m_BoxBmp})
            if (b) DeleteObject(b);
        overlay->Reset();
        return;
    }
    overlay->m_ResultDC = CreateCompatibleDC(nullptr);
    overlay->m_ResultOld = SelectObject(overlay->m_ResultDC, overlay->m_ResultBmp);
    overlay->m_SceneDC = CreateCompatibleDC(nullptr);
    overlay->m_SceneOld = SelectObject(overlay->m_SceneDC, overlay->m_SceneBmp);
    PatBlt(overlay->m_SceneDC, 0, 0, overlay->m_Width, overlay->m_Height, BLACKNESS);
    overlay->m_hDC = overlay->m_SceneDC;
    // A non-null m_PaintDC marks the redirection as active; EndAlphaMessagePaint does nothing
    // without it.
    overlay->m_PaintDC = paintDC;
    overlay->m_OriginalDC = *paintDC;
    *paintDC = overlay;
}

void EndAlphaMessagePaint(CAlphaPaintDC* overlay)
{
    if (!overlay->m_PaintDC) return;
    CWnd* view = overlay->m_View;
    *overlay->m_PaintDC = overlay->m_OriginalDC;
    overlay->m_hDC = nullptr;
    const int w = overlay->m_Width, h = overlay->m_Height;
    HDC boxDC = CreateCompatibleDC(nullptr);
    HGDIOBJ boxOld = SelectObject(boxDC, overlay->m_BoxBmp);
    PatBlt(boxDC, 0, 0, w, h, BLACKNESS);
    // The box is drawn on a copy of the scene. Outside it both images are equal, so blending
    // leaves those pixels within one step of the scene.
    BitBlt(boxDC, 0, 0, w, h, overlay->m_SceneDC, 0, 0, SRCCOPY);
    {
        CDC box;
        box.Attach(boxDC);
        DrawAlphaMessageBox(&box);
        // Detached so that box's destructor does not delete boxDC, which is still needed below.
        box.Detach();
    }
    // Rows of a DIB are padded to four bytes: a width of 101 needs 303 bytes and takes 304.
    const size_t stride = (static_cast<size_t>(w) * 3 + 3) & ~static_cast<size_t>(3);
    // Weight of the plain scene: level 80 gives 51, level 40 gives 153, and level 0 gives 256,
    // which makes the box vanish.
    const int a = (100 - g_AlphaMessageLevel) * 256 / 100;
    BlendImages24(overlay->m_ResultBits, overlay->m_SceneBits, overlay->m_BoxBits, stride * h, a);
    HDC viewDC = ::GetDC(SafeHwnd(view));
    BitBlt(viewDC, 0, 0, w, h, overlay->m_ResultDC, 0, 0, SRCCOPY);
    ::ReleaseDC(SafeHwnd(view), viewDC);
    // A bitmap still selected into a DC cannot be deleted, so the old objects go back before the
    // clean-up.
    SelectObject(boxDC, boxOld);
    DeleteDC(boxDC);
    SelectObject(overlay->m_SceneDC, overlay->m_SceneOld);
    DeleteDC(overlay->m_SceneDC);
    SelectObject(overlay->m_ResultDC, overlay->m_ResultOld);
    DeleteDC(overlay->m_ResultDC);
    DeleteObject(overlay->m_ResultBmp);
    DeleteObject(overlay->m_SceneBmp);
    DeleteObject(overlay->m_BoxBmp);
    overlay->Reset();
}

void DrawAlphaMessageBox(CDC* dc)
{
    if (!ViewExists()) return;
    // Scales all sizes with the system icon width: 48 pixels give 1.5 and a font height of -21,
    // where the minus sign means character height.
    const double s = GetSystemMetrics(SM_CXICON) / 32.0;
    CFont font;
    LOGFONT lf{};
    lf.lfHeight = static_cast<LONG>(s * -14);
    lf.lfCharSet = SHIFTJIS_CHARSET;
    std::strcpy(lf.lfFaceName, "MS UI gothic");
    font.CreateFontIndirect(&lf);
    CFont* oldFont = dc->SelectObject(&font);

    // Lines split at CR and LF; runs of separators count as one.
    char buf[1024];
    std::strncpy(buf, g_AlphaMessageText.GetString(), sizeof(buf) - 1);
    // strncpy writes no terminator when the text fills the buffer.
    buf[sizeof(buf) - 1] = '\0';
    int widest = 0, lines = 0, lineHeight = 0;
    for (char* p = buf; *p;) {
        while (*p == '\r' || *p == '\n') ++p;
        if (!*p) break;
        char* end = p;
        while (*end && *end != '\r' && *end != '\n') ++end;
        CSize size = dc->GetTextExtent(p, static_cast<int>(end - p));
        widest = std::max(widest, static_cast<int>(size.cx));
        lineHeight = size.cy;
        ++lines;
        p = end;
    }
    if (lines == 0) lineHeight = dc->GetTextExtent("A", 1).cy;

    CRect client;
    g_AlphaMessageView->GetClientRect(&client);
    CRect text;
    text.right = client.right - static_cast<int>(s * 30);
    text.left = text.right - widest;
    // A tenth of the way to the view's middle: 40 pixels down in a view 800 high.
    text.top = ((client.top + client.bottom) / 2) / 10;
    text.bottom = text.top + lines * lineHeight;
    // Half the right margin, so the box keeps an equal gap to the view's edge.
    const int pad = static_cast<int>(s * 15);
    CRect box = text;
    box.InflateRect(pad, pad);
    const int corner = std::min(box.Width(), box.Height()) / 2;

    CBrush black;
    black.CreateSolidBrush(RGB(0, 0, 0));
    CBrush* oldBrush = dc->SelectObject(&black);
    CGdiObject* oldPen = dc->SelectStockObject(WHITE_PEN);
    dc->RoundRect(&box, CPoint(corner, corner));
    dc->SetTextColor(RGB(255, 255, 255));
    dc->SetBkMode(TRANSPARENT);
    dc->DrawText(g_AlphaMessageText, &text, DT_CENTER | DT_WORDBREAK);
    // The local brush and font must be out of the DC before their destructors delete them.
    dc->SelectObject(oldBrush);
    if (oldPen) dc->SelectObject(oldPen);
    dc->SelectObject(oldFont);

    // The old region is released before the object takes a new one. The images start at the client
    // origin, so mouse points in client coordinates match it.
    g_AlphaMessageRegion.DeleteObject();
    g_AlphaMessageRegion.CreateRoundRectRgn(box.left, box.top, box.right, box.bottom, corner, corner);
}

BOOL RedrawViewFull(CWnd* view)
{
    // Set even when there is no view to repaint and FALSE is returned.
    g_RedrawFlags = -1;
    if (!view || !IsWindow(SafeHwnd(view))) return FALSE;
    view->InvalidateRect(nullptr, FALSE);
    view->UpdateWindow();
    return TRUE;
}

