// The mesh layer: grid lines coloured by area and plan state, the split of a
// skewed grid into triangles, the mesh outline and plan lines, and the node
// elevation and cell volume labels.

#include "SceneLayers.h"

#include "ColorTable.h"
#include "LayerDraw.h"
#include "Scene.h"
#include "ViewProjection.h"
#include "app/DataStore.h"
#include "app/StartValues.h"
#include "mesh/MeshModel.h"

#include <cmath>
#include <initializer_list>

namespace {

constexpr double SKEW_LIMIT = 0.25;       // |row . column| above it: the cells are drawn as triangles
constexpr double LABEL_DIFF = 0.001;      // a second value is labelled when it differs by more

// A mesh outline or plan line array locked for one drawing, with its points
// 1..count (0 when it cannot be read).
struct OutlineView {
    explicit OutlineView(HGLOBAL mem, int32_t n) : lock(mem)
    {
        pts = lock.Get();
        count = pts && n > 0 && n < lock.Held() ? n : 0;
    }
    CMeshOutlineLock lock;
    const stMeshOutlinePt* pts = nullptr;
    int32_t count = 0;

    // The crossing of a grid line between two nodes: a row line crossing has its
    // row and the negated column it starts from, a column line crossing its
    // column and the negated row.
    const stMeshOutlinePt* Crossing(int32_t col, int32_t row) const
    {
        for (int32_t i = 1; i <= count; ++i)
            if (pts[i].Kind == MESH_KIND_CROSSING && pts[i].Col == col && pts[i].Row == row) return &pts[i];
        return nullptr;
    }
};

// An outline vertex outside the calculation area ends the drawn line: no
// segment leads to it or from it, and it gets no label.
bool EndsLine(const stMeshOutlinePt& p) { return p.Kind == MESH_KIND_OUTSIDE; }

double NodeZ(const stMeshCell& c) { return c.PlanFlag ? c.PlanZ : c.Z; }
bool InArea(const stMeshCell& c) { return c.ZFlag != 0; }
bool Planned(const stMeshCell& c) { return c.PlanFlag != 0; }

struct MeshDraw {
    const stViewProj* vp;
    const uint32_t* pal;
    const stMeshCell* cells;
    const OutlineView& outline;
    const OutlineView& plan;

    void Segment(const stMeshCell& a, const stMeshCell& b, uint32_t color) const
    {
        DrawWorldSegment(vp, a.X, a.Y, NodeZ(a), b.X, b.Y, NodeZ(b), color);
    }
    // a-b in two pieces through x, each in the colour of its node.
    void Split(const stMeshCell& a, const stMeshCell& b, const stMeshOutlinePt& x, uint32_t ca, uint32_t cb) const
    {
        DrawWorldSegment(vp, a.X, a.Y, NodeZ(a), x.X, x.Y, x.Z, ca);
        DrawWorldSegment(vp, x.X, x.Y, x.Z, b.X, b.Y, NodeZ(b), cb);
    }

    // The grid line between node a and its neighbour b; (col, row) of the
    // crossing record that lies on it.
    void GridLine(const stMeshCell& a, const stMeshCell& b, int32_t col, int32_t row) const
    {
        const uint32_t inside = pal[PAL_MESH], outside = pal[PAL_MESH + 1], planned = pal[PAL_MESH_ELEV];
        if (InArea(a) && InArea(b)) {
            if (Planned(a) == Planned(b)) return Segment(a, b, Planned(a) ? planned : inside);
            if (const stMeshOutlinePt* x = plan.Crossing(col, row))
                return Split(a, b, *x, Planned(a) ? planned : inside, Planned(b) ? planned : inside);
            return Segment(a, b, planned);
        }
        if (!InArea(a) && !InArea(b)) return Segment(a, b, outside);
        if (const stMeshOutlinePt* x = outline.Crossing(col, row))
            return Split(a, b, *x, InArea(a) ? inside : outside, InArea(b) ? inside : outside);
        Segment(a, b, outside);
    }
};

// True when the grid's rows and columns lean so far that its cells are drawn
// split into triangles.
bool IsSkewed(const stMeshCell* cells, int32_t cols, int32_t rows)
{
    if (cols < 2 || rows < 2) return false;
    const stMeshCell &o = cells[1], &r = cells[2], &c = cells[1 + cols];
    const double rx = r.X - o.X, ry = r.Y - o.Y, cx = c.X - o.X, cy = c.Y - o.Y;
    const double rl = std::hypot(rx, ry), cl = std::hypot(cx, cy);
    if (rl <= 0.0 || cl <= 0.0) return false;
    return std::fabs((rx * cx + ry * cy) / (rl * cl)) > SKEW_LIMIT;
}

void DrawGrid(const MeshDraw& d, int32_t cols, int32_t rows)
{
    const stMeshCell* cells = d.cells;
    for (int32_t row = 1; row <= rows; ++row)
        for (int32_t col = 1; col <= cols; ++col) {
            const int32_t i = col + (row - 1) * cols;
            if (col < cols) d.GridLine(cells[i], cells[i + 1], -col, row);
            if (row < rows) d.GridLine(cells[i], cells[i + cols], col, -row);
        }
    if (!IsSkewed(cells, cols, rows)) return;
    for (int32_t col = 2; col <= cols; col += 2)
        for (int32_t row = 1; row < rows; ++row) {
            const stMeshCell& n = cells[col + (row - 1) * cols];
            for (int32_t other : {col - 1, col + 1}) {
                if (other > cols) continue;
                const stMeshCell& m = cells[other + row * cols];
                d.Segment(n, m, d.pal[InArea(n) && InArea(m) ? PAL_MESH : PAL_MESH + 1]);
            }
        }
}

void DrawNodeLabels(const MeshDraw& d, int32_t cols, int32_t rows)
{
    const stViewProj* vp = d.vp;
    const uint32_t* pal = d.pal;
    const bool volumes = g_ShowMeshVolume && g_MeshVolumeValid, perNode = MeshVolumesPerNode();
    for (int32_t row = 1; row <= rows; ++row)
        for (int32_t col = 1; col <= cols; ++col) {
            const stMeshCell& c = d.cells[col + (row - 1) * cols];
            int x, y, s;
            if (g_ShowMeshElev && InArea(c) && ProjectWorldPoint(vp, c.X, c.Y, NodeZ(c), &x, &y, &s)) {
                DrawValueLabel(vp, c.Z, x, y, s, -s - 4, pal[PAL_MESH]);
                if (std::fabs(c.PlanZ - c.Z) > LABEL_DIFF && c.PlanZ != 0.0)
                    DrawValueLabel(vp, c.PlanZ, x, y, s, 3, pal[PAL_MESH_ELEV]);
            }
            // The last column and row hold the totals of the cells, unless each node has its own.
            if (!volumes || (!perNode && (col == cols || row == rows))) continue;
            if (!ProjectWorldPoint(vp, c.CentreX, c.CentreY, c.AvgZ, &x, &y, &s)) continue;
            if (std::fabs(c.Cut) > LABEL_DIFF) DrawValueLabel(vp, c.Cut, x, y, s, 3, pal[PAL_MESH_CUT]);
            if (std::fabs(c.Fill) > LABEL_DIFF) DrawValueLabel(vp, c.Fill, x, y, s, -s - 2, pal[PAL_MESH_FILL]);
        }
}

// Points 1..n of a line array with their elevation below and, when it differs,
// the second elevation above.
void DrawLineLabels(const stViewProj* vp, const OutlineView& v, uint32_t below, uint32_t above)
{
    for (int32_t i = 1; i <= v.count; ++i) {
        const stMeshOutlinePt& p = v.pts[i];
        int x, y, s;
        if (EndsLine(p) || !ProjectWorldPoint(vp, p.X, p.Y, p.Z, &x, &y, &s)) continue;
        DrawValueLabel(vp, p.Z, x, y, s, -s - 2, below);
        if (std::fabs(p.PlanZ - p.Z) > LABEL_DIFF) DrawValueLabel(vp, p.PlanZ, x, y, s, 3, above);
    }
}

// The segments a -> next(a) of a closed polyline, a = first..last, where next
// is the following record and that of last is first again.
void DrawRing(const stViewProj* vp, const stMeshOutlinePt* pts, int32_t first, int32_t last, uint32_t color)
{
    for (int32_t i = first; i <= last; ++i) {
        const stMeshOutlinePt &a = pts[i], &b = pts[i < last ? i + 1 : first];
        if (!EndsLine(a) && !EndsLine(b)) DrawWorldSegment(vp, a.X, a.Y, a.Z, b.X, b.Y, b.Z, color);
    }
}

}  // namespace

void DrawMeshLayer()
{
    stViewProj* vp = &g_ViewProj;
    vp->markerSize = vp->markerSizes[4];
    SetupViewProjection(vp, VIEW_MODE_SCREEN);
    const uint32_t* pal = g_DisplayPixelColors;
    const bool labels = (g_RedrawFlags & REDRAW_LABELS) != 0;
    const OutlineView outline(g_MeshOutlineMem, g_MeshOutlineCount);
    const OutlineView plan(g_MeshPlanOutlineMem, g_MeshPlanOutlineCount);

    CMeshCellLock cellLock(g_MeshCellsMem);
    const int32_t cols = g_MeshCols, rows = g_MeshRows;
    const int64_t nodes = static_cast<int64_t>(cols) * rows;
    if (cellLock.Get() && cols > 0 && rows > 0 && nodes < cellLock.Held()) {
        const MeshDraw d{vp, pal, cellLock.Get(), outline, plan};
        if (g_ShowMesh) DrawGrid(d, cols, rows);
        if (labels && (g_ShowMeshElev || g_ShowMeshVolume)) DrawNodeLabels(d, cols, rows);
    }

    // The outline is one closed ring.
    if (outline.count > 1) {
        if (g_ShowMesh) DrawRing(vp, outline.pts, 1, outline.count, pal[PAL_MESH]);
        if (labels && g_ShowMeshElev) DrawLineLabels(vp, outline, pal[PAL_MESH], pal[PAL_MESH_ELEV]);
    }
    // Each plan entry is one closed ring of the plan line array, records First
    // to Last (the counted copy of First after Last closes it).
    if (plan.count >= 2) {
        if (g_ShowMesh)
            for (int32_t e = 1; e <= g_MeshPlanListCount && e <= MESH_PLAN_LIST_SIZE; ++e) {
                const stMeshPlanEntry& entry = g_MeshPlanList[e];
                if (entry.Last <= entry.First || entry.First < 1 || entry.Last > plan.count) continue;
                DrawRing(vp, plan.pts, entry.First, entry.Last, pal[PAL_MESH_ELEV]);
            }
        if (labels && g_ShowMeshElev) DrawLineLabels(vp, plan, pal[PAL_MESH_ELEV], pal[PAL_MESH_ELEV]);
    }
}
