#pragma once
// Appending one random point behind the last one, staged from g_EditPoint.
//
// Every append makes room first (the array grows by 10,000 records when fewer
// than 50 are free; when it cannot grow the append returns 0 and changes
// nothing), clears the clip code and state of g_EditPoint, copies it whole
// behind the last point and puts the end mark after it. The result is the new
// record's index, g_RndCount + 1: the caller counts it by raising g_RndCount.

#include <cstdint>

// Whether AppendPointAtScreenPos takes its position from the pixel.
enum class StagePosition {
    AtPixel,      // X, Y of the pixel and the TIN height there (0 outside the TIN)
    CallerSets,   // no lookup, Z 0: the caller writes X, Y and Z into the record
};

// g_EditPoint gets the world position of the view pixel (x, y) (plan view: the
// screen centre is g_ViewCenterX, g_ViewCenterY; X grows upwards) and, with
// StagePosition::AtPixel, the TIN height there.
int32_t AppendPointAtScreenPos(int x, int y, StagePosition position = StagePosition::AtPixel);
// Stages g_EditPoint at its own X, Y with the TIN height there. In the plan view
// it refuses (0) when an existing point lies within a squared distance of 60
// pixels of that position.
int32_t AppendEditPoint();
// Stages g_EditPoint as it is.
int32_t AppendRandomPoint();

// Squared pixel distance within which AppendEditPoint finds an existing point.
constexpr int32_t APPEND_NEAR_POINT_RADIUS2 = 60;
