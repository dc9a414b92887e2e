#pragma once
// The inclined reference plane tool of the colour map: while the colouring
// measures heights from a sloping plane (InclinedReference 1, schemes 0 and 1)
// the main view shows the plane as a marker with handles, and the mouse sets
// its point, direction and slope.
//
//             A                 P0 plane point (PlaneX, PlaneY, PlaneH)
//             |                 P1 direction handle, L ahead along the direction
//        B ---P0--- C           P2 slope handle on the plane, 0.9 L ahead
//              \                P4 foot of P2 at P0's height, P3 = P4 + 0.09 L up
//               P4--P1          A  P0 + L up; B, C the strike line ends
//
// L is 150 pixels at the plan scale; X is the northing, Y the easting, the
// direction clockwise from north. Screen positions are centred (y upwards).

#include "contour/ElevColorRules.h"
#include "platform/base/Win32Types.h"

#include <cstdint>
#include <functional>

class CDC;
struct stElevColorParams;

// The TIN point under a pixel of the 3D view (dx, dy from the screen centre, dy
// upwards): the index of the line whose triangle was hit (0 none) and the point.
using TinPick3DFn = int32_t (*)(int32_t dx, int32_t dy, double* X, double* Y, double* Z);

// Drag modes of the tool.
constexpr int32_t PLANE_DRAG_NONE = 0;
constexpr int32_t PLANE_DRAG_POINT = 1;
constexpr int32_t PLANE_DRAG_DIRECTION = 2;
constexpr int32_t PLANE_DRAG_SLOPE = 3;
constexpr int32_t PLANE_DRAG_RELEASED = -1;
constexpr int32_t PLANE_DRAG_DOUBLE_CLICKED = -10;

struct stPlaneScreenPoint {
    double X, Y, Z;
    int32_t sx, sy;           // centred screen position, y upwards
    uint8_t hidden;           // not projected onto the view
};

class CColorMapPlaneTool {
public:
    // Overlay: the marker in the view's device context (client coordinates of a
    // view of g_ViewWidth x g_ViewHeight). Nothing unless the inclined
    // reference is on in scheme 0 or 1. mouseTarget: the gradient page's
    // target switch, under which a valid target is drawn as a cross.
    void Draw(CDC* dc, bool mouseTarget);
    // A mouse event of the view (msg WM_LBUTTONDOWN, WM_LBUTTONUP,
    // WM_LBUTTONDBLCLK or WM_MOUSEMOVE; flags MK_ bits; point in client
    // coordinates). Returns true when it changed plane values.
    bool OnMouse(UINT msg, UINT flags, POINT point, bool mouseTarget);
    // Marker positions projected for the current view (also done by Draw).
    void ProjectMarker();

    int32_t m_DragMode = PLANE_DRAG_NONE;
    double m_DirectionOffset = 0.0;      // degrees; 3D direction drags
    stPlaneScreenPoint m_Points[PLANE_MARKER_POINTS]{};
    stPlaneScreenPoint m_Target{};
    uint8_t m_TargetValid = 0;           // 255 valid
    // The 3D pick; null: no TIN point is found in the 3D view.
    TinPick3DFn m_Pick3D = nullptr;
    // Shows the plane values after a change (the gradient page).
    std::function<void()> m_ShowValues;

private:
    bool FindHit(int cx, int cy, double* X, double* Y, double* Z) const;
    void DragDirection(int cx, int cy);
    void ShowValues() const;
};
