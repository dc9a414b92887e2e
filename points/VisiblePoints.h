#pragma once
// Which random points are in play: the leading ones while the region editor holds
// the others back, and whether points marked invalid are drawn.

#include <cstdint>

// 0: every point; 0 < k < g_RndCount: only points 1..k are drawn, picked and marked.
extern int32_t g_VisiblePointCount;

// Non-zero: points whose first file flag is set are not drawn.
extern int32_t g_HideInvalidPoints;
