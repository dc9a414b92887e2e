#pragma once
// How many leading random points are in play while the region editor holds the
// others back.

#include <cstdint>

// 0: every point; 0 < k < g_RndCount: only points 1..k are drawn, picked and marked.
extern int32_t g_VisiblePointCount;
