#pragma once
// Appending one random point behind the last one, staged from g_EditPoint.

#include <cstdint>

// g_EditPoint gets the world position of the view pixel (x, y) (plan view: the
// screen centre is g_ViewCenterX, g_ViewCenterY; X grows upwards) and the TIN
// height there (0 outside the TIN); the pixel (0, 0) means "no position": Z stays
// 0 and the caller writes X and Y. The array grows by 10,000 records when fewer
// than 50 are free. The record is copied behind the last point with its clip code
// and state cleared, and the end mark follows it. Returns the new record's index
// (g_RndCount + 1; the caller counts it), or 0 when the array cannot grow.
int32_t AppendPointAtScreenPos(int x, int y);
