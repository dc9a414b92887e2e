#include "points/RegionSelect.h"

#include "app/DataStore.h"
#include "app/StartValues.h"
#include "points/RegionRange.h"
#include "points/VisiblePoints.h"
#include "render/ViewProjection.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr uint8_t SKIP_BITS = RND_STATE_OUTLINE | RND_STATE_OUT_OF_RANGE;
constexpr double PI = 3.14159265358979323846;
constexpr double ON_AXIS_R2 = 1e-8;
constexpr double SWEEP_MIN_LENGTH = 1e-9;

inline bool Selectable(const stRndPoint& p) { return (p.state & SKIP_BITS) == 0; }
inline void Mark(stRndPoint& p) { p.state |= RND_STATE_SELECT_BITS; }

// The cone test on a difference d = P - c (world X, Y, Z).
inline bool InCone(double dX, double dY, double dZ, const double* a, double e, double t, bool lowest, double offset)
{
    double b = ApplyRow(a, dX, dY, dZ);
    if (lowest && b - offset < 0) return false;
    b += e;
    if (b < CONE_MIN_AXIAL) return false;
    // d + e a in world axes (a's components are east, up, north).
    const double wX = dX + e * a[2], wY = dY + e * a[0], wZ = dZ + e * a[1];
    const double r2 = wX * wX + wY * wY + wZ * wZ - b * b;
    return std::sqrt(std::max(r2, 0.0)) / b < t || std::fabs(r2) < ON_AXIS_R2;
}

// The cone's apex distance behind the picked point and tan(half angle).
void ConeTerms(const stRegionShape& s, double* e, double* t)
{
    *t = std::tan(s.coneAngle * PI / 180.0);
    *e = s.sphere ? s.radius / *t : 0.0;
}

void PointXYZ(int32_t i, double* out)
{
    out[0] = g_RndPoints[i].X;
    out[1] = g_RndPoints[i].Y;
    out[2] = g_RndPoints[i].Z;
}

int32_t MarkInCone(stRegionShape& s, const double* c)
{
    double e, t;
    ConeTerms(s, &e, &t);
    return MarkPointsInCone(g_RndPoints, RegionPlayCount(), c, s.frame + 3, e, t, s.lowest != 0, s.lowestOffset);
}

}  // namespace

// ---- Shapes ------------------------------------------------------------------------

bool ConeContains(const double* p, const double* c, const double* axis, double e, double t, bool lowest,
                  double offset)
{
    return InCone(p[0] - c[0], p[1] - c[1], p[2] - c[2], axis, e, t, lowest, offset);
}

int32_t MarkPointsInSphere(stRndPoint* points, int32_t n, const double* c, double radius)
{
    const double r2 = radius * radius;
    int32_t count = 0;
#pragma omp parallel for reduction(+ : count) schedule(static)
    for (int32_t i = 1; i <= n; ++i) {
        stRndPoint& p = points[i];
        if (!Selectable(p)) continue;
        const double dX = p.X - c[0], dY = p.Y - c[1], dZ = p.Z - c[2];
        if (dX * dX + dY * dY + dZ * dZ <= r2) {
            Mark(p);
            ++count;
        }
    }
    return count;
}

int32_t MarkPointsInCone(stRndPoint* points, int32_t n, const double* c, const double* axis, double e, double t,
                         bool lowest, double offset)
{
    const double a[3] = {axis[0], axis[1], axis[2]};
    const double cX = c[0], cY = c[1], cZ = c[2];
    int32_t count = 0;
#pragma omp parallel for reduction(+ : count) schedule(static)
    for (int32_t i = 1; i <= n; ++i) {
        stRndPoint& p = points[i];
        if (Selectable(p) && InCone(p.X - cX, p.Y - cY, p.Z - cZ, a, e, t, lowest, offset)) {
            Mark(p);
            ++count;
        }
    }
    return count;
}

int32_t MarkPointsInSweptCone(stRndPoint* points, int32_t n, const double* c, const double* axis, double e,
                              double t, bool lowest, double offset, const double* u, double len)
{
    int32_t count = 0;
    for (int32_t i = 1; i <= n; ++i) {
        stRndPoint& p = points[i];
        if (!Selectable(p)) continue;
        const double dX = p.X - c[0], dY = p.Y - c[1], dZ = p.Z - c[2];
        bool in = InCone(dX, dY, dZ, axis, e, t, lowest, offset);
        const double s = u[0] * dX + u[1] * dY + u[2] * dZ;
        if (!in && s > 0 && s < len) in = InCone(dX - s * u[0], dY - s * u[1], dZ - s * u[2], axis, e, t, lowest, offset);
        if (in) {
            Mark(p);
            ++count;
        }
    }
    return count;
}

// ---- Picking on the screen ---------------------------------------------------------

int32_t ChooseScreenPoint(const stScreenProbe* probes, int32_t n, int x, int y, int radius)
{
    int32_t taken = 0;
    double takenKey = 0;
    for (int32_t i = 1; i <= n; ++i) {
        const stScreenProbe& q = probes[i];
        if (!q.visible) continue;
        const int m = std::abs(q.sx - x) + std::abs(q.sy - y);
        if (m > radius) continue;
        if (m > REGION_NEAR_PIXELS || taken == 0 || q.key <= takenKey) {
            taken = i;
            takenKey = q.key;
            radius = std::max(m, REGION_NEAR_PIXELS);   // the near ones still compete by key
        }
    }
    return taken;
}

int32_t RegionPlayCount()
{
    if (!g_RndPoints) return 0;
    return (g_VisiblePointCount > 0 && g_VisiblePointCount < g_RndCount) ? g_VisiblePointCount : g_RndCount;
}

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
        q.visible = ProjectPointXY(vp, w, &sx, &sy) == 0;
        q.sx = sx;
        q.sy = sy;
        q.key = vp->is3D ? (p.Y - vp->eyeY) * r[6] + (p.Z - vp->eyeZ) * r[7] + (p.X - vp->eyeX) * r[8] : p.Z;
    }
    return ChooseScreenPoint(probes.data(), n, x, y, radius);
}

int32_t MarkPointsInScreenRect(POINT a, POINT b)
{
    const int32_t n = RegionPlayCount();
    const RECT clip{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN, &clip);
    int32_t count = 0;
    for (int32_t i = 1; i <= n; ++i) {
        stRndPoint& p = g_RndPoints[i];
        const double w[3] = {p.X, p.Y, p.Z};
        int sx = 0, sy = 0;
        if (Selectable(p) && ProjectPointXY(&g_ViewProj, w, &sx, &sy) == 0) {
            Mark(p);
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
        if (s.lowest) s.centre[2] += s.radius + s.lowestOffset;
        s.shown = 1;
        g_RedrawFlags = -1;
        return MarkPointsInSphere(g_RndPoints, n, s.centre, s.radius);
    }
    if (!s.cone) {
        const int32_t p = PickBlockSelectPoint(current.x, current.y, REGION_CLICK_RADIUS);
        if (p == 0 || !Selectable(g_RndPoints[p])) return 0;
        Mark(g_RndPoints[p]);
        g_RedrawFlags = -1;
        return 1;
    }
    const int32_t p = PickBlockSelectPoint(current.x, current.y, REGION_SHAPE_RADIUS);
    s.shown = 0;
    const int32_t at = s.anchor > 0 && s.anchor <= g_RndCount ? s.anchor : p;
    if (at == 0) return 0;
    s.anchor = at;
    s.shown = 1;
    PointXYZ(at, s.centre);
    g_RedrawFlags = -1;
    return MarkInCone(s, s.centre);
}

int32_t SelectSweptCone(stRegionShape& s, int grabbed, POINT current)
{
    if (!s.cone || s.anchor < 1 || s.anchor > g_RndCount) return 0;
    const int32_t n = RegionPlayCount();
    if (grabbed < 6) {
        for (int32_t i = 1; i <= n; ++i)
            if (g_RndPoints[i].state & RND_STATE_BATCH)
                g_RndPoints[i].state &= static_cast<uint8_t>(~RND_STATE_SELECT_BITS);
        return SelectByShape(s, current, current, 0);
    }
    const int32_t q = PickBlockSelectPoint(current.x, current.y, REGION_CLICK_RADIUS);
    if (q < 1 || q == s.anchor) return 0;
    double from[3], c[3];
    PointXYZ(s.anchor, from);
    PointXYZ(q, c);
    double u[3] = {from[0] - c[0], from[1] - c[1], from[2] - c[2]};
    const double len = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    if (len < SWEEP_MIN_LENGTH) return 0;
    for (double& v : u) v /= len;
    double e, t;
    ConeTerms(s, &e, &t);
    s.anchor = q;
    s.shown = 1;
    std::copy(c, c + 3, s.centre);
    g_RedrawFlags = -1;
    return MarkPointsInSweptCone(g_RndPoints, n, c, s.frame + 3, e, t, s.lowest != 0, s.lowestOffset, u, len);
}
