#pragma once
// What the editing tools are doing: the state word of the outline, hole and TIN
// tools and the two picked points that the view highlights.

#include <cstdint>

extern int32_t g_TriEditMode;       // active outline, hole or TIN edit; 0 none
extern int32_t g_PickPointA;        // first picked point of the current chain; 0 none
extern int32_t g_PickPointB;        // end point of a stretch; 0 none
