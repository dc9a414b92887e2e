#pragma once
// The list work of StepBackPick (PickLists.h) without the view: what the step
// back drops from the pick list of the running tool, and which point the view
// should then show.

#include <cstdint>

// The outline input had nothing to take back: nothing changed, no repaint.
constexpr int32_t PICK_STEP_NONE = -1;

// Drops the last pick of the running tool (as StepBackPick describes). The new
// last point of the chain or outline, which the view should show; 0 when there
// is none (or the outline's ring was only opened again); PICK_STEP_NONE when
// the outline input had no point.
int32_t DropLastPickOfTool();
