#pragma once
// The region editor's selections made on the main view: a click, a screen
// rectangle, and the sphere and cone placed on the point under the cursor,
// through the view's projection.

#include "platform/base/Win32Types.h"
#include "points/RegionSelect.h"

#include <cstdint>

// ChooseScreenPoint over the points in play in the main view (client pixels).
int32_t PickBlockSelectPoint(int x, int y, int radius);
// Points in play inside the client rectangle (corners in any order) get the
// selection bits; returns how many.
int32_t MarkPointsInScreenRect(POINT a, POINT b);

// One selection gesture ended at current after dragLength pixels from press:
// a drag longer than REGION_CLICK_MAX_DRAG selects by rectangle; otherwise the
// cone (on the anchor, else on the point picked), the sphere, or the one point
// nearest the click. Clears RND_STATE_BATCH on the points in play first.
// Returns the number of points marked.
int32_t SelectByShape(stRegionShape& shape, POINT press, POINT current, int dragLength);
// After a cone handle was released (grabbed 1..5, or 0 after the angle was
// typed): the last batch is taken back and the cone selects again at its
// anchor. grabbed 6: the centre was dragged to the point under current and
// the cone is swept from there back to the old anchor.
int32_t SelectSweptCone(stRegionShape& shape, int grabbed, POINT current);
