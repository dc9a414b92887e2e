#pragma once
// The contour level being traced, shown by the progress window while contours run.

extern double g_ContourCurrentLevel;
