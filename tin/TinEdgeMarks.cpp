// The attribute marks of the points that end hole lines.

#include "Tin.h"

#include "app/DataStore.h"

#include <atomic>
#include <cstdlib>

void ResetTinEdgeMarks()
{
    if (!g_RndPoints) return;
    stRndPoint* pts = g_RndPoints;
    const int32_t points = g_RndCount;
#pragma omp parallel for schedule(static)
    for (int32_t i = 1; i <= points; ++i) pts[i].attr = 0;
    if (!g_TriLines) return;
    stTriLine* lines = g_TriLines;
    const int32_t count = g_TriLineCount;
    // Lines share end points: the marks are written atomically (every writer writes 1).
#pragma omp parallel for schedule(static)
    for (int32_t i = 1; i <= count; ++i) {
        stTriLine& l = lines[i];
        l.flag = 0;
        for (const int32_t v : {l.start, l.end}) {
            const int32_t p = std::abs(v);
            if (v < 0 && v != TRI_NO_SIDE && p <= points)
                std::atomic_ref<uint8_t>(pts[p].attr).store(1, std::memory_order_relaxed);
        }
    }
}
