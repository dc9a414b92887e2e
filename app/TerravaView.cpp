/*
 * Turns window events into changes of the shared view values (centre, scale, angles, height scale)
 * and paints the result. A handler changes those values and asks for a redraw; OnDraw renders the
 * scene into g_RenderTarget, copies it to the window and draws the overlays on top. Wheel zoom and
 * right-button panning take a shorter way: MoveViewPicture moves the pixels of the last frame, and
 * DrawMovedFrame renders the true frame once the moves pause or the button is released.
 * g_RedrawFlags links the two ways, since a moved picture is used only while no other frame has
 * been asked for. Input that is not navigation goes to m_Modes.
 */
#include "app/TerravaView.h"

#include "alignment/IpPoints.h"
#include "app/DataStore.h"
#include "app/StartValues.h"
#include "app/TerravaDoc.h"
#include "background/BackImage.h"
#include "background/MapTiles.h"
#include "app/EditState.h"
#include "frame/BirdsEye.h"
#include "frame/MainFrm.h"
#include "frame/WindowRequests.h"
#include "mesh/MeshModel.h"
#include "modes/ModeFactory.h"
#include "modes/ToolWindows.h"
#include "render/ColorTable.h"
#include "render/RenderTarget.h"
#include "render/Scene.h"
#include "render/ViewOverlays.h"
#include "sections/ProfileOverlay.h"
#include "render/ViewProjection.h"
#include "render/ViewState.h"
#include "ui/AlphaMessage.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

CTerravaView* g_MainView = nullptr;
HWND g_MainViewHwnd = nullptr;
int32_t g_ViewPainting = 0;
double g_ClickWorldX = 0.0, g_ClickWorldY = 0.0;
void (*g_AfterMainViewPaint)() = nullptr;
POINT g_ClickScreenPos{};
int32_t g_CursorWorldValid = 0;
double g_CursorWorldX = 0.0, g_CursorWorldY = 0.0, g_CursorWorldZ = 0.0;

namespace {

constexpr double WHEEL_ZOOM = 1.2;
constexpr double MAX_METRES_PER_PIXEL = 5000.0;
constexpr double MIN_HEIGHT_SCALE = 0.1;
constexpr double MAX_HEIGHT_SCALE = 50.0;
constexpr int CLICK_SLOP = 2;             // a release within this many pixels of the press is a click

// GetKeyState sets the high bit of its SHORT while the key is down, hence the test for a negative
// value.
bool KeyHeld(int vk) { return GetKeyState(vk) < 0; }

bool AnyModifierHeld() { return KeyHeld(VK_SHIFT) || KeyHeld(VK_MENU) || KeyHeld(VK_CONTROL); }

// The height exaggeration one wheel notch away: steps of 1, 0.5 below 10, 0.3
// below 5 and 0.1 below 2, kept within 0.1 and 50.
double StepHeightScale(double scale, short delta)
{
    // Without this a delta of 0 would count as a step down, because the sign test below only knows
    // "greater than 0" and the rest.
    if (delta == 0) return scale;
    double step = 1.0;
    // The step comes from the scale before the change, so up and down do not mirror each other at
    // a boundary: 5.0 goes down by 0.5 to 4.5, but 4.5 goes up by 0.3 to 4.8.
    if (scale < 2.0) step = 0.1;
    else if (scale < 5.0) step = 0.3;
    else if (scale < 10.0) step = 0.5;
    scale += delta > 0 ? step : -step;
    if (scale <= MIN_HEIGHT_SCALE) return MIN_HEIGHT_SCALE;
    if (scale >= MAX_HEIGHT_SCALE) return MAX_HEIGHT_SCALE;
    return scale;
}

// Elevation on a screen row of the side view: the camera's up axis is the
// exaggerated vertical, one pixel is viewSize / focal metres of it.
double SideViewElevationAtRow(int y)
{
    const stViewProj& vp = g_ViewProj;
    const double up = vp.rotMatrix[4] * vp.heightScale;
    // With the up axis lying flat a row stands for no elevation, and the division below would blow
    // up; the elevation of the eye is given instead.
    if (vp.focal == 0.0 || std::fabs(up) < 1e-12) return vp.eyeZ;
    const double p = vp.viewSize / vp.focal;
    // Rows grow downwards, so a row above the centre lies higher. With p = 0.5 and up = 2, a row
    // 100 pixels above the centre is 100 * 0.5 / 2 = 25 m above the eye.
    return vp.eyeZ + (vp.screenCenterY - y) * p / up;
}

// Moves the cursor by dy pixels and back, so that its shape is asked for again.
void NudgeCursor(int dy)
{
    POINT p;
    if (!GetCursorPos(&p)) return;
    SetCursorPos(p.x, p.y + dy);
    SetCursorPos(p.x, p.y);
}

// Runs the frame's timer handling at once, without a timer being started: SendMessage returns only
// when the frame has dealt with the message.
void SendFrameTimer(UINT_PTR id)
{
    if (g_MainFrame && IsWindow(g_MainFrame->m_hWnd)) g_MainFrame->SendMessage(WM_TIMER, id);
}

} // namespace

bool DataPresent(bool countOtherIps)
{
    // Only the IPs of the other alignment depend on the argument; its stations count either way. A
    // press passes false and a move true, so with nothing but other IPs the cursor position is
    // followed while g_ClickWorldX and g_ClickWorldY keep their old values.
    return g_RndValid || g_IpCount > 0 || g_RsnStationCount > 0 || g_OtherRsnStationCount > 0 ||
           g_DxfVertexCount > 0 || g_MeshValid || g_MainImage.source != 0 || (countOtherIps && g_OtherIpCount > 0);
}

void ViewPixelToWorld(int x, int y, double* X, double* Y)
{
    // X grows up the screen and Y to the right. In a view of 800 x 600 at 2 pixels per metre
    // centred on X 100, Y 50, pixel (500, 200) gives Y = 50 + 100 / 2 = 100 and X = 100 + 100 / 2
    // = 150. g_ViewScale must not be 0.
    const int halfW = g_ViewWidth / 2, halfH = g_ViewHeight / 2;
    *Y = g_ViewCenterY - (halfW - x) / g_ViewScale;
    *X = (halfH - y) / g_ViewScale + g_ViewCenterX;
}

IMPLEMENT_DYNCREATE(CTerravaView, CView)

BEGIN_MESSAGE_MAP(CTerravaView, CView)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_SIZE()
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_KEYDOWN()
    ON_WM_RBUTTONDBLCLK()
    ON_WM_RBUTTONDOWN()
    ON_WM_RBUTTONUP()
    ON_WM_MOUSEWHEEL()
    ON_WM_MBUTTONDOWN()
    ON_WM_SETCURSOR()
    ON_WM_TIMER()
END_MESSAGE_MAP()

CTerravaView::CTerravaView()
    : m_LastMouseX(VIEW_NO_POSITION), m_LastMouseY(VIEW_NO_POSITION), m_PressX(VIEW_NO_POSITION),
      m_PressY(VIEW_NO_POSITION)
{
    g_MainView = this;
    g_MainViewUndo = &m_Undo;
    g_ShowTri = -1;
    InstallWindowRequests();
}

CTerravaView::~CTerravaView()
{
    if (g_TileShown && TileLibraryLoaded()) g_TileCalls.stop(0);
    g_TileShown = 0;
    HideAlphaMessage();
    // The globals are cleared only while they still name this view, so that those of a view made
    // since are left alone.
    if (g_MainView == this) g_MainView = nullptr;
    if (g_MainViewUndo == &m_Undo) g_MainViewUndo = nullptr;
    if (g_MainViewHwnd == m_hWnd) g_MainViewHwnd = nullptr;
    ReleaseRenderTarget(&g_RenderTarget);
    m_Undo.Clear();
}

void CTerravaView::OnUpdate(CView* sender, LPARAM hint, CObject* hintObject)
{
    // The window does not exist yet in the constructor, so its handle is taken here; the framework
    // calls this for the initial update as well.
    g_MainViewHwnd = m_hWnd;
    CView::OnUpdate(sender, hint, hintObject);
}

// ---- Painting -----------------------------------------------------------------------------

void CTerravaView::OnDraw(CDC* dc)
{
    // While a data set is read the view keeps what it shows; the read ends with a full redraw.
    if (!GetDocument() || g_DataSetLoading) return;
    // Rotation drags change g_ViewElevation in a side view too; setting it back before each paint
    // keeps that view level.
    if (g_SideView) g_ViewElevation = 0.0;
    // Noted now because g_RedrawFlags is reset before the 3D program is served at the end.
    const bool fullRedraw = g_RedrawFlags < 0;
    CAlphaPaintDC overlay;
    BeginAlphaMessagePaint(&overlay, &dc, this);
    g_ViewPainting = -1;

    CRect client;
    GetClientRect(&client);
    const int w = client.Width(), h = client.Height();
    // A moved picture is shown as it is, unless something asked for a frame meanwhile.
    const bool moved = m_MovedPicture && g_RedrawFlags == REDRAW_KEEP && w == m_FrameWidth && h == m_FrameHeight;
    // Good for one paint only, whether or not the moved picture could be used.
    m_MovedPicture = false;
    if (moved) {
        if (g_RenderTarget.hdc) BitBlt(dc->GetSafeHdc(), 0, 0, w + 1, h + 1, g_RenderTarget.hdc, 0, 0, SRCCOPY);
    } else if (w > 0 && h > 0) {
        CreateClientRenderTarget(w, h, &g_RenderTarget, &g_ViewProj);
        PackDisplayColors();
        g_ViewWidth = w;
        g_ViewHeight = h;
        const int32_t word = g_RedrawFlags;
        // A frame asked for the chains or labels alone does not count as whole, so it leaves a
        // pending move waiting for its timer.
        const bool whole = word != REDRAW_KEEP && word != REDRAW_CHAINS && word != REDRAW_LABELS;
        // Zeroed until the scene has been drawn: if drawing fails or the target could not be
        // allocated, the size matches no client area and MoveViewPicture falls back to a full
        // redraw.
        m_FrameWidth = m_FrameHeight = 0;
        if (DrawScene(m_hWnd, dc->GetSafeHdc())) {
            m_Modes.DrawBackBuffer();
            if (g_RenderTarget.hdc) BitBlt(dc->GetSafeHdc(), 0, 0, w + 1, h + 1, g_RenderTarget.hdc, 0, 0, SRCCOPY);
            if (!g_RenderTarget.allocFailed) {
                m_FrameWidth = w;
                m_FrameHeight = h;
            }
        }
        // A whole frame shows the view as it is: the moves wait no more.
        if (whole && m_MovePending) {
            m_MovePending = false;
            KillTimer(VIEW_TIMER_MOVED);
        }
    }
    // These go to the window after the copy and not into the render target, so they are drawn anew
    // over a moved picture as well.
    DrawViewOverlays(m_hWnd, dc->GetSafeHdc());
    DrawSectionProfileOverlay(dc->GetSafeHdc());
    m_Modes.DrawOverlay(dc);
    g_RedrawFlags = 0;
    g_ViewPainting = 0;
    EndAlphaMessagePaint(&overlay);
    // Called after the flags are reset, so a redraw the callback asks for is not wiped out.
    if (g_AfterMainViewPaint) g_AfterMainViewPaint();
    // The 3D program follows the view while auto-update is on.
    if (g_BirdsEyeAutoUpdate && (fullRedraw || g_PickPointA != 0)) PublishBirdsEyeView();
    // The overview's frame follows the main view while its mode runs.
    if (g_AllViewDlg && m_Modes.HasMode(MODE_ALL_VIEW) && IsWindow(g_AllViewDlg->GetSafeHwnd()))
        g_AllViewDlg->Invalidate(FALSE);
}

// Claims the background as erased, which avoids a flash of empty background before each picture is
// copied in.
BOOL CTerravaView::OnEraseBkgnd(CDC*) { return TRUE; }

void CTerravaView::OnSize(UINT type, int cx, int cy)
{
    CView::OnSize(type, cx, cy);
    // A minimised window reports a size of 0; the target then keeps its former size.
    if (cx > 1 && cy > 1) CreateClientRenderTarget(cx, cy, &g_RenderTarget, &g_ViewProj);
    RedrawViewFull(this);
    GetWindowRect(&m_WindowRect);
}

// ---- Mouse ----------------------------------------------------------------------------------

void CTerravaView::OnLButtonDown(UINT flags, CPoint point)
{
    if (PressAlphaMessage(point)) return;
    // Set before the modes get the press, so that they can read the world position of this very
    // press.
    if (DataPresent(false)) ViewPixelToWorld(point.x, point.y, &g_ClickWorldX, &g_ClickWorldY);
    m_Modes.OnLButtonDown(flags, point);
    m_PressX = point.x;
    m_PressY = point.y;
    CView::OnLButtonDown(flags, point);
}

void CTerravaView::OnLButtonUp(UINT flags, CPoint point)
{
    if (HitTestAlphaMessage(point)) return;
    g_ClickScreenPos = point;
    ClientToScreen(&g_ClickScreenPos);
    // A press at (100, 100) released at (102, 98) is a click, one released at (103, 100) is a
    // drag. The mark is tested first, as subtracting the lowest int could overflow.
    const bool click = m_PressX != VIEW_NO_POSITION && std::abs(point.x - m_PressX) <= CLICK_SLOP &&
                       std::abs(point.y - m_PressY) <= CLICK_SLOP;
    m_PressX = m_PressY = VIEW_NO_POSITION;
    // The modes miss a release only when it ends a rotation: 3D, a modifier held and the mouse
    // moved beyond the slop. A click with Ctrl held in 3D still reaches them.
    if (!g_View3D || !AnyModifierHeld() || click) {
        m_Modes.OnLButtonUp(flags, point);
        NudgeCursor(3);
    } else {
        // A 3D rotation drag ended.
        RedrawViewFull(this);
    }
    CView::OnLButtonUp(flags, point);
}

void CTerravaView::OnMouseMove(UINT flags, CPoint point)
{
    g_CursorWorldValid = 0;
    if (DataPresent(true)) {
        g_CursorWorldValid = -1;
        ViewPixelToWorld(point.x, point.y, &g_CursorWorldX, &g_CursorWorldY);
        // Outside the side view g_CursorWorldZ is not renewed and keeps the value of an earlier
        // move.
        if (g_SideView) g_CursorWorldZ = SideViewElevationAtRow(point.y);
    }
    if (TrackAlphaMessageHover(point)) {
        CView::OnMouseMove(flags, point);
        return;
    }
    // In doubles: without a last position its mark is the lowest int.
    const double dx = (static_cast<double>(m_LastMouseX) - point.x) * std::numbers::pi;
    const double dy = (static_cast<double>(m_LastMouseY) - point.y) * std::numbers::pi;
    // Both directions are divided by the width, so equal distances turn equally whatever the
    // window's shape. Dragging 400 pixels left in a width of 800 gives dx / w = pi / 2. A width of
    // 0 counts as 1 to avoid dividing by zero.
    const double w = g_ViewWidth > 0 ? g_ViewWidth : 1;
    const bool dragging = m_LastMouseX != VIEW_NO_POSITION;

    // An exact comparison: with Shift, Ctrl or another button held as well, this is not a
    // middle-button rotation.
    if (flags == MK_MBUTTON && g_View3D) {
        if (dragging) {
            g_ViewAzimuth += 3.0 * dx / w;
            g_ViewElevation += 1.5 * dy / w;
            RedrawViewFull(this);
        }
    } else if (flags & MK_RBUTTON) {
        if (g_View3D && !g_SideView && g_RotCenterMode > 1) g_RotCenterMode = 1;
        if (dragging) {
            const int sx = point.x - m_LastMouseX, sy = point.y - m_LastMouseY;
            // The view and the picture must move by the same pixels, or the picture would jump
            // when its true frame arrives.
            PanViewByPixels(sx, sy);
            MoveViewPicture(1.0, 0.0, 0.0, sx, sy);
        } else {
            RedrawViewFull(this);
        }
    } else if ((flags & MK_LBUTTON) && g_View3D && AnyModifierHeld()) {
        if (dragging) {
            // Shift or Alt turns the view and Ctrl alone rolls it; vertical movement tilts it in
            // either case.
            if (KeyHeld(VK_SHIFT) || KeyHeld(VK_MENU)) g_ViewAzimuth += dx / w;
            else g_ViewRoll += dx / w;
            g_ViewElevation += 0.5 * dy / w;
        }
        RedrawViewFull(this);
    } else {
        m_Modes.OnMouseMove(flags, point);
    }
    m_LastMouseX = point.x;
    m_LastMouseY = point.y;
    CView::OnMouseMove(flags, point);
}

BOOL CTerravaView::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    // Only the sign of delta counts, so a message that carries several notches still makes one
    // step.
    double f = delta > 0 ? WHEEL_ZOOM : 1.0 / WHEEL_ZOOM;
    if (KeyHeld(VK_MENU) && g_View3D) {
        g_HeightScale = StepHeightScale(g_HeightScale, delta);
        if (g_StatusBar && g_StatusBar->m_hWnd) {
            CString text;
            text.Format("高さ倍率 [%4.1f]", g_HeightScale);
            g_StatusBar->SetPaneText(0, text);
        }
        SendFrameTimer(FRAME_TIMER_3D_CONTROLS);
    } else {
        // Refuses a step out that would pass the limit: at 4545 metres per pixel the next would be
        // about 5454, so nothing changes. Zooming in is not limited here.
        if (delta < 0 && 1.0 / (g_ViewScale * f) > MAX_METRES_PER_PIXEL) f = 1.0;
        if (f == 1.0) return TRUE;   // nothing moves
        // The world point under the cursor keeps its pixel (in 3D the look-at
        // point at the centre comes nearer or goes away).
        CPoint cursor = point;
        ScreenToClient(&cursor);
        if (!g_View3D) {
            const double cx = cursor.x - g_ViewWidth / 2, cy = cursor.y - g_ViewHeight / 2;
            const double scale = g_ViewScale;
            // Both shifts need the old scale, so g_ViewScale changes only afterwards. With cx =
            // 200, scale 2 and f = 1.2 the centre moves by 100 - 83.33 = 16.67 m; the cursor, now
            // 83.33 m from it, is still over the same point. X has the opposite sign because rows
            // grow downwards.
            g_ViewCenterY -= cx / (scale * f) - cx / scale;
            g_ViewCenterX += cy / (scale * f) - cy / scale;
        } else {
            cursor = CPoint(g_ViewWidth / 2, g_ViewHeight / 2);
        }
        g_ViewScale *= f;
        MoveViewPicture(f, cursor.x, cursor.y, 0, 0);
        return TRUE;
    }
    RedrawViewFull(this);
    (void)flags;
    return TRUE;
}

void CTerravaView::OnLButtonDblClk(UINT flags, CPoint point)
{
    m_Modes.OnLButtonDblClk(flags, point);
    CView::OnLButtonDblClk(flags, point);
}

void CTerravaView::OnRButtonDblClk(UINT flags, CPoint point)
{
    m_Modes.OnRButtonDblClk(flags, point);
    CView::OnRButtonDblClk(flags, point);
}

void CTerravaView::OnRButtonDown(UINT flags, CPoint point)
{
    // Makes the press the reference, so that the first drag step is measured from here and not
    // from an older move.
    m_LastMouseX = point.x;
    m_LastMouseY = point.y;
    CView::OnRButtonDown(flags, point);
}

void CTerravaView::OnRButtonUp(UINT flags, CPoint point)
{
    if (g_PickHoleA || g_PickHoleB) {
        g_PickPointC = 0;
        g_PickPointB = 0;
        g_PickPointA = 0;
        g_PickHoleA = 0;
        g_PickHoleB = 0;
    }
    // A drag ends with the frame of the view where it was dragged to.
    if (m_MovePending) {
        DrawMovedFrame();
    } else {
        InvalidateRect(nullptr, FALSE);
        UpdateWindow();
    }
    NudgeCursor(1);
    CView::OnRButtonUp(flags, point);
}

void CTerravaView::OnMButtonDown(UINT flags, CPoint point)
{
    // The middle button takes the height exaggeration back to 1, except with Alt held in plan
    // view. At 1 already nothing is redrawn, and the press merely begins a possible rotation.
    if (!(KeyHeld(VK_MENU) && !g_View3D) && g_HeightScale != 1.0) {
        g_HeightScale = 1.0;
        SendFrameTimer(FRAME_TIMER_3D_CONTROLS);
        RedrawViewFull(this);
    }
    CView::OnMButtonDown(flags, point);
}

// ---- Keys, cursor, timers -----------------------------------------------------------------

void CTerravaView::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    // Cleared before the modes see the key: one that sets it keeps the arrows and D from acting
    // here.
    m_KeyHandled = 0;
    m_Modes.OnKeyDown(key, repeat, flags);
    if (!m_KeyHandled) {
        switch (key) {
        case VK_LEFT: NavigateViewByKey(-1, 0); break;
        case VK_UP: NavigateViewByKey(0, 1); break;
        case VK_RIGHT: NavigateViewByKey(1, 0); break;
        case VK_DOWN: NavigateViewByKey(0, -1); break;
        case 'D':
            if (g_MainFrame && IsWindow(g_MainFrame->m_hWnd))
                g_MainFrame->SendMessage(WM_COMMAND, ID_DELETE_UNUSED_POINTS);
            break;
        default: break;
        }
    }
    CView::OnKeyDown(key, repeat, flags);
}

BOOL CTerravaView::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    if (hitTest == HTCLIENT) {
        if (g_ViewPainting) {
            ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
            return FALSE;
        }
        // A mode that answers 1 has set its own shape, which the base class could replace with the
        // window's default cursor.
        if (m_Modes.OnSetCursor(wnd, hitTest, message) == 1) return FALSE;
    }
    return CView::OnSetCursor(wnd, hitTest, message);
}

void CTerravaView::OnTimer(UINT_PTR id)
{
    m_Modes.OnTimer(id);
    if (id == VIEW_TIMER_REDRAW) {
        // Windows timers repeat until killed; this makes it fire once.
        KillTimer(id);
        RedrawViewFull(this);
    }
    if (id == VIEW_TIMER_MOVED) {
        KillTimer(id);
        DrawMovedFrame();
    }
    CView::OnTimer(id);
}

// ---- Moves shown before their frame -----------------------------------------------------------

void CTerravaView::MoveViewPicture(double f, double fx, double fy, int dx, int dy)
{
    CRect client;
    GetClientRect(&client);
    // The last frame must be on the screen at this size, and nothing else waiting to be drawn.
    const bool framed = g_RenderTarget.pixels && client.Width() == m_FrameWidth && client.Height() == m_FrameHeight;
    if (!framed || g_RedrawFlags != REDRAW_KEEP || g_DataSetLoading || g_ViewPainting) {
        // The full redraw brings the true frame itself, so no move is left waiting.
        m_MovePending = false;
        KillTimer(VIEW_TIMER_MOVED);
        RedrawViewFull(this);
        return;
    }
    // Each step works on the picture the previous one left, so blur and uncovered edges add up
    // until the true frame replaces them.
    MoveTargetPicture(&g_RenderTarget, f, fx, fy, dx, dy, g_DisplayPixelColors[PAL_BACKGROUND]);
    m_MovePending = true;
    // Must be set before UpdateWindow, which runs OnDraw at once.
    m_MovedPicture = true;
    InvalidateRect(nullptr, FALSE);
    UpdateWindow();
    // Setting a running timer again restarts its wait: with notches 50 ms apart the frame comes
    // 120 ms after the last one, not between them.
    SetTimer(VIEW_TIMER_MOVED, VIEW_MOVE_PAUSE_MS, nullptr);
}

void CTerravaView::DrawMovedFrame()
{
    if (!m_MovePending) return;
    KillTimer(VIEW_TIMER_MOVED);
    m_MovePending = false;
    // Only the view moved since the last frame, unless something asked for a frame since.
    g_RedrawViewMoveOnly = g_RedrawFlags == REDRAW_KEEP ? -1 : 0;
    RedrawViewFull(this);
    g_RedrawViewMoveOnly = 0;
}
