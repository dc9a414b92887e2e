#pragma once
// Appending the staging point g_EditPoint (EditPoint.h) behind the last random point.

#include <cstdint>

// g_EditPoint at the world position of the view pixel (x, y) with Z 0 (plan
// view: the screen centre is g_ViewCenterX, g_ViewCenterY; X grows upwards);
// only Z changes while the view has no scale.
void PlaceEditPointAtPixel(int x, int y);

// Makes room (EnsureRndAppendRoom), clears the clip code and state of
// g_EditPoint and copies it whole behind the last point with the end mark
// after it. The new record's index, g_RndCount + 1, which the caller counts by
// raising g_RndCount; 0 when the array cannot grow (nothing changed).
int32_t StageEditPoint();
