#pragma once
// The slice contours held in memory drawn into g_RenderTarget, in plan or in 3D
// at their own levels.

// Every stored slice contour in its colour: ground 50, storage 51, undecided or
// not in use 21, and the highlighted one (g_SliceHighlight) and the marked ones
// 22 over every other rule. A segment is drawn when both of its ends project
// (in 3D: in front of the eye and within the far limit; both views: within the
// projection's clip rectangle); one with an end that does not is left out, not
// clipped. Nothing without a block.
void DrawSliceContours();
