// Snapping a click; see SnapClick.h.

#include "modes/SnapClick.h"

#include "alignment/SnapRefDlg.h"
#include "app/DataStore.h"
#include "app/PointHeight.h"
#include "app/TerravaView.h"
#include "dxf/DxfStore.h"
#include "modes/ModeBase.h"
#include "render/DxfSnap.h"
#include "render/Picking.h"
#include "render/ViewProjection.h"

// Sets up the shared g_ViewProj for the screen before it projects the point with height 0. p is
// written on success alone, so a caller can preset it with a fallback pixel.
bool PlanViewPixel(double X, double Y, CPoint* p)
{
    SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN);
    const double w[3] = {X, Y, 0};
    int x = 0, y = 0;
    if (ProjectPointXY(&g_ViewProj, w, &x, &y) != 0) return false;
    *p = CPoint(x, y);
    return true;
}

bool SnapClick(CPoint at, stSnapped* s) { return SnapClickTo(g_SnapMode, at, s); }

// Start with a fresh stSnapped: the crossing and free cases leave Z and hasZ as they came in.
bool SnapClickTo(int32_t mode, CPoint at, stSnapped* s)
{
    s->pixel = at;
    int px = at.x, py = at.y;
    switch (mode) {
    case SNAP_DXF_VERTEX: {
        if (g_DxfVertexCount < 1) return false;
        const int32_t v = SnapToDxfVertex(at.x, at.y, &s->X, &s->Y, &px, &py);
        if (v < 1) return false;
        // If the lock fails, the vertex still counts with its plan position, but no height is set.
        if (auto* records = static_cast<const stDxfVertex*>(GlobalLock(g_DxfVertices))) {
            s->Z = records[v].Z;
            s->hasZ = true;
            GlobalUnlock(g_DxfVertices);
        }
        s->pixel = CPoint(px, py);
        return true;
    }
    case SNAP_DXF_LINE:
        if (SnapToDxfLine(at.x, at.y, &s->X, &s->Y, &s->Z, &px, &py) < 1) return false;
        s->pixel = CPoint(px, py);
        return true;
    case SNAP_RANDOM_POINT: {
        const int32_t p = PickNearestPoint(at.x, at.y, MODE_PICK_RADIUS2);
        // Point numbers run from 1 to g_RndCount, so 0 or less means nothing was near enough.
        if (p < 1 || p > g_RndCount) return false;
        const stRndPoint& r = g_RndPoints[p];
        s->X = r.X, s->Y = r.Y, s->Z = r.Z;
        // A point without a height gives its place alone: its placeholder 0 is no height.
        s->hasZ = !RndPointWithoutHeight(r);
        SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN);
        const double w[3] = {r.X, r.Y, r.Z};
        // Moves the mark from the clicked pixel onto the point itself; a point that does not
        // project keeps the clicked pixel.
        if (ProjectPointXY(&g_ViewProj, w, &px, &py) == 0) s->pixel = CPoint(px, py);
        return true;
    }
    case SNAP_DXF_INTERSECTION: {
        double xy[2] = {}, z12[2] = {};
        if (SnapToDxfIntersection(at, xy, z12) < 1) return false;
        s->X = xy[0], s->Y = xy[1];
        // The result can be ignored, because on failure the pixel keeps the click position set at
        // the top.
        PlanViewPixel(s->X, s->Y, &s->pixel);
        return true;
    }
    default:
        ViewPixelToWorld(at.x, at.y, &s->X, &s->Y);
        return true;
    }
}
