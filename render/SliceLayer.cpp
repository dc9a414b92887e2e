// Drawing of the slice contours: a walk over the block's records, one colour a
// contour, its segments projected end to end.

#include "SliceLayer.h"

#include "ColorTable.h"
#include "RenderTarget.h"
#include "ViewProjection.h"
#include "contour/ContourState.h"
#include "contour/SliceContours.h"

#include <algorithm>
#include <cstdint>

namespace {

int SliceColorEntry(const stSliceContour& c, int32_t number)
{
    int entry = c.attribute == SLICE_ATTR_UNDECIDED ? PAL_SLICE_OFF
                : c.attribute == SLICE_ATTR_STORAGE ? PAL_CONTOUR_INDEX
                                                    : PAL_CONTOUR;
    if (c.quantityUse == SLICE_USE_INVALID) entry = PAL_SLICE_OFF;
    if (number == g_SliceHighlight || c.mark) entry = PAL_SLICE_MARKED;
    return entry;
}

// Points 1..n of a contour at its level, each segment with both ends projected.
void DrawSlicePolyline(const stViewProj* vp, const stSliceContour& c, int32_t n, uint32_t color)
{
    const stSlicePoint* p = SliceContourPoints(&c);
    POINT prev{};
    bool prevShown = false;
    for (int32_t k = 1; k <= n; ++k) {
        const double world[3] = {p[k].X, p[k].Y, c.level};
        POINT s{};
        const bool shown = ProjectPoint(vp, world, &s) == 0;
        if (shown && prevShown) DrawFrameLinePts(prev, s, color);
        prev = s;
        prevShown = shown;
    }
}

}  // namespace

void DrawSliceContours()
{
    SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN);
    CSliceBlockLock lock;
    char* block = lock.Block();
    if (!block) return;
    const uint32_t* pal = g_DisplayPixelColors;
    // A contour's records must lie within the block; its points within its records.
    int32_t record = 1;
    for (int32_t i = 1; i <= g_SliceContourCount; ++i) {
        if (record >= g_SliceContourCapacity) break;
        const auto* c = reinterpret_cast<const stSliceContour*>(block + static_cast<size_t>(record) * SLICE_RECORD_BYTES);
        const int32_t records = std::max(c->continuation, 0) + 1;
        if (record + records > g_SliceContourCapacity) break;
        const int32_t n = std::min(c->pointCount, records * SLICE_POINTS_PER_RECORD - 1);
        DrawSlicePolyline(&g_ViewProj, *c, n, pal[SliceColorEntry(*c, i)]);
        record += records;
    }
}
