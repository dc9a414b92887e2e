#pragma once
// The live terrain profile drawn over the plan view while a line is dragged:
// the line, the profile curve standing on it at plan scale, the lowest and
// highest heights, the line's length and, for a profile from random points,
// the width of the strip used. A requester fills g_ProfileOverlay and repaints;
// the view's paint calls DrawSectionProfileOverlay, which draws once per request.
//
// The profile is computed by sections/SampledProfile.h.

#include "platform/afx/Afx.h"
#include "sections/SampledProfile.h"

#include <cstdint>
#include <string>
#include <vector>

struct stProfileOverlay {
    uint8_t pending;          // 1: draw at the next paint
    POINT start, end;         // plan-view pixels
    COLORREF lineColor;
    COLORREF profileColor;
    COLORREF labelColor;      // PROFILE_NO_LABELS: no labels
    double length;            // metres; shown when above 0
};
extern stProfileOverlay g_ProfileOverlay;

constexpr COLORREF PROFILE_NO_LABELS = static_cast<COLORREF>(-1);

// Draws the pending request on the plan view's device context and clears it;
// nothing in 3D (the request is dropped) or without dc.
void DrawSectionProfileOverlay(HDC dc);
// A requester's line in plan-view pixels: the request is filled and the view repainted.
void RequestProfileOverlay(POINT start, POINT end, COLORREF lineColor, COLORREF labelColor, double length);
