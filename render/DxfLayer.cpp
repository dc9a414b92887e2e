// The background drawing: polylines, points and texts of the DXF store in the
// colours of their DXF colour numbers, with what the DXF information panel
// picked highlighted, and the crossing points it found.

#include "SceneLayers.h"

#include "ColorTable.h"
#include "LayerDraw.h"
#include "ProjectionInline.h"
#include "RenderTarget.h"
#include "app/DataStore.h"
#include "app/StartValues.h"
#include "app/TextHelpers.h"
#include "dxf/DxfPicks.h"
#include "dxf/DxfStore.h"
#include "platform/kernel/GlobalMemory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

using namespace projection_detail;

namespace {

constexpr int PAL_DXF_PICKED = PAL_TIN_HOLE;    // picked and selected parts
constexpr uint32_t CROSS_POINT_COLOR = 0x00FFFF;
constexpr int CROSS_ARM = 8;
constexpr double MIN_TEXT_PIXELS = 3.0;

// The colour of a record by its DXF colour number: numbers 0..15 have their own
// palette entries, larger ones share the first.
uint32_t DxfColor(const stDxfVertex& v)
{
    // Selection overrides the record's own colour. Otherwise the sign is dropped, since it only
    // marks a hidden layer: -3 takes the same entry as 3, and 16 falls back to the first.
    if (v.selected) return g_DisplayPixelColors[PAL_DXF_PICKED];
    const int L = std::abs(v.colour);
    return g_DisplayPixelColors[L < PAL_DXF_COUNT ? PAL_DXF + L : PAL_DXF];
}

bool Hidden(const stDxfVertex& v) { return !g_ShowHiddenDxfLayers && v.colour < 0; }

// The default of -1 to -1 holds no record, because records are numbered from 1.
struct Range {
    int32_t first = -1, last = -1;
    bool Holds(int32_t i) const { return i >= first && i <= last; }
};

// An unchecked entry, or one past the end of the list, gives the empty range and so highlights
// nothing.
Range EntryRange(size_t k)
{
    if (k >= g_DxfEditList.size() || !g_DxfEditList[k].checked) return {};
    return {g_DxfEditList[k].first, g_DxfEditList[k].last};
}

void Dot(const stViewProj* vp, const stDxfVertex& v, uint32_t color)
{
    int x, y, s;
    if (ProjectWorldPoint(vp, v.X, v.Y, v.Z, &x, &y, &s)) PutTargetPoint(&g_RenderTarget, x, y, color, g_RndDotSize);
}

void Segment(const stViewProj* vp, const stDxfVertex& a, const stDxfVertex& b, uint32_t color)
{
    DrawWorldSegment(vp, a.X, a.Y, a.Z, b.X, b.Y, b.Z, color);
}

// In both views the text is followed by a dot at its insertion point. A text that cannot be
// projected, or is too small in 3D, gets neither. The text calls take Y before X, unlike the
// projection calls.
void DrawText(const stViewProj* vp, const stDxfVertex& v, uint32_t color)
{
    const stDxfGeoref& g = g_DxfGeoref;
    const bool transformed = g.inForce == 1;
    char text[DXF_TEXT_BYTES + 1];
    // The stored field may be full with no terminator, so a copy one byte longer is closed here.
    std::memcpy(text, v.text, DXF_TEXT_BYTES);
    text[DXF_TEXT_BYTES] = 0;
    if (g_ShiftLabelToggle) DropDoubleByteChars(text);
    int32_t x = 0, y = 0;
    if (!vp->is3D) {
        if (ProjectPlan(vp, v.X, v.Y, &x, &y) != 0) return;
        const double angle = transformed ? v.textAngle - g.rotationDeg : v.textAngle;
        DrawWorldText(text, color, v.Y, v.X, v.textHeight * g.scale, 0.0, angle, 0.0);
    } else {
        float depth = 0.0f;
        if (ProjectXYZDepth(vp, v.X, v.Y, v.Z, &x, &y, &depth) != 0) return;
        // Pixels per world unit at the text: constant in the side view, shrinking with depth in
        // perspective. With focal 800 and depth 400 it is 2, so a text 1.5 high reaches just 3
        // pixels and is dropped.
        const double perMetre = vp->sideView ? vp->scale : vp->focal / depth;
        if (perMetre * v.textHeight <= MIN_TEXT_PIXELS) return;
        const double height = transformed ? v.textHeight * g.scale : v.textHeight;
        DrawWorldText3D(text, color, v.Y, v.X, v.Z, height, 0.0, v.textAngle);
    }
    PutTargetPoint(&g_RenderTarget, x, y, color, g_RndDotSize);
}

void DrawCrossPoints(const stViewProj* vp)
{
    for (const stDxfCrossPoint& p : g_DxfCrossPoints) {
        // In 3D the marks follow the 3D projection, at the point's elevation.
        int x, y, s;
        if (!ProjectWorldPoint(vp, p.x, p.y, p.z, &x, &y, &s)) continue;
        if (x > 0 && y > 0 && x < vp->screenWidth && y < vp->screenHeight) PutFrameDot3x3(x, y, CROSS_POINT_COLOR);
    }
}

}  // namespace

// Walks the records once, carrying the previous polyline vertex and the current highlighted range
// along, then draws the single pick and the crossing points on top.
void DrawBackgroundDxf()
{
    if (g_DxfVertexCount <= 0) return;
    stViewProj* vp = &g_ViewProj;
    SetupViewProjection(vp, VIEW_MODE_SCREEN);
    const uint32_t* pal = g_DisplayPixelColors;
    const bool picked = !g_DxfEditList.empty();
    // With fewer than two list entries the highlight is the palette's picked colour; from two on
    // it is the colour chosen for multiple selection.
    const uint32_t H = g_DxfEditList.size() < 2 ? pal[PAL_DXF_PICKED] : ColorToRgb(g_DxfPick.multiSelColor);
    const stDxfPickState& pick = g_DxfPick;

    auto* verts = g_DxfVertices ? static_cast<const stDxfVertex*>(GlobalLock(g_DxfVertices)) : nullptr;
    if (verts) {
        // Limited by what the memory block can hold, less one for the unused record 0: a block of
        // 101 records allows numbers 1 to 100.
        const int32_t count = std::min<int64_t>(g_DxfVertexCount, GlobalSize(g_DxfVertices) / sizeof(stDxfVertex) - 1);
        size_t entry = 0;
        Range range = EntryRange(0);
        const Range pickRange{pick.first, pick.last};
        int32_t prev = 0;
        for (int32_t i = 1; i <= count; ++i) {
            const stDxfVertex& v = verts[i];
            switch (v.kind) {
            case DXF_KIND_FIRST:
                prev = i;
                if (picked && range.Holds(i)) Dot(vp, v, H);
                break;
            case DXF_KIND_CONTINUE: {
                if (Hidden(v)) break;
                uint32_t color = DxfColor(v);
                if (picked) {
                    // The entry only moves forward, one step at a time, so the list must be in
                    // ascending record order. An empty range ends at -1 and is passed at the next
                    // continuation record.
                    if (i > range.last && entry + 1 < g_DxfEditList.size()) range = EntryRange(++entry);
                    // A segment belongs to the record at its end, so the one ending at the range's
                    // first record lies before the range. For 10 to 13, the segments ending at 11,
                    // 12 and 13 are highlighted, while the dots cover 10 to 13.
                    if (i > range.first && i <= range.last) color = H;
                }
                if (prev > 0) Segment(vp, verts[prev], v, color);
                // With a multi-selection only its ranges get vertex dots; without one the picked
                // element does, unless everything is selected.
                if (picked ? range.Holds(i) : (pickRange.Holds(i) && !pick.selectAll))
                    Dot(vp, v, picked ? H : pal[PAL_DXF_PICKED]);
                prev = i;
                break;
            }
            case DXF_KIND_POINT:
                if (Hidden(v)) break;
                Dot(vp, v, i == pick.record || pick.selectAll == 1 || v.selected ? H : DxfColor(v));
                break;
            case DXF_KIND_TEXT:
                if (Hidden(v)) break;
                DrawText(vp, v, i == pick.record ? H : DxfColor(v));
                break;
            default:
                break;
            }
        }
        // The picked vertex and its element when no multi-selection is shown.
        if (!picked && pick.record >= 1 && pick.record <= count) {
            const stDxfVertex& p = verts[pick.record];
            const uint32_t c = pal[PAL_DXF_PICKED];
            int x, y, s;
            if (ProjectWorldPoint(vp, p.X, p.Y, p.Z, &x, &y, &s)) {
                const stFrameLine h{x - CROSS_ARM, y, x + CROSS_ARM, y, c}, w{x, y - CROSS_ARM, x, y + CROSS_ARM, c};
                DrawTargetLine(&g_RenderTarget, &h);
                DrawTargetLine(&g_RenderTarget, &w);
            }
            // The element is traced again over the normal drawing, without the hidden-layer test.
            // A segment needs a polyline start seen earlier in the range, and a point or text
            // record breaks the chain.
            int32_t traced = 0;
            for (int32_t i = std::max(pick.first, 1); i <= std::min(pick.last, count); ++i) {
                if (verts[i].kind == DXF_KIND_FIRST) {
                    traced = i;
                } else if (verts[i].kind == DXF_KIND_CONTINUE && traced > 0) {
                    Segment(vp, verts[traced], verts[i], c);
                    traced = i;
                } else {
                    traced = 0;
                }
            }
        }
        GlobalUnlock(g_DxfVertices);
    }
    // Outside the lock test, so the crossing points appear even when the vertex block cannot be
    // locked.
    DrawCrossPoints(vp);
}
