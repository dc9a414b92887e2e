#pragma once
// Positions taken from the background drawing under a click in the main view:
// a vertex, the nearest point on a line, a segment's midpoint, the segment a
// line crosses, and the intersection of two lines. Screen positions are pixels
// of the main view from its top-left corner; results are 1-based record indices
// (0 none) and survey coordinates (X northing, Y easting).

#include "platform/base/Win32Types.h"

#include <cstdint>

// The record nearest the click among those shown, within about 69 pixels
// (squared distance below 4800); ties keep the earlier record.
int32_t SnapToDxfVertex(int sx, int sy, double* X, double* Y, int* px, int* py);
// The nearest point on a segment whose perpendicular foot lies on it (plan
// view); the index of the segment's second record.
int32_t SnapToDxfLine(int sx, int sy, double* X, double* Y, double* Z, int* px, int* py);
// The midpoint of the segment the click lies on or near.
int32_t SnapToDxfSegmentMidpoint(int sx, int sy, double* X, double* Y);
// The segment near the click that the line through records i1 and i2 crosses.
int32_t SnapToDxfCrossing(int sx, int sy, int32_t i1, int32_t i2);
// The crossing of two segments within 100 pixels nearest the click: 1 with X, Y
// in XY and the two segments' elevations there in Z12. Segments with a common
// end (the joint of a line) do not count.
int32_t SnapToDxfIntersection(POINT at, double* XY, double* Z12);
