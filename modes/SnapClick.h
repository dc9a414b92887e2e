#pragma once
// Where a click in the main view lands by the snap choice of the snap window
// (g_SnapMode): a drawing vertex, a point on a drawing line, a random point, a
// crossing of two drawing lines, or the free plan position.

#include "platform/afx/Afx.h"

#include <cstdint>

// The snapped position, the pixel it shows at and, when the target has one, its height.
struct stSnapped {
    double X = 0, Y = 0, Z = 0;
    bool hasZ = false;   // Z is a height (a random point without one gives none)
    CPoint pixel;
};

// False when the chosen target is not there.
bool SnapClick(CPoint at, stSnapped* s);
// The same for a tool's own choice (the values of g_SnapMode, SNAP_FREE ... SNAP_DXF_INTERSECTION).
bool SnapClickTo(int32_t mode, CPoint at, stSnapped* s);

// The screen pixel of a plan point in the plan view; false off the view's projection.
bool PlanViewPixel(double X, double Y, CPoint* p);
