/*
 * Shows the whole data set in a window of its own and turns mouse input there into a new position
 * of the main view. Presses and moves build a rectangle in client pixels in g_OverviewRect;
 * SteerMainView passes it on with the client size and repaints the main view at once. The object
 * registers itself in g_AllViewDlg, and its destruction also ends the mode tied to it.
 */
#include "ui/AllViewDlg.h"

#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "modes/ModeFactory.h"
#include "modes/ModeHolder.h"
#include "modes/ToolWindows.h"
#include "platform/gdi/Gdi.h"
#include "render/OverviewMap.h"
#include "ui/AlphaMessage.h"

#include <algorithm>

RECT g_OverviewRect{0, 0, 0, 0};

namespace {

// Orders two corners given in either direction: (50,10) and (20,40) become left 20, top 10, right
// 50, bottom 40.
CRect Normalised(CPoint a, CPoint b)
{
    return CRect(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
}

void RepaintMainView()
{
    g_RedrawFlags = -1;
    if (g_MainView && IsWindow(g_MainView->GetSafeHwnd())) {
        g_MainView->Invalidate(FALSE);
        g_MainView->UpdateWindow();
    }
}

} // namespace

BEGIN_MESSAGE_MAP(CAllViewDlg, CDialogEx)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
    ON_WM_SETFOCUS()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_RBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSEWHEEL()
    ON_WM_KEYDOWN()
END_MESSAGE_MAP()

CAllViewDlg::CAllViewDlg()
{
    // Set before Create, so that handlers running during creation already find the window.
    g_AllViewDlg = this;
    if (Create(DLG_ALL_VIEW, nullptr)) ShowWindow(SW_SHOW);
}

CAllViewDlg::~CAllViewDlg()
{
    if (g_AllViewDlg == this) g_AllViewDlg = nullptr;
}

void CAllViewDlg::PostNcDestroy()
{
    // Cleared before the mode is removed, so code run by RemoveMode no longer finds this window.
    if (g_AllViewDlg == this) g_AllViewDlg = nullptr;
    if (g_MainView) {
        HideAlphaMessage();
        CEventModeParent& modes = g_MainView->m_Modes;
        if (modes.HasMode(MODE_ALL_VIEW)) modes.RemoveMode(MODE_ALL_VIEW);
    }
    // The object must therefore come from new, and nothing may touch a member after this.
    delete this;
}

// ---- Painting ---------------------------------------------------------------------------------

void CAllViewDlg::OnPaint()
{
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    if (dc) {
        DrawOverviewMap(m_hWnd, dc);
        if (g_RndValid) g_RedrawFlags = -1;
    }
    ::EndPaint(m_hWnd, &ps);
}

// Reports the background as erased, which avoids flicker before OnPaint draws the map.
BOOL CAllViewDlg::OnEraseBkgnd(CDC*) { return TRUE; }

void CAllViewDlg::OnSize(UINT type, int cx, int cy)
{
    CDialogEx::OnSize(type, cx, cy);
    Invalidate(FALSE);
    UpdateWindow();
}

void CAllViewDlg::OnSetFocus(CWnd* old)
{
    CDialogEx::OnSetFocus(old);
    RestartModeOnFocus(MODE_ALL_VIEW, &g_AllViewDlg);
}

// ---- Mouse ------------------------------------------------------------------------------------

void CAllViewDlg::InvertLastRect()
{
    if (m_LastRect.left < 0) return;
    if (HDC dc = ::GetDC(m_hWnd)) {
        ::InvertRect(dc, &m_LastRect);
        ::ReleaseDC(m_hWnd, dc);
    }
}

void CAllViewDlg::SteerMainView(const RECT& rect)
{
    CRect client;
    GetClientRect(&client);
    CenterViewFromOverview(&rect, client.Width(), client.Height());
    RepaintMainView();
}

void CAllViewDlg::OnLButtonDown(UINT, CPoint point)
{
    m_Anchor = point;
    // Moves without a button also write m_NoRect and m_LastRect, so each press has to reset both.
    m_NoRect = true;
    m_LastRect.SetRect(-1, -1, -1, -1);
    SetCapture();
}

void CAllViewDlg::OnMouseMove(UINT flags, CPoint point)
{
    if (flags & MK_LBUTTON) {
        // Inverting the same pixels a second time restores them, so the old rectangle goes before
        // the new one is drawn.
        InvertLastRect();
        const CRect r = Normalised(m_Anchor, point);
        g_OverviewRect = r;
        if (HDC dc = ::GetDC(m_hWnd)) {
            ::InvertRect(dc, &r);
            ::ReleaseDC(m_hWnd, dc);
        }
    } else if (flags & MK_RBUTTON) {
        // Keeps centring the main view on the pointer while the right button is held.
        OnRButtonDown(flags, point);
    }
    m_LastRect = Normalised(m_Anchor, point);
    m_NoRect = false;
}

void CAllViewDlg::OnLButtonUp(UINT, CPoint point)
{
    if (GetCapture() == this) ReleaseCapture();
    // A click without a drag centres the view on the click point.
    if (m_NoRect) g_OverviewRect = CRect(point.x, point.y, point.x, point.y);
    m_NoRect = true;
    m_LastRect.SetRect(-1, -1, -1, -1);
    SteerMainView(g_OverviewRect);
}

void CAllViewDlg::OnRButtonDown(UINT, CPoint point)
{
    // A rectangle without width or height stands for a point.
    g_OverviewRect = CRect(point.x, point.y, point.x, point.y);
    SteerMainView(g_OverviewRect);
}

// ---- Keys and wheel ---------------------------------------------------------------------------

BOOL CAllViewDlg::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    // Handed on once, so one notch zooms the main view once.
    if (g_MainView && IsWindow(g_MainView->GetSafeHwnd()))
        g_MainView->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(static_cast<WORD>(flags), static_cast<WORD>(delta)),
                                MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y)));
    return TRUE;
}

void CAllViewDlg::OnKeyDown(UINT ch, UINT repeat, UINT flags)
{
    // Rebuilds the key message's lParam: repeat count in the low word, flags in the high word.
    // Repeat 1 with flags 0x4D gives 0x004D0001.
    if (g_MainView && IsWindow(g_MainView->GetSafeHwnd()))
        g_MainView->PostMessage(WM_KEYDOWN, ch, static_cast<LPARAM>(repeat | (static_cast<uint32_t>(flags) << 16)));
}
