// Positions taken from the background drawing under a click.

#include "render/DxfSnap.h"

#include "app/DataStore.h"
#include "app/PlaneGeometry.h"
#include "app/StartValues.h"
#include "dxf/DxfStore.h"
#include "platform/kernel/GlobalMemory.h"
#include "render/ViewProjection.h"
#include "render/ViewState.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int64_t VERTEX_PICK_D2 = 4800;
constexpr double INTERSECTION_PIXELS = 100;

// The store locked for one search.
class CLockedStore {
public:
    CLockedStore() : m_v(g_DxfVertexCount > 0 ? static_cast<stDxfVertex*>(GlobalLock(g_DxfVertices)) : nullptr) {}
    ~CLockedStore()
    {
        if (m_v) GlobalUnlock(g_DxfVertices);
    }
    CLockedStore(const CLockedStore&) = delete;
    CLockedStore& operator=(const CLockedStore&) = delete;
    explicit operator bool() const { return m_v != nullptr; }
    const stDxfVertex& operator[](int32_t i) const { return m_v[i]; }
    // Record i ends a segment (i - 1, i).
    bool EndsSegment(int32_t i) const
    {
        return i > 1 && m_v[i].kind == DXF_KIND_CONTINUE &&
               (m_v[i - 1].kind == DXF_KIND_FIRST || m_v[i - 1].kind == DXF_KIND_CONTINUE);
    }

private:
    stDxfVertex* m_v;
};

void ScreenToWorld(int sx, int sy, double* X, double* Y)
{
    const double scale = g_ViewScale > 0 ? g_ViewScale : 1;
    *Y = (sx - g_ViewProj.screenCenterX) / scale + g_ViewCenterY;
    *X = (g_ViewProj.screenCenterY - sy) / scale + g_ViewCenterX;
}

void WorldToScreen(double X, double Y, int* px, int* py)
{
    *px = int((Y - g_ViewCenterY) * g_ViewScale) + g_ViewProj.screenCenterX;
    *py = g_ViewProj.screenCenterY - int((X - g_ViewCenterX) * g_ViewScale);
}

// Closeness of click C to segment ab: |ab| / (|aC| + |bC|), 1 on the segment;
// 0 when the segment is far from the click.
double Closeness(const stDxfVertex& a, const stDxfVertex& b, double cX, double cY)
{
    const double near = 2500 / (g_ViewScale > 0 ? g_ViewScale : 1);
    if ((a.X - cX) * (b.X - cX) > near || (a.Y - cY) * (b.Y - cY) > near) return 0;
    const double sum = std::hypot(b.X - cX, b.Y - cY) + std::hypot(a.X - cX, a.Y - cY);
    return sum > 0 ? std::hypot(b.X - a.X, b.Y - a.Y) / sum : 1;
}

struct stScreenProjection {
    stScreenProjection() { SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN); }
    ~stScreenProjection() { SetupViewProjection(&g_ViewProj, VIEW_MODE_CENTRED); }
    // Screen position of a record; false when it is not shown.
    bool Project(const stDxfVertex& r, POINT* at) const
    {
        const double world[3] = {r.X, r.Y, r.Z};
        return ProjectPoint(&g_ViewProj, world, at) == 0 && at->x >= 0 && at->y >= 0 &&
               at->x <= g_ViewProj.screenWidth && at->y <= g_ViewProj.screenHeight;
    }
    // Screen ends of the part of segment ab in the view; false when none of it is.
    // A line whose ends lie off the view (a zoomed-in view) still counts by its shown part.
    bool ProjectShownPart(const stDxfVertex& a, const stDxfVertex& b, POINT* pa, POINT* pb) const
    {
        if (!g_ViewProj.is3D) {
            const double p[2] = {a.X, a.Y}, q[2] = {b.X, b.Y};
            return ClipProjectSegment2D(&g_ViewProj, p, q, pa, pb) == 0;
        }
        return ClipProjectSegment3D(&g_ViewProj, a.X, a.Y, a.Z, b.X, b.Y, b.Z, pa, pb) != SEGMENT_OUTSIDE_3D;
    }
};

}  // namespace

int32_t SnapToDxfVertex(int sx, int sy, double* X, double* Y, int* px, int* py)
{
    *X = *Y = 0;
    *px = *py = 0;
    CLockedStore v;
    if (!v) return 0;
    const stScreenProjection projection;
    int32_t best = 0;
    int64_t bestD2 = VERTEX_PICK_D2;
    for (int32_t i = 1; i <= g_DxfVertexCount; ++i) {
        POINT at;
        if (!projection.Project(v[i], &at)) continue;
        const int64_t dx = at.x - sx, dy = at.y - sy;
        const int64_t d2 = dx * dx + dy * dy;
        if (d2 < bestD2) {
            bestD2 = d2;
            best = i;
            *px = at.x, *py = at.y;
        }
    }
    if (best) *X = v[best].X, *Y = v[best].Y;
    return best;
}

namespace {

// The foot of (pX, pY) on the line of segment ab, its elevation along the segment
// and its screen position.
void FootOnSegment(const stDxfVertex& a, const stDxfVertex& b, double pX, double pY, double* X, double* Y,
                   double* Z, int* px, int* py)
{
    double dist;
    DistPointToLine(a.X, a.Y, b.X, b.Y, pX, pY, &dist, X, Y);
    const double len = std::hypot(b.X - a.X, b.Y - a.Y);
    *Z = len > 1e-7 ? a.Z + std::hypot(*X - a.X, *Y - a.Y) / len * (b.Z - a.Z) : a.Z;
    WorldToScreen(*X, *Y, px, py);
}

// The 3D view: the segment whose picture passes nearest the click (within 10
// pixels of its line, the foot on it), and the point of it under the click.
int32_t SnapToDxfLine3D(const CLockedStore& v, int sx, int sy, double* X, double* Y, double* Z, int* px, int* py)
{
    const stScreenProjection projection;
    int32_t best = 0;
    double bestDist = 0, bestT = 0;
    for (int32_t i = 2; i <= g_DxfVertexCount; ++i) {
        if (!v.EndsSegment(i)) continue;
        const stDxfVertex &a = v[i - 1], &b = v[i];
        POINT ca, cb;
        if (ClipProjectSegment3D(&g_ViewProj, a.X, a.Y, a.Z, b.X, b.Y, b.Z, &ca, &cb) == SEGMENT_OUTSIDE_3D) continue;
        int ax, ay, bx, by;
        float da = 0, db = 0;
        ProjectXYZDepth(&g_ViewProj, a.X, a.Y, a.Z, &ax, &ay, &da);
        ProjectXYZDepth(&g_ViewProj, b.X, b.Y, b.Z, &bx, &by, &db);
        if (ax == bx && ay == by) continue;
        double dist, fx, fy;
        int pos = SEG_POS_OUTSIDE;
        DistPointToSegment(ax, ay, bx, by, sx, sy, 10, &dist, &fx, &fy, &pos);
        if (pos == SEG_POS_OUTSIDE || (best != 0 && dist >= bestDist)) continue;
        // The fraction on the screen, then along the segment: depths undo the perspective.
        const double len2 = double(bx - ax) * (bx - ax) + double(by - ay) * (by - ay);
        const double ts = std::clamp(((sx - ax) * double(bx - ax) + (sy - ay) * double(by - ay)) / len2, 0.0, 1.0);
        const double w = ts * da + (1 - ts) * db;
        best = i;
        bestDist = dist;
        bestT = da > 0 && db > 0 && w > 0 ? ts * da / w : ts;
    }
    if (!best) return 0;
    const stDxfVertex &a = v[best - 1], &b = v[best];
    *X = a.X + bestT * (b.X - a.X);
    *Y = a.Y + bestT * (b.Y - a.Y);
    *Z = a.Z + bestT * (b.Z - a.Z);
    POINT at;
    const double world[3] = {*X, *Y, *Z};
    if (ProjectPoint(&g_ViewProj, world, &at) == 0) *px = at.x, *py = at.y;
    return best;
}

}  // namespace

int32_t SnapToDxfFlatLine(double pX, double pY, double* X, double* Y, double* Z, int* px, int* py)
{
    *X = *Y = *Z = 0;
    *px = *py = 0;
    CLockedStore v;
    if (!v) return 0;
    const double limit = 60 / (g_ViewScale > 0 ? g_ViewScale : 1);
    int32_t best = 0;
    double bestDist = 0;
    for (int32_t i = 2; i <= g_DxfVertexCount; ++i) {
        if (!v.EndsSegment(i)) continue;
        const stDxfVertex &a = v[i - 1], &b = v[i];
        if (std::fabs(a.Z) > 0.0001 || std::fabs(b.Z) > 0.0001) continue;
        double dist, fx, fy;
        int pos = SEG_POS_OUTSIDE;
        DistPointToSegment(a.X, a.Y, b.X, b.Y, pX, pY, 0.01, &dist, &fx, &fy, &pos);
        if (pos == SEG_POS_OUTSIDE || dist >= limit) continue;
        if (best == 0 || dist < bestDist) best = i, bestDist = dist;
    }
    if (best) FootOnSegment(v[best - 1], v[best], pX, pY, X, Y, Z, px, py);
    return best;
}

int32_t SnapToDxfLine(int sx, int sy, double* X, double* Y, double* Z, int* px, int* py)
{
    *X = *Y = *Z = 0;
    *px = *py = 0;
    CLockedStore v;
    if (!v) return 0;
    if (g_View3D) {
        // Lines drawn flat first, where the click meets the plane of the view centre.
        double wX, wY;
        if (PickPointOnPlaneZ(sx, sy, g_ViewCenterZ, &wX, &wY) == PLANE_PICK_HIT)
            if (int32_t flat = SnapToDxfFlatLine(wX, wY, X, Y, Z, px, py)) return flat;
        return SnapToDxfLine3D(v, sx, sy, X, Y, Z, px, py);
    }
    double cX, cY;
    ScreenToWorld(sx, sy, &cX, &cY);
    int32_t best = 0;
    double bestDist = 0;
    for (int32_t i = 2; i <= g_DxfVertexCount; ++i) {
        if (!v.EndsSegment(i)) continue;
        const stDxfVertex &a = v[i - 1], &b = v[i];
        double dist, fx, fy;
        int pos = SEG_POS_OUTSIDE;
        DistPointToSegment(a.X, a.Y, b.X, b.Y, cX, cY, 0.01, &dist, &fx, &fy, &pos);
        if (pos == SEG_POS_OUTSIDE) continue;
        if (best == 0 || dist < bestDist) {
            best = i;
            bestDist = dist;
        }
    }
    if (best) FootOnSegment(v[best - 1], v[best], cX, cY, X, Y, Z, px, py);
    return best;
}

int32_t FindDxfCrossingOnDrag(int32_t first, int sx1, int sy1, int sx2, int sy2, int32_t* elementFirst,
                              int32_t* elementLast, double* X, double* Y, double* distance)
{
    *elementFirst = *elementLast = 0;
    *X = *Y = *distance = 0;
    CLockedStore v;
    if (!v || g_DxfVertexCount < first || first < 1) return 0;
    double x1, y1, x2, y2;
    ScreenToWorld(sx1, sy1, &x1, &y1);
    ScreenToWorld(sx2, sy2, &x2, &y2);
    *elementLast = g_DxfVertexCount;
    int32_t found = 0, start = first;
    for (int32_t i = first; i <= g_DxfVertexCount; ++i) {
        if (v[i].kind == DXF_KIND_FIRST) {
            if (found) break;
            start = i;
        }
        if (i == first || !v.EndsSegment(i)) continue;
        const stDxfVertex &a = v[i - 1], &b = v[i];
        double x = 0, y = 0;
        int miss = 1;
        const int r = IntersectSegments(a.X, a.Y, b.X, b.Y, x1, y1, x2, y2, 0, 0.00001, 0.00001, &x, &y, &miss);
        if (r == 8 || r == 12 || miss != 0) continue;
        found = i;
        *elementFirst = start;
        *X = x, *Y = y;
        *distance = std::hypot(x - x1, y - y1);
    }
    if (!found) return 0;
    for (int32_t i = *elementFirst + 1; i <= g_DxfVertexCount; ++i)
        if (v[i].kind != DXF_KIND_CONTINUE) {
            *elementLast = i - 1;
            break;
        }
    return found;
}

int32_t SnapToDxfSegmentMidpoint(int sx, int sy, double* X, double* Y)
{
    *X = *Y = 0;
    CLockedStore v;
    if (!v) return 0;
    double cX, cY;
    ScreenToWorld(sx, sy, &cX, &cY);
    int32_t best = 0;
    double bestR = 0.8;
    for (int32_t i = 2; i <= g_DxfVertexCount; ++i) {
        if (!v.EndsSegment(i)) continue;
        const double r = Closeness(v[i - 1], v[i], cX, cY);
        if (r > bestR) bestR = r, best = i;
    }
    if (best) *X = (v[best - 1].X + v[best].X) / 2, *Y = (v[best - 1].Y + v[best].Y) / 2;
    return best;
}

int32_t SnapToDxfCrossing(int sx, int sy, int32_t i1, int32_t i2)
{
    CLockedStore v;
    if (!v || i1 < 1 || i2 < 1 || i1 > g_DxfVertexCount || i2 > g_DxfVertexCount || i1 == i2) return 0;
    double cX, cY;
    ScreenToWorld(sx, sy, &cX, &cY);
    const stDxfVertex &p = v[i1], &q = v[i2];
    auto same = [](const stDxfVertex& s, const stDxfVertex& t) { return s.X == t.X && s.Y == t.Y; };
    auto sameMm = [](const stDxfVertex& s, const stDxfVertex& t) {
        return int64_t(s.X * 1000) == int64_t(t.X * 1000) && int64_t(s.Y * 1000) == int64_t(t.Y * 1000);
    };
    int32_t best = 0;
    double bestR = 0.8;
    for (int32_t i = 2; i <= g_DxfVertexCount; ++i) {
        if (!v.EndsSegment(i)) continue;
        const stDxfVertex &a = v[i - 1], &b = v[i];
        if (i - 1 == i1 || i - 1 == i2 || i == i1 || i == i2) continue;
        if (same(a, p) || same(a, q) || same(b, p) || same(b, q)) continue;
        if (sameMm(a, p) || sameMm(b, q) || sameMm(b, p) || sameMm(a, q)) continue;
        double x, y;
        if (IntersectLines(p.X, p.Y, q.X, q.Y, a.X, a.Y, b.X, b.Y, &x, &y) == 8) continue;
        const double r = Closeness(a, b, cX, cY);
        if (r > bestR) bestR = r, best = i;
    }
    return best;
}

int32_t SnapToDxfIntersection(POINT at, double* XY, double* Z12)
{
    const int sx = at.x, sy = at.y;
    double* X = &XY[0];
    double* Y = &XY[1];
    double* Z1 = &Z12[0];
    double* Z2 = &Z12[1];
    *X = *Y = *Z1 = *Z2 = 0;
    CLockedStore v;
    if (!v) return 0;
    std::vector<int32_t> near;   // second records of segments near the click
    {
        const stScreenProjection projection;
        for (int32_t i = 2; i <= g_DxfVertexCount; ++i) {
            if (!v.EndsSegment(i)) continue;
            POINT a, b;
            if (!projection.ProjectShownPart(v[i - 1], v[i], &a, &b)) continue;
            if (std::max(a.x, b.x) < sx - INTERSECTION_PIXELS || std::min(a.x, b.x) > sx + INTERSECTION_PIXELS ||
                std::max(a.y, b.y) < sy - INTERSECTION_PIXELS || std::min(a.y, b.y) > sy + INTERSECTION_PIXELS)
                continue;
            if (a.x == b.x && a.y == b.y) continue;
            double dist, fx, fy;
            int pos;
            DistPointToSegment(a.x, a.y, b.x, b.y, sx, sy, 0.001, &dist, &fx, &fy, &pos);
            if (dist <= INTERSECTION_PIXELS) near.push_back(i);
        }
    }
    double cX, cY;
    ScreenToWorld(sx, sy, &cX, &cY);
    bool found = false;
    double bestD = 0;
    for (size_t m = 0; m < near.size(); ++m) {
        for (size_t n = m + 1; n < near.size(); ++n) {
            const stDxfVertex &p1 = v[near[m] - 1], &p2 = v[near[m]], &p3 = v[near[n] - 1], &p4 = v[near[n]];
            const double ax = p2.X - p1.X, ay = p2.Y - p1.Y, bx = p4.X - p3.X, by = p4.Y - p3.Y;
            const double det = ax * by - ay * bx;
            if (det == 0) continue;
            const double s = ((p3.X - p1.X) * by - (p3.Y - p1.Y) * bx) / det;
            const double t = ((p3.X - p1.X) * ay - (p3.Y - p1.Y) * ax) / det;
            if (s < 0 || s > 1 || t < 0 || t > 1) continue;
            const double x = p1.X + s * ax, y = p1.Y + s * ay;
            // Segments with a common end meet only there: the joint of a line, no intersection.
            auto same = [](const stDxfVertex& e, const stDxfVertex& f) { return e.X == f.X && e.Y == f.Y; };
            const bool shared = same(p1, p3) || same(p1, p4) || same(p2, p3) || same(p2, p4);
            if (shared) continue;
            const double d = std::hypot(x - cX, y - cY);
            if (!found || d < bestD) {
                found = true;
                bestD = d;
                *X = x, *Y = y;
                *Z1 = p1.Z + s * (p2.Z - p1.Z);
                *Z2 = p3.Z + t * (p4.Z - p3.Z);
            }
        }
    }
    return found ? 1 : 0;
}
