#pragma once
// The valid/invalid region editor's shapes over the main view: the selection
// sphere or cone at its point with the cone's handles, and the processing
// range (circle or band) with its centre line, sides, end marks and marker.
// Drawn straight onto the view; the next full paint takes it away.

#include "platform/afx/Afx.h"
#include "points/RegionSelect.h"

#include <cstdint>

constexpr COLORREF REGION_OVERLAY_PEN = RGB(255, 128, 192);
constexpr double REGION_CONE_LENGTH_SHARE = 0.15;   // cone axis length as a share of the view width
constexpr double REGION_RANGE_MIN_DRAWN = 0.1;      // a narrower range is drawn 1 m wide

// The editor's shape s and the processing range on dc. shownPoint is the
// point the editor shows (0 none); it and the range points go back to 0 when
// a range point no longer exists.
void DrawRegionShapes(CDC* dc, const stRegionShape& s, int32_t* shownPoint);
