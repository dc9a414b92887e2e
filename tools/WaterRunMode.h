#pragma once
// The water-run tool in the main view: the drawing of the flow paths and of
// the seed square, and the mouse of mode 48 (a click sets the start point, a
// drag draws out a square, the handles move its corners). The square's
// geometry is tools/WaterRun.h.

#include "tools/WaterRun.h"

#include "platform/afx/Afx.h"

// The mode's back-buffer drawing: the flow paths of the start point or of the
// square while the settings are valid and the redraw word asks for a redraw.
// Without the settings window, or when another tool took the edit state over,
// nothing is drawn (and the window is closed).
void DrawWaterRunPaths();
// The seed square (kind 2, valid, the window open): with dc on the view's
// window, handles and a dashed outline; without, into the back buffer.
void DrawWaterRunArea(CDC* dc);
// The mode's mouse: message WM_LBUTTONDOWN, WM_LBUTTONUP or WM_MOUSEMOVE.
// Returns 0.
int WaterRunModeMouse(UINT message, UINT flags, CPoint point);
