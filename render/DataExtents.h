#pragma once
// Where the loaded data lie: one box over the random points, the alignments, the
// background drawing, the placed main image and the mesh, with the elevation
// range of the points, the mesh and the TIN; optionally the view fitted to it
// and the elevation-colouring defaults reset.

#include <cstdint>

constexpr double EXTENTS_MARGIN = 1.2;        // size = margin x the largest extent
constexpr double EXTENTS_MIN_SIZE = 0.001;    // a smaller size becomes 1
constexpr double FIT_SCALE_PIXELS = 512.0;    // a fit shows the size over this many pixels

// Results; the lowest and highest elevation are DataMinZ and DataMaxZ of
// g_ElevColorParams.
extern double g_DataCenterX, g_DataCenterY, g_DataCenterZ;
extern double g_DataZRange[2];                // lowest, highest; 0, 0 while none is known

// keepView 0: also centre the plan view on the data at 512 pixels per size and
// reset the colouring defaults; non-zero: keep both.
void CalcDataExtents(int keepView);
// After point i was entered or edited: refits (keeping the view) when it lies
// outside the central square of the box, then widens g_RndZMin / g_RndZMax
// when the point is in use (both its first and second flags 0).
void UpdateExtentsForPoint(int32_t i);
