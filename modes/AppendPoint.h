#pragma once
// Appending one random point behind the last one.

#include <cstdint>

// Makes room for one more point (growing the array when fewer than 50 records are
// free) and writes a cleared record after the last point with the end record
// behind it. Returns the new record's index (count + 1; the caller raises
// g_RndCount and fills the record), or 0 when the array cannot grow. Only the
// screen position (0, 0) is served so far: the record keeps X = Y = Z = 0.
int32_t AppendPointAtScreenPos(int x, int y);
