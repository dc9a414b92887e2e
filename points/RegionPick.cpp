/*
 * Turns mouse gestures on the main view into selection bits. SelectByShape handles a finished
 * gesture: it starts a new batch, then marks by rectangle, sphere, single point or cone.
 * SelectSweptCone handles a released cone handle, going back through SelectByShape unless the
 * centre itself was dragged. The cone's anchor point lives in the shape and carries over between
 * calls. Picking and rectangle marking both set up the shared g_ViewProj with their own clip
 * rectangle before projecting.
 */
#include "points/RegionPick.h"

#include "app/DataStore.h"
#include "app/StartValues.h"
#include "points/RegionRange.h"
#include "render/ViewProjection.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr double SWEEP_MIN_LENGTH = 1e-9;   // shorter drags of the centre sweep nothing

void PointXYZ(int32_t i, double* out)
{
    out[0] = g_RndPoints[i].X;
    out[1] = g_RndPoints[i].Y;
    out[2] = g_RndPoints[i].Z;
}

}  // namespace

// ---- Picking on the screen ---------------------------------------------------------

int32_t PickBlockSelectPoint(int x, int y, int radius)
{
    const int32_t n = RegionPlayCount();
    if (n < 1) return 0;
    stViewProj* vp = &g_ViewProj;
    const RECT clip{0, 0, g_ViewWidth - 1, g_ViewHeight - 1};
    SetupViewProjection(vp, VIEW_MODE_SCREEN, &clip);
    std::vector<stScreenProbe> probes(static_cast<size_t>(n) + 1);
    const double* r = vp->rotMatrix;
    for (int32_t i = 1; i <= n; ++i) {
        const stRndPoint& p = g_RndPoints[i];
        stScreenProbe& q = probes[static_cast<size_t>(i)];
        const double w[3] = {p.X, p.Y, p.Z};
        int sx = 0, sy = 0;
        // A return of 0 means the point projects inside the clip rectangle.
        q.visible = ProjectPointXY(vp, w, &sx, &sy) == 0;
        q.sx = sx;
        q.sy = sy;
        // In 3D the key is the offset from the eye along one matrix row, whose elements pair with
        // Y, Z and X in that order; otherwise it is the elevation.
        q.key = vp->is3D ? (p.Y - vp->eyeY) * r[6] + (p.Z - vp->eyeZ) * r[7] + (p.X - vp->eyeX) * r[8] : p.Z;
    }
    return ChooseScreenPoint(probes.data(), n, x, y, radius);
}

int32_t MarkPointsInScreenRect(POINT a, POINT b)
{
    const int32_t n = RegionPlayCount();
    // The rectangle itself is the clip area, so the projection decides what is inside. A drag from
    // (300, 200) to (100, 50) gives left 100, top 50, right 300, bottom 200.
    const RECT clip{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN, &clip);
    int32_t count = 0;
    for (int32_t i = 1; i <= n; ++i) {
        stRndPoint& p = g_RndPoints[i];
        const double w[3] = {p.X, p.Y, p.Z};
        int sx = 0, sy = 0;
        if (RegionSelectable(p) && ProjectPointXY(&g_ViewProj, w, &sx, &sy) == 0) {
            MarkRegionPoint(p);
            ++count;
        }
    }
    return count;
}

// ---- Gestures ----------------------------------------------------------------------

int32_t SelectByShape(stRegionShape& s, POINT press, POINT current, int dragLength)
{
    if (!s.frameSet) {
        const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        std::copy(identity, identity + 9, s.frame);
        s.frameSet = 1;
    }
    const int32_t n = RegionPlayCount();
    // Done even if the gesture then hits nothing; points selected earlier keep RND_STATE_SELECTED.
    for (int32_t i = 1; i <= n; ++i) g_RndPoints[i].state &= static_cast<uint8_t>(~RND_STATE_BATCH);

    if (dragLength > REGION_CLICK_MAX_DRAG) {
        const int32_t count = MarkPointsInScreenRect(press, current);
        if (count) g_RedrawFlags = -1;
        s.shown = s.anchor = 0;
        return count;
    }
    if (s.sphere && !s.cone) {
        const int32_t p = PickBlockSelectPoint(current.x, current.y, REGION_SHAPE_RADIUS);
        s.shown = s.anchor = 0;
        if (p == 0) return 0;
        PointXYZ(p, s.centre);
        // Lifts the centre so that the picked point sets the sphere's bottom: at Z 10 with radius
        // 2 and offset 0.5 the centre is at 12.5 and the bottom at 10.5.
        if (s.lowest) s.centre[2] += s.radius + s.lowestOffset;
        s.shown = 1;
        g_RedrawFlags = -1;
        return MarkPointsInSphere(g_RndPoints, n, s.centre, s.radius);
    }
    if (!s.cone) {
        const int32_t p = PickBlockSelectPoint(current.x, current.y, REGION_CLICK_RADIUS);
        if (p == 0 || !RegionSelectable(g_RndPoints[p])) return 0;
        MarkRegionPoint(g_RndPoints[p]);
        g_RedrawFlags = -1;
        return 1;
    }
    const int32_t p = PickBlockSelectPoint(current.x, current.y, REGION_SHAPE_RADIUS);
    s.shown = 0;
    // An existing anchor wins over the point under the cursor. The upper bound rejects a number
    // left over from before points were deleted.
    const int32_t at = s.anchor > 0 && s.anchor <= g_RndCount ? s.anchor : p;
    if (at == 0) return 0;
    s.anchor = at;
    s.shown = 1;
    PointXYZ(at, s.centre);
    g_RedrawFlags = -1;
    return MarkPointsInShapeCone(s, s.centre);
}

int32_t SelectSweptCone(stRegionShape& s, int grabbed, POINT current)
{
    if (!s.cone || s.anchor < 1 || s.anchor > g_RndCount) return 0;
    const int32_t n = RegionPlayCount();
    if (grabbed < 6) {
        // SelectByShape drops only the batch bit, so without this loop the previous cone's points
        // would stay selected.
        for (int32_t i = 1; i <= n; ++i)
            if (g_RndPoints[i].state & RND_STATE_BATCH)
                g_RndPoints[i].state &= static_cast<uint8_t>(~RND_STATE_SELECT_BITS);
        // A drag length of 0 keeps this out of the rectangle branch.
        return SelectByShape(s, current, current, 0);
    }
    const int32_t q = PickBlockSelectPoint(current.x, current.y, REGION_CLICK_RADIUS);
    if (q < 1 || q == s.anchor) return 0;
    double from[3], c[3];
    PointXYZ(s.anchor, from);
    PointXYZ(q, c);
    double u[3] = {from[0] - c[0], from[1] - c[1], from[2] - c[2]};
    const double len = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    // Two different points can share a position, which would make the division below fail.
    if (len < SWEEP_MIN_LENGTH) return 0;
    // Unit direction from the new centre back to the old anchor: anchor (0, 0, 0) and new centre
    // (3, 4, 0) give (-0.6, -0.8, 0) with len 5.
    for (double& v : u) v /= len;
    double e, t;
    RegionConeTerms(s, &e, &t);
    // Later handle releases work from the new centre.
    s.anchor = q;
    s.shown = 1;
    std::copy(c, c + 3, s.centre);
    g_RedrawFlags = -1;
    return MarkPointsInSweptCone(g_RndPoints, n, c, s.frame + 3, e, t, s.lowest != 0, s.lowestOffset, u, len);
}
