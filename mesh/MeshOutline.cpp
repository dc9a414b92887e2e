#include "mesh/MeshOutline.h"

#include "app/DataStore.h"
#include "app/PlaneGeometry.h"
#include "app/Report.h"
#include "platform/base/WinConst.h"
#include "platform/res/Resources.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr UINT IDS_OUTLINE_NO_MEMORY = 5446;        // "外周とメッシュ交点データ用メモリが確保できませんでした。"
constexpr UINT IDS_PLAN_OUTLINE_NO_MEMORY = 5486;   // "計画外周とメッシュ交点データ用メモリが確保できませんでした。"
constexpr int32_t RECORDS_PER_POINT = 4;            // room reserved for each outline point
constexpr int32_t GROWTH_SLACK = 11;                // records kept free beyond the last

// Span (1-based) of a grid line, or cell row or column, holding a point at distance d
// from the line's start. A point within rounding of a node belongs to the span that
// starts there, as it does when the distance comes out exact (a grid at rotation 0);
// on a turned grid a node on the outline may come out a hair short of it.
int32_t SpanOf(double d, double pitch) { return static_cast<int32_t>((d + MESH_NODE_SNAP) / pitch) + 1; }

bool OnSpan(double p, double a, double b) { return std::min(a, b) <= p && p <= std::max(a, b); }

// The point lies on the segment a-b: at one of its ends, or within its range along
// the axis of its larger extent.
bool OnSegment(double x, double y, double ax, double ay, double bx, double by, double coincide)
{
    if (ArePointsCoincident(x, y, ax, ay, coincide) || ArePointsCoincident(x, y, bx, by, coincide)) return true;
    if (std::fabs(bx - ax) >= std::fabs(by - ay)) return OnSpan(x, ax, bx);
    return OnSpan(y, ay, by);
}

// The closed rectangle of the grid for the vertex test without an area: origin,
// L corner, far corner, W corner, origin.
void GridRectangle(const stMeshOutlineGrid& g, double xs[5], double ys[5])
{
    const double l = g.nL * g.pitchL, w = g.nW * g.pitchW;
    const double us[5] = {0, 0, w, w, 0}, vs[5] = {0, l, l, 0, 0};
    for (int i = 0; i < 5; ++i) MeshFramePoint(g.axes, us[i], vs[i], &xs[i], &ys[i]);
}

bool InsideArea(const stMeshOutlineGrid& g, double x, double y)
{
    return g.areaCount <= 0 || TestPointInPolygon(g.areaX, g.areaY, g.areaCount, x, y, 0) != POLY_OUTSIDE;
}

void ShowError(const char* text) { ReportMessage(text, MB_OK | MB_ICONERROR); }

// The ring of g_BndList when it has at least 4 points, all loaded; else null.
const int32_t* OutlineRing(int32_t* n)
{
    *n = g_BndList ? g_BndList[0] : 0;
    if (*n < 4 || *n > BND_LIST_MAX_POINTS || !g_RndPoints) return nullptr;
    for (int32_t k = 1; k <= *n + 1; ++k)
        if (g_BndList[k] < 1 || g_BndList[k] > g_RndCount) return nullptr;
    return g_BndList;
}

} // namespace

bool CrossMeshSegment(double p1x, double p1y, double p2x, double p2y, double q1x, double q1y, double q2x, double q2y,
                      const stMeshCrossTols& t, double* x, double* y)
{
    if (std::hypot(p2x - p1x, p2y - p1y) < t.length || std::hypot(q2x - q1x, q2y - q1y) < t.length) return false;
    if (std::max(p1x, p2x) + t.length < std::min(q1x, q2x) - t.length ||
        std::max(q1x, q2x) + t.length < std::min(p1x, p2x) - t.length ||
        std::max(p1y, p2y) + t.length < std::min(q1y, q2y) - t.length ||
        std::max(q1y, q2y) + t.length < std::min(p1y, p2y) - t.length)
        return false;
    const bool pFixedX = std::fabs(p2x - p1x) <= t.axis, pFixedY = std::fabs(p2y - p1y) <= t.axis;
    const bool qFixedX = std::fabs(q2x - q1x) <= t.axis, qFixedY = std::fabs(q2y - q1y) <= t.axis;
    double cx = 0.0, cy = 0.0;
    // A side fixed in an axis still drifts up to the tolerance: against a line fixed
    // in the other axis it crosses where it reaches the line, not at its first end;
    // against one fixed in the same axis it may still pass from one side to the
    // other, so that pair goes to the general test (the cell runs need the crossing).
    if (pFixedX && qFixedY) {
        cy = q1y;
        cx = p1x + (p2x - p1x) * (q1y - p1y) / (p2y - p1y);
    } else if (pFixedY && qFixedX) {
        cx = q1x;
        cy = p1y + (p2y - p1y) * (q1x - p1x) / (p2x - p1x);
    } else if (IntersectLines(p1x, p1y, p2x, p2y, q1x, q1y, q2x, q2y, &cx, &cy) != GEO_DONE) {
        return false;
    }
    if (!OnSegment(cx, cy, p1x, p1y, p2x, p2y, t.coincide) || !OnSegment(cx, cy, q1x, q1y, q2x, q2y, t.coincide))
        return false;
    *x = cx;
    *y = cy;
    return true;
}

std::vector<stMeshOutlinePt> MeshOutlineRecords(const stRndPoint* points, const int32_t* ring, int32_t n,
                                                const stMeshOutlineGrid& g)
{
    std::vector<stMeshOutlinePt> out;
    out.reserve(static_cast<size_t>(n) * RECORDS_PER_POINT);
    double rectX[5], rectY[5];
    GridRectangle(g, rectX, rectY);
    const double lineL = g.nL * g.pitchL, lineW = g.nW * g.pitchW;
    std::vector<stMeshOutlinePt> crossings;
    for (int32_t k = 1; k <= n; ++k) {
        const stRndPoint& p1 = points[ring[k]];
        const stRndPoint& p2 = points[ring[k + 1]];
        stMeshOutlinePt vertex{};
        vertex.X = p1.X;
        vertex.Y = p1.Y;
        vertex.Z = vertex.PlanZ = p1.Z;
        vertex.Kind = g.areaCount > 0 ? TestPointInPolygon(g.areaX, g.areaY, g.areaCount, p1.X, p1.Y, 0)
                                      : TestPointInPolygon(rectX, rectY, 5, p1.X, p1.Y, 0);
        if (vertex.Kind != MESH_KIND_OUTSIDE) {
            double u = 0.0, v = 0.0;
            MeshFrameCoords(g.axes, p1.X, p1.Y, &u, &v);
            vertex.Row = SpanOf(std::fabs(u), g.pitchW);
            vertex.Col = SpanOf(std::fabs(v), g.pitchL);
        }
        out.push_back(vertex);

        const double length = std::hypot(p2.X - p1.X, p2.Y - p1.Y);
        crossings.clear();
        // Row lines (along L at fixed u), then column lines (along W at fixed v).
        for (int pass = 0; pass < 2; ++pass) {
            const bool rows = pass == 0;
            const int32_t lines = (rows ? g.nW : g.nL) + 1;
            for (int32_t j = 1; j <= lines; ++j) {
                double sx, sy, ex, ey;
                if (rows) {
                    MeshFramePoint(g.axes, (j - 1) * g.pitchW, 0.0, &sx, &sy);
                    MeshFramePoint(g.axes, (j - 1) * g.pitchW, lineL, &ex, &ey);
                } else {
                    MeshFramePoint(g.axes, 0.0, (j - 1) * g.pitchL, &sx, &sy);
                    MeshFramePoint(g.axes, lineW, (j - 1) * g.pitchL, &ex, &ey);
                }
                double cx, cy;
                if (!CrossMeshSegment(p1.X, p1.Y, p2.X, p2.Y, sx, sy, ex, ey, MESH_OUTLINE_TOLS, &cx, &cy)) continue;
                if (!InsideArea(g, cx, cy)) continue;
                stMeshOutlinePt c{};
                c.X = cx;
                c.Y = cy;
                c.Dist = std::hypot(cx - p1.X, cy - p1.Y);
                c.Z = c.PlanZ = length > 0.0 ? p1.Z + (p2.Z - p1.Z) * c.Dist / length : p1.Z;
                c.Kind = MESH_KIND_CROSSING;
                const double s = std::hypot(cx - sx, cy - sy);
                if (rows) {
                    c.Row = j;
                    c.Col = -SpanOf(s, g.pitchL);
                } else {
                    c.Col = j;
                    c.Row = -SpanOf(s, g.pitchW);
                }
                crossings.push_back(c);
            }
        }
        std::stable_sort(crossings.begin(), crossings.end(),
                         [](const stMeshOutlinePt& a, const stMeshOutlinePt& b) { return a.Dist < b.Dist; });
        out.insert(out.end(), crossings.begin(), crossings.end());
    }
    return out;
}

int32_t CalcMeshOutlineCrossings(int32_t toPlan)
{
    int32_t n = 0;
    const int32_t* ring = OutlineRing(&n);
    if (!ring) return MESH_OUTLINE_TOO_FEW;

    double areaX[MESH_AREA_MAX_POINTS + 1], areaY[MESH_AREA_MAX_POINTS + 1];
    stMeshOutlineGrid grid;
    grid.axes = MeshAxes();
    grid.pitchL = g_MeshPitchL;
    grid.pitchW = g_MeshPitchW;
    grid.nL = static_cast<int32_t>(MeshWholePitches(g_MeshLength, g_MeshPitchL));
    grid.nW = static_cast<int32_t>(MeshWholePitches(g_MeshWidth, g_MeshPitchW));
    grid.areaCount = std::clamp(g_MeshAreaPolyCount, 0, MESH_AREA_MAX_POINTS);
    for (int32_t i = 0; i < grid.areaCount; ++i) {
        areaX[i] = g_MeshAreaPoly[i + 1].x;
        areaY[i] = g_MeshAreaPoly[i + 1].y;
    }
    grid.areaX = areaX;
    grid.areaY = areaY;
    const std::vector<stMeshOutlinePt> records = MeshOutlineRecords(g_RndPoints, ring, n, grid);
    const int64_t count = static_cast<int64_t>(records.size());
    const int64_t reserve = std::max<int64_t>(int64_t{RECORDS_PER_POINT} * n, count + GROWTH_SLACK);

    if (!toPlan) {
        g_MeshOutlineCount = 0;
        if (g_MeshOutlineCapacity < reserve) {
            if (reserve > INT32_MAX || ResizeMeshOutlineArray(static_cast<int32_t>(reserve)) != 0) {
                ShowError(LoadStringOrEmpty(IDS_OUTLINE_NO_MEMORY));
                return MESH_OUTLINE_NO_MEMORY;
            }
            g_MeshOutlineCapacity = static_cast<int32_t>(reserve);
        }
        CMeshOutlineLock lock(g_MeshOutlineMem);
        stMeshOutlinePt* out = lock.Get();
        if (!out || lock.Held() < count + 2) return MESH_OUTLINE_NO_LOCK;
        std::copy(records.begin(), records.end(), out + 1);
        out[count + 1] = out[1];
        g_MeshOutlineCount = static_cast<int32_t>(count);
        return MESH_OUTLINE_DONE;
    }

    const int32_t entry = AppendMeshPlanEntry();
    if (!entry) {
        ShowError(MESH_PLAN_LIST_FULL_TEXT);
        return MESH_OUTLINE_NO_MEMORY;
    }
    const int64_t first = g_MeshPlanOutlineCount + int64_t{1};
    const int64_t needed = g_MeshPlanOutlineCount + reserve;
    if (g_MeshPlanOutlineCapacity < needed) {
        if (needed > INT32_MAX || ResizeMeshPlanLineArray(static_cast<int32_t>(needed)) != 0) {
            ShowError(LoadStringOrEmpty(IDS_PLAN_OUTLINE_NO_MEMORY));
            return MESH_OUTLINE_NO_MEMORY;
        }
        g_MeshPlanOutlineCapacity = static_cast<int32_t>(needed);
    }
    CMeshOutlineLock lock(g_MeshPlanOutlineMem);
    stMeshOutlinePt* out = lock.Get();
    if (!out || lock.Held() < first + count + 1) return MESH_OUTLINE_NO_LOCK;
    std::copy(records.begin(), records.end(), out + first);
    const int64_t last = first + count - 1;
    out[last + 1] = out[first];
    g_MeshPlanList[entry].Last = static_cast<int32_t>(last);
    g_MeshPlanOutlineCount = static_cast<int32_t>(last + 1);
    return MESH_OUTLINE_DONE;
}
