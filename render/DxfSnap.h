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
// view); the index of the segment's second record. In the 3D view lines drawn
// flat are tried first where the last DXF click (g_DxfPick) meets the plane of
// the view centre, then the segment whose picture runs within 10 pixels.
int32_t SnapToDxfLine(int sx, int sy, double* X, double* Y, double* Z, int* px, int* py);
// Among segments at elevation 0, the nearest to world point (pX, pY) within 60
// pixels whose foot lies on it: the foot, its elevation and screen position.
int32_t SnapToDxfFlatLine(double pX, double pY, double* X, double* Y, double* Z, int* px, int* py);
// Where the dragged line (sx1, sy1)-(sx2, sy2) crosses an element, walking from
// record first: the last crossing within the first element crossed, its distance
// from the drag start, and that element's first and last records.
int32_t FindDxfCrossingOnDrag(int32_t first, int sx1, int sy1, int sx2, int sy2, int32_t* elementFirst,
                              int32_t* elementLast, double* X, double* Y, double* distance);
// The midpoint of the segment the click lies on or near.
int32_t SnapToDxfSegmentMidpoint(int sx, int sy, double* X, double* Y);
// The segment near the click that the line through records i1 and i2 crosses.
int32_t SnapToDxfCrossing(int sx, int sy, int32_t i1, int32_t i2);
// The crossing of two segments within 100 pixels nearest the click: 1 with X, Y
// in XY and the two segments' elevations there in Z12. Segments with a common
// end (the joint of a line) do not count.
int32_t SnapToDxfIntersection(POINT at, double* XY, double* Z12);
