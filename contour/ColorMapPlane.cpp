// The inclined reference plane tool: marker overlay and mouse handling.

#include "contour/ColorMapPlane.h"

#include "app/DataStore.h"
#include "app/StartValues.h"
#include "contour/ElevColorParams.h"
#include "contour/ElevColorRules.h"
#include "platform/afx/Afx.h"
#include "platform/kernel/Clock.h"
#include "render/ElevColorTable.h"
#include "render/ViewState.h"
#include "tin/TinHeight.h"

#include <cmath>
#include <cstdlib>

namespace {

// Draws the inclined reference plane as lines and square handles over the view and lets the mouse
// change it. Points are projected into m_Points, and OnMouse compares the pointer with them to
// choose a drag mode, which lasts from button down to button up. Changes go straight into
// g_ElevColorParams, then to the value callback and a repaint. FindHit turns the pointer into a
// ground point for anchor drags, double clicks and target clicks.
constexpr int PICK_PIXELS = 8;               // a handle is taken within this sum of x and y distances
constexpr double ELEVATION_MIN = 0.001;      // 3D direction drags need a tilted view
constexpr int DOUBLE_CLICK_WAITS = 10, DOUBLE_CLICK_WAIT_MS = 50;

// Marker colours (COLORREF).
constexpr COLORREF CLR_DRAGGED = 0xFFC0FF;
constexpr COLORREF CLR_STRIKE = 0x8080FF;
constexpr COLORREF CLR_ARM = 0xC0C000;
constexpr COLORREF CLR_SLOPE = 0xFFC000;
constexpr COLORREF CLR_DIRECTION = 0x00C0FF;
constexpr COLORREF CLR_POINT = 0x0000FF;
constexpr COLORREF CLR_TARGET = 0xFFC0FF;

bool MarkerShown()
{
    const stElevColorParams& p = g_ElevColorParams;
    return p.InclinedReference && (p.ColorScheme == ELEV_SCHEME_STRIPES || p.ColorScheme == ELEV_SCHEME_GRADIENT);
}

// Projected points count from the view centre with y upward, client points from the top left with
// y downward. In an 800 x 600 view (10, 20) becomes (410, 280).
POINT ToClient(const stPlaneScreenPoint& p) { return {g_ViewWidth / 2 + p.sx, g_ViewHeight / 2 - p.sy}; }

// A filled square of side 9 (from 5 left and above the point) or 6 (from 3).
void Square(CDC* dc, const stPlaneScreenPoint& p, int side, COLORREF color)
{
    const POINT c = ToClient(p);
    const int back = side == 9 ? 5 : 3;
    dc->FillSolidRect(c.x - back, c.y - back, side, side, color);
}

bool Near(const stPlaneScreenPoint& p, int cx, int cy)
{
    // The distances are summed, not squared: an offset of (5, 3) still takes the handle, (6, 3)
    // does not.
    return !p.hidden && std::abs(cx - p.sx) + std::abs(cy - p.sy) <= PICK_PIXELS;
}

// Screen angle of a 3D offset as a plan direction in degrees (without the offset).
double ScreenDirection3D(double dx, double dy)
{
    // Dividing by the sine undoes the foreshortening of the ground, so callers must keep the
    // elevation away from zero. At -30 degrees and azimuth 0, an offset of (10, 5) counts as (10,
    // 10) and gives 45 degrees.
    return 90.0 - (std::atan2(dy / std::sin(-g_ViewElevation), dx) + g_ViewAzimuth) * g_RadToDeg;
}

} // namespace

void CColorMapPlaneTool::ProjectMarker()
{
    double world[PLANE_MARKER_POINTS][3];
    // Dividing by the scale keeps the marker the same size on screen at every zoom; a scale of
    // zero or less gives size 0 instead of a division by zero.
    PlaneMarkerGeometry(g_ElevColorParams, g_ViewScale > 0.0 ? PLANE_MARKER_PIXELS / g_ViewScale : 0.0, world);
    for (int i = 0; i < PLANE_MARKER_POINTS; ++i) {
        stPlaneScreenPoint& m = m_Points[i];
        m.X = world[i][0];
        m.Y = world[i][1];
        m.Z = world[i][2];
        int x = 0, y = 0;
        m.hidden = ProjectPointOnView(world[i], &x, &y) != 0 ? 1 : 0;
        m.sx = x;
        m.sy = y;
    }
}

// ---- Overlay ------------------------------------------------------------------------

void CColorMapPlaneTool::Draw(CDC* dc, bool mouseTarget)
{
    // Hidden first, so that an early return leaves no old positions that a slope drag could still
    // use.
    for (stPlaneScreenPoint& m : m_Points) m.hidden = 1;
    if (!dc || !MarkerShown()) return;
    ProjectMarker();

    if (mouseTarget && m_TargetValid) {
        int x = 0, y = 0;
        const double w[3] = {m_Target.X, m_Target.Y, m_Target.Z};
        m_Target.hidden = ProjectPointOnView(w, &x, &y) != 0 ? 1 : 0;
        m_Target.sx = x;
        m_Target.sy = y;
        const POINT c = ToClient(m_Target);
        dc->FillSolidRect(c.x - 6, c.y, 12, 1, CLR_TARGET);
        dc->FillSolidRect(c.x, c.y - 6, 1, 12, CLR_TARGET);
    } else {
        // Switching the target off also forgets it; switching it on again shows no cross until a
        // new click sets one.
        m_TargetValid = 0;
    }

    const stPlaneScreenPoint* P = m_Points;
    if (P[PLANE_P0].hidden) return;
    CPen strike(PS_SOLID, 1, CLR_STRIKE);
    CPen* old = dc->SelectObject(&strike);
    auto line = [dc](const stPlaneScreenPoint& a, const stPlaneScreenPoint& b) {
        const POINT pa = ToClient(a), pb = ToClient(b);
        dc->MoveTo(pa.x, pa.y);
        dc->LineTo(pb.x, pb.y);
    };
    if (!P[PLANE_B].hidden && !P[PLANE_C].hidden) line(P[PLANE_B], P[PLANE_C]);
    if (!P[PLANE_A].hidden) line(P[PLANE_P0], P[PLANE_A]);

    if (g_View3D && !P[PLANE_P2].hidden) {
        // The larger square lies under the handle and shows as a rim, two pixels wide at the left
        // and top, one at the right and bottom.
        if (m_DragMode == PLANE_DRAG_SLOPE) Square(dc, P[PLANE_P2], 9, CLR_DRAGGED);
        Square(dc, P[PLANE_P2], 6, CLR_SLOPE);
    }
    if (!P[PLANE_P1].hidden) {
        CPen arm(PS_SOLID, 1, CLR_ARM);
        dc->SelectObject(&arm);
        line(P[PLANE_P1], P[PLANE_P0]);
        line(P[PLANE_P0], P[PLANE_P2]);
        line(P[PLANE_P2], P[PLANE_P4]);
        // The arm pen is destroyed at the end of this block and must not be selected in the DC by
        // then.
        dc->SelectObject(&strike);
        if (m_DragMode == PLANE_DRAG_DIRECTION) Square(dc, P[PLANE_P1], 9, CLR_DRAGGED);
        Square(dc, P[PLANE_P1], 6, CLR_DIRECTION);
    }
    if (m_DragMode == PLANE_DRAG_POINT) Square(dc, P[PLANE_P0], 9, CLR_DRAGGED);
    // Drawn last, so the anchor lies over the other handles, just as it wins over them when
    // picked.
    Square(dc, P[PLANE_P0], 6, CLR_POINT);
    dc->SelectObject(old);
}

// ---- Mouse ----------------------------------------------------------------------------

bool CColorMapPlaneTool::FindHit(int cx, int cy, double* X, double* Y, double* Z) const
{
    if (g_View3D) {
        if (!g_TriValid || !m_Pick3D) return false;
        return m_Pick3D(cx, cy, X, Y, Z) != 0;
    }
    if (g_ViewScale <= 0.0) return false;
    *X = g_ViewCenterX + cy / g_ViewScale;
    *Y = g_ViewCenterY + cx / g_ViewScale;
    *Z = g_ElevColorParams.PlaneH;
    // Z already holds the plane's height, which stands when no triangulation is loaded.
    if (g_TriValid && g_RndPoints && g_TriLines) TinFindTriangleZ(*X, *Y, g_RndPoints, g_TriLines, g_TriLineCount, Z, nullptr);
    return true;
}

void CColorMapPlaneTool::DragDirection(int cx, int cy)
{
    const stPlaneScreenPoint& p0 = m_Points[PLANE_P0];
    const int dx = cx - p0.sx, dy = cy - p0.sy;
    if (dx == 0 && dy == 0) return;
    double direction;
    if (!g_View3D) {
        // In plan view X points up and Y to the right: a pointer straight above the anchor gives 0
        // degrees, one to its right 90.
        direction = 90.0 - std::atan2(static_cast<double>(dy), static_cast<double>(dx)) * g_RadToDeg;
    } else {
        if (std::fabs(g_ViewElevation) < ELEVATION_MIN) return;
        direction = ScreenDirection3D(dx, dy) - m_DirectionOffset;
    }
    g_ElevColorParams.PlaneDirection = WrapDegrees(direction);
}

void CColorMapPlaneTool::ShowValues() const
{
    if (m_ShowValues) m_ShowValues();
}

bool CColorMapPlaneTool::OnMouse(UINT msg, UINT flags, POINT point, bool mouseTarget)
{
    const bool leftHeld = (flags & MK_LBUTTON) != 0;
    // A move without the button means the release went unseen, so the drag ends here, even if the
    // checks below then return.
    if (msg == WM_MOUSEMOVE && !leftHeld) m_DragMode = PLANE_DRAG_NONE;
    stElevColorParams& p = g_ElevColorParams;
    // Without a drawn marker (horizontal reference, bird's-eye or slope scheme)
    // the plane is not in use, and clicks do nothing.
    if ((flags & MK_CONTROL) || GetKeyState(VK_MENU) < 0 || !MarkerShown()) return false;

    const int cx = point.x - g_ViewWidth / 2, cy = g_ViewHeight / 2 - point.y;
    const bool dragMove = msg == WM_MOUSEMOVE && m_DragMode > 0 && leftHeld;
    const bool acting = msg == WM_LBUTTONUP || msg == WM_LBUTTONDBLCLK || dragMove;
    double hx = 0.0, hy = 0.0, hz = 0.0;
    // Looked up before the switch and only for messages that use it; presses and idle moves skip
    // the surface search.
    const bool hit = acting && FindHit(cx, cy, &hx, &hy, &hz);
    const bool keepHeight = (flags & MK_SHIFT) != 0;
    bool changed = false;

    switch (msg) {
    case WM_LBUTTONDOWN: {
        // The view may have moved since the last drawing, so the handles are projected afresh
        // before they are compared.
        ProjectMarker();
        const stPlaneScreenPoint* P = m_Points;
        m_DragMode = PLANE_DRAG_NONE;
        // Later tests overwrite earlier ones: where handles overlap, the anchor wins over
        // direction, and direction over slope.
        if (g_View3D && Near(P[PLANE_P2], cx, cy)) m_DragMode = PLANE_DRAG_SLOPE;
        if (Near(P[PLANE_P1], cx, cy)) {
            m_DragMode = PLANE_DRAG_DIRECTION;
            const int ax = P[PLANE_P1].sx - P[PLANE_P0].sx, ay = P[PLANE_P1].sy - P[PLANE_P0].sy;
            const bool flat = std::fabs(std::sin(-g_ViewElevation)) == 0.0;
            // The offset keeps the arm from jumping when a 3D drag begins. If it appears at 50
            // degrees with a direction of 40, the offset is 10, and dragging to 65 gives 55.
            m_DirectionOffset = (ax == 0 && ay == 0) || flat ? 0.0 : ScreenDirection3D(ax, ay) - p.PlaneDirection;
        }
        if (Near(P[PLANE_P0], cx, cy)) m_DragMode = PLANE_DRAG_POINT;
        break;
    }
    case WM_MOUSEMOVE:
        if (!dragMove) break;
        if (m_DragMode == PLANE_DRAG_POINT && hit) {
            p.PlaneX = hx;
            p.PlaneY = hy;
            if (!keepHeight) p.PlaneH = hz;
            changed = true;
        } else if (m_DragMode == PLANE_DRAG_DIRECTION) {
            DragDirection(cx, cy);
            changed = true;
        } else if (m_DragMode == PLANE_DRAG_SLOPE && !m_Points[PLANE_P3].hidden && !m_Points[PLANE_P4].hidden) {
            const double rise = (cy - m_Points[PLANE_P4].sy) * 0.1;
            // Positions are whole pixels, so the added 0.001 keeps the divisor from being zero.
            // With P3 50 pixels above P4 and the pointer 100 above P4, the slope is atan(10 /
            // 50.001), about 11.3 degrees.
            const double reference = m_Points[PLANE_P3].sy - m_Points[PLANE_P4].sy + 0.001;
            p.PlaneSlope = std::atan(rise / reference) * g_RadToDeg;
            changed = true;
        }
        if (changed) ShowValues();
        break;
    case WM_LBUTTONUP:
        m_TargetValid = 0;
        // A release that ends a drag is not also taken as a target click.
        if (m_DragMode > 0) {
            g_RedrawFlags = -1;
        } else if (hit && mouseTarget) {
            m_Target.X = hx;
            m_Target.Y = hy;
            m_Target.Z = hz;
            g_RedrawFlags = -1;
            const double dX = hx - p.PlaneX, dY = hy - p.PlaneY, dZ = hz - p.PlaneH;
            const double run = std::hypot(dX, dY);
            // A target straight above or below the anchor gives no direction, so the plane stays.
            // For offsets of 3, 4 and 5 in X, Y and Z the run is 5, the direction about 53.1
            // degrees and the slope 45.
            if (run > 0.0) {
                m_TargetValid = 255;
                p.PlaneDirection = WrapDegrees(std::atan2(dY, dX) * g_RadToDeg);
                p.PlaneSlope = std::atan(dZ / run) * g_RadToDeg;
                changed = true;
                ShowValues();
            }
        }
        m_DragMode = PLANE_DRAG_RELEASED;
        m_DirectionOffset = 0.0;
        break;
    case WM_LBUTTONDBLCLK:
        m_DragMode = PLANE_DRAG_NONE;
        if (hit) {
            m_DragMode = PLANE_DRAG_DOUBLE_CLICKED;
            p.PlaneX = hx;
            p.PlaneY = hy;
            if (!keepHeight) p.PlaneH = hz;
            changed = true;
            ShowValues();
            g_RedrawFlags = -1;
            // Waits for the button to come up, at most 10 times 50 ms; the thread handles no other
            // messages meanwhile.
            for (int i = 0; i < DOUBLE_CLICK_WAITS && GetAsyncKeyState(VK_LBUTTON) < 0; ++i) Sleep(DOUBLE_CLICK_WAIT_MS);
        }
        break;
    default:
        break;
    }

    if (m_DragMode != PLANE_DRAG_NONE) {
        RepaintMainView(false);
        // Negative modes last for this one repaint only; positive ones are drags and stay for the
        // next move.
        if (m_DragMode < 0) m_DragMode = PLANE_DRAG_NONE;
    }
    return changed;
}
