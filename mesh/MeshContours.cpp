// Mesh node elevations from the contour work file: the crossings of every row
// line with the contours (pass 1, staged in the scratch file by row), then each
// row's nodes interpolated between the crossings around them (pass 2); and the
// row operations of pass 2. The run on the document's arrays is
// mesh/MeshContoursRun.cpp.

#include "mesh/MeshElevation.h"

#include "app/DataStore.h"
#include "app/TextHelpers.h"
#include "mesh/MeshOutline.h"
#include "mesh/MeshRun.h"
#include "mesh/MeshScratch.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double ROW_REACH = 1000.0;           // row lines reach this many pitches beyond the frame along L
constexpr double LEVEL_STEP_MIN = 0.00001;     // smaller steps between contour levels are no interval
constexpr double FLAT_PAIR = 0.00001;          // bracketing levels closer than this make no straight line
constexpr double ROW_SEARCH_MARGIN = 0.01;     // metres around a segment's span across the rows

// u of rows 1..rows and, accumulated in the same way, v of columns 1..cols.
std::vector<double> Accumulated(int32_t n, double pitch)
{
    std::vector<double> at(static_cast<size_t>(n) + 1, 0.0);
    double d = 0.0;
    for (int32_t i = 1; i <= n; ++i) {
        at[static_cast<size_t>(i)] = d;
        d += pitch;
    }
    return at;
}

// Pass 1 for one segment: its crossings with the two halves of every row line
// near it, +distance from the row's start on the forward half, -distance on the
// backward half.
bool CrossRows(const stMeshRowLines& rows, double x1, double y1, double x2, double y2, double level,
               CRowCrossingScratch& scratch)
{
    double u1, v1, u2, v2;
    MeshFrameCoords(rows.axes, x1, y1, &u1, &v1);
    MeshFrameCoords(rows.axes, x2, y2, &u2, &v2);
    const double lo = std::min(u1, u2) - ROW_SEARCH_MARGIN, hi = std::max(u1, u2) + ROW_SEARCH_MARGIN;
    if (!(lo <= hi)) return true;   // a point that is no number crosses nothing
    auto it = std::lower_bound(rows.u.begin() + 1, rows.u.end(), lo);
    for (; it != rows.u.end() && *it <= hi; ++it) {
        const auto r = static_cast<int32_t>(it - rows.u.begin());
        double sx, sy, fx, fy, bx, by, cx, cy;
        MeshFramePoint(rows.axes, *it, 0.0, &sx, &sy);
        MeshFramePoint(rows.axes, *it, rows.forwardV, &fx, &fy);
        MeshFramePoint(rows.axes, *it, rows.backwardV, &bx, &by);
        if (CrossMeshSegment(x1, y1, x2, y2, sx, sy, fx, fy, MESH_CONTOUR_TOLS, &cx, &cy) &&
            !scratch.Add(r, std::hypot(cx - sx, cy - sy), level))
            return false;
        if (CrossMeshSegment(x1, y1, x2, y2, sx, sy, bx, by, MESH_CONTOUR_TOLS, &cx, &cy) &&
            !scratch.Add(r, -std::hypot(cx - sx, cy - sy), level))
            return false;
    }
    return true;
}

// Lagrange polynomial at x through the crossings of slots[0..n-1]; factors of two
// equal positions are left out.
double Lagrange(const stMeshCrossing* r, const int32_t* slots, int n, double x)
{
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        const stMeshCrossing& a = r[slots[i]];
        double w = 1.0;
        for (int j = 0; j < n; ++j) {
            const stMeshCrossing& b = r[slots[j]];
            if (j != i && b.pos != a.pos) w *= (x - b.pos) / (a.pos - b.pos);
        }
        sum += a.level * w;
    }
    return sum;
}

// The distinct crossings of four slots (0 for none).
int Stencil(const int32_t (&slots)[4], int32_t* out)
{
    int n = 0;
    for (int32_t s : slots)
        if (s > 0 && std::find(out, out + n, s) == out + n) out[n++] = s;
    return n;
}

} // namespace

// ---- Rows of crossings -------------------------------------------------------------------

void SortCrossingsByPosition(stMeshCrossing* records, int32_t n)
{
    if (n > 1)
        std::stable_sort(records + 1, records + n + 1,
                         [](const stMeshCrossing& a, const stMeshCrossing& b) { return a.pos < b.pos; });
}

int32_t MergeRepeatedCrossings(stMeshCrossing* records, int32_t n)
{
    if (n < 2) return n;
    int32_t kept = 1;
    for (int32_t i = 2; i <= n; ++i) {
        const stMeshCrossing& last = records[kept];
        if (records[i].level == last.level && records[i].pos - last.pos <= MESH_CONTOUR_TOLS.coincide) continue;
        records[++kept] = records[i];
    }
    return kept;
}

int32_t LastBracketingPair(const stMeshCrossing* records, int32_t n, double x)
{
    if (n < 2) return 0;
    // j: crossings at or before x.
    const stMeshCrossing* after = std::upper_bound(records + 1, records + n + 1, x,
                                                   [](double v, const stMeshCrossing& c) { return v < c.pos; });
    const auto j = static_cast<int32_t>(after - (records + 1));
    if (j == 0) return 0;
    if (j < n) return j;
    return records[n].pos == x ? n - 1 : 0;
}

bool InterpolateCrossingsLinear(const stMeshCrossing* r, int32_t n, double x, double* z)
{
    *z = 0.0;
    const int32_t k = LastBracketingPair(r, n, x);
    if (k == 0) return false;
    const double span = r[k + 1].pos - r[k].pos;
    *z = span > 0.0 ? r[k].level + (r[k + 1].level - r[k].level) * (x - r[k].pos) / span : r[k + 1].level;
    return true;
}

bool InterpolateCrossingsCurve(const stMeshCrossing* r, int32_t n, double x, double tolFloor, double* z)
{
    *z = 0.0;
    const int32_t k = LastBracketingPair(r, n, x);
    if (k == 0) return false;
    const double f = r[k].level, e = r[k + 1].level;
    if (!(r[k + 1].pos > r[k].pos)) {
        *z = e;
        return true;
    }
    const double tol = std::max(std::fabs(e - f), tolFloor > 0.0 ? tolFloor : MESH_CURVE_MIN_TOL);
    auto passes = [&](double c) { return std::isfinite(c) && std::fabs(c - f) <= tol && std::fabs(c - e) <= tol; };

    // Slots; outside 1..n they are 0, and with three crossings they take the third.
    int32_t s1 = k + 1 == n ? k - 2 : k + 2, s2 = k + 1, s3 = k, s4 = k == 1 ? 4 : k - 1;
    auto valid = [n](int32_t s) { return s >= 1 && s <= n ? s : 0; };
    s1 = valid(s1);
    s4 = valid(s4);
    if (n == 3) {
        const int32_t third = 6 - s2 - s3;
        if (!s1) s1 = third;
        if (!s4) s4 = third;
    }
    const bool flat = std::fabs(f - e) <= FLAT_PAIR;
    const int32_t tries[5][4] = {
        {s1, s2, s3, s4},
        {s1, s2, s3, 0},
        {s2, s3, s4, 0},
        {s2, s3, flat ? s4 : 0, 0},
        {s1, s2, s3, s4},
    };
    int32_t slots[4];
    double c = 0.0;
    for (const auto& t : tries) {
        c = Lagrange(r, slots, Stencil(t, slots), x);
        if (passes(c)) {
            *z = c;
            return true;
        }
    }
    for (int i = 0; i < MESH_CURVE_MAX_AVERAGING && std::isfinite(c); ++i) {
        c = (f + e + c) / 3.0;
        if (passes(c)) {
            *z = c;
            return true;
        }
    }
    *z = f + (e - f) * (x - r[k].pos) / (r[k + 1].pos - r[k].pos);
    return true;
}

// ---- The two passes on a frame --------------------------------------------------------------

CMeshContourPasses::CMeshContourPasses(const stMeshAxes& axes, const stMeshLayout& layout, double pitchL,
                                       double pitchW, double length)
{
    m_Rows.axes = axes;
    m_Rows.u = Accumulated(layout.rows, pitchW);
    m_ColumnV = Accumulated(layout.cols, pitchL);
    m_Rows.forwardV = length + ROW_REACH * pitchL;
    m_Rows.backwardV = -ROW_REACH * pitchL;
    m_Cols = layout.cols;
}

bool CMeshContourPasses::CrossPart(int64_t part, double level, const std::vector<double>& xs,
                                   const std::vector<double>& ys, CRowCrossingScratch& scratch)
{
    const double step = std::fabs(level - m_Previous);
    if (part > 1 && step > LEVEL_STEP_MIN && (m_TolFloor == 0.0 || step < m_TolFloor)) m_TolFloor = step;
    m_Previous = level;
    for (size_t k = 0; k + 1 < xs.size() && !scratch.Failed(); ++k)
        CrossRows(m_Rows, xs[k], ys[k], xs[k + 1], ys[k + 1], level, scratch);
    return !scratch.Failed();
}

bool CMeshContourPasses::MapRow(int32_t r, int32_t method, bool toPlan, const stMeshAreaCopy& area,
                                CRowCrossingScratch& scratch, stMeshCrossing* row, stMeshCell* cells,
                                stMeshElevRange* range) const
{
    const auto recorded = static_cast<int32_t>(scratch.Count(r));
    const bool read = recorded >= 2 && scratch.ReadRow(r, row);
    int32_t n = recorded;
    if (read) {
        SortCrossingsByPosition(row, n);
        n = MergeRepeatedCrossings(row, n);
    }
    const bool interpolate = read && n >= 2;
    for (int32_t c = 1; c <= m_Cols; ++c) {
        stMeshCell& cell = cells[c + int64_t{r - 1} * m_Cols];
        const double v = m_ColumnV[static_cast<size_t>(c)];
        MeshFramePoint(m_Rows.axes, m_Rows.u[static_cast<size_t>(r)], v, &cell.X, &cell.Y);
        cell.Col = c;
        cell.Row = r;
        double z = 0.0;
        bool found = interpolate && !OutsideMeshArea(area, cell.X, cell.Y);
        if (found)
            found = method == MESH_CONTOUR_CURVE ? InterpolateCrossingsCurve(row, n, v, m_TolFloor, &z)
                                                 : InterpolateCrossingsLinear(row, n, v, &z);
        if (found) {
            z = RoundAsPrinted(z, MESH_NODE_DECIMALS);
            range->Fold(z);
        }
        if (toPlan) {
            cell.PlanZ = found ? z : cell.Z;
            cell.PlanFlag = found ? 1 : 0;
        } else {
            cell.Z = found ? z : 0.0;
            cell.ZFlag = found ? 1 : 0;
        }
    }
    return !(recorded >= 2 && !read);
}
