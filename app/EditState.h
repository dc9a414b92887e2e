#pragma once
// What the editing tools are doing: the state words of the interaction modes and
// the picked points that the view highlights.

#include <cstdint>

extern int32_t g_EditOp;            // operation of the current mode; 0 none
extern int32_t g_EditSubOp;         // step within g_EditOp (IP tools: 1 place, 2 edit, 3 delete, 4 insert; mesh frame: the handle)
extern int32_t g_RndEditMode;       // active random-point edit; 0 none
extern int32_t g_TriEditMode;       // active outline, hole or TIN edit; 0 none
extern int32_t g_PickPointA;        // first picked point of the current chain; 0 none
extern int32_t g_PickPointB;        // end point of a stretch; 0 none
extern int32_t g_PickPointC;        // third and fourth picks (a selected line's apexes); 0 none
extern int32_t g_PickPointD;
extern int32_t g_PickHoleA;         // the two picks of the hole and line-flip modes; 0 none
extern int32_t g_PickHoleB;
extern int32_t g_RndListSel;        // the point selected in the point list; 0 none (the view marks it)

// The three state words to 0 (every command that starts a new task does this).
void ClearEditState();
// The four picked points A to D to 0.
void ClearPickedPoints();
