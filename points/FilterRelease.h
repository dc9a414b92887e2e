#pragma once
// The clean-up of the windows' state after a point filter deleted or moved
// points: what refers to old point indices goes.

// After points were deleted or moved to other indices: the outline, the TIN,
// the picks and the undo history refer to old indices and go; the TIN work
// mark and the state byte of every point are cleared; the points, the outline
// and the TIN count as changed (g_DataModified 1).
void ReleaseOutlineAndTin();
