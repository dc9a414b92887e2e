/*
 * Turns two elevation surfaces that share one grid of nodes into cut and fill volumes.
 * CMeshPartialCells first sorts the outline records by grid cell; its Cell method then decides
 * whether a cell counts whole, not at all, or as a polygon clipped by the outline. The averaging
 * method asks it about each cell, lets CMeshPlanPointLookup adjust plan elevations on polygons of
 * the current surface, and multiplies the difference of the mean elevations by the area. The
 * one-point and prism methods need only node flags and elevations. Results go back into the node
 * records; nodes and outline records are both counted from 1.
 */
#include "mesh/MeshVolume.h"

#include "app/DataStore.h"
#include "app/TextHelpers.h"
#include "platform/res/Resources.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr double PARAM_EPS = 1e-12;             // boundary positions closer than this coincide
constexpr double TOUCH_TOL = 1e-6;              // metres: outline records this close are one place
constexpr double PLAN_POINT_TOL = 0.001;        // a polygon vertex this near a PLANLINE record takes its Z

// One stretch of outline through a cell. The entries are positions in the cell's list, not record
// numbers, so they must be read through that list. tIn and tOut are set for open runs only; a
// closed run never meets the boundary and keeps both at 0.
struct stRun {
    std::vector<int32_t> entries;   // positions in the cell's entry list, in walking order
    int32_t ring = -1;
    bool closed = false;            // the whole ring lies in the cell
    double tIn = 0.0, tOut = 0.0;   // boundary positions of the first and the last record
};

// Twice the signed area of a closed polygon given by a point accessor. The
// vertices are taken from the first one: products of survey coordinates (a
// northing of 4,000,000 m) would lose a tenth of a square millimetre in a cell.
template <typename Get>
double SignedArea2(int32_t n, Get get)
{
    if (n <= 0) return 0.0;
    double ox, oy;
    get(0, &ox, &oy);
    double s = 0.0;
    for (int32_t k = 0; k < n; ++k) {
        double x0, y0, x1, y1;
        get(k, &x0, &y0);
        get((k + 1) % n, &x1, &y1);
        // Each term is the cross product of two neighbouring vertices seen from the first one.
        // With x to the right and y up, a counter-clockwise polygon comes out positive: the unit
        // square gives 0 + 1 + 1 + 0 = 2, twice its area.
        s += (x0 - ox) * (y1 - oy) - (x1 - ox) * (y0 - oy);
    }
    return s;
}

int8_t SignOf(double v) { return v > 0.0 ? 1 : (v < 0.0 ? -1 : 0); }

// Position of a point on the cell boundary: edge k (1..4) gives k - 1 plus the
// fraction along it; an outline vertex (type 0) goes to its nearest edge.
double BoundaryParam(const double* cx, const double* cy, double x, double y, int32_t type)
{
    double best = 0.0, bestDist = -1.0;
    for (int32_t e = 1; e <= 4; ++e) {
        // A crossing is measured on its own edge only, even if rounding puts it slightly nearer to
        // another one. A crossing halfway along edge 2 gives 1 + 0.5 = 1.5.
        if (type != 0 && e != type) continue;
        const int32_t a = e - 1, b = e % 4;
        const double ex = cx[b] - cx[a], ey = cy[b] - cy[a];
        const double len2 = ex * ex + ey * ey;
        // An edge of zero length would divide by zero, so its start stands for the whole edge. The
        // clamp below keeps a point just past a corner on this edge. The end of edge 4 gives 4.0,
        // which ForwardDistance treats as the same place as 0.
        double f = len2 > 0.0 ? ((x - cx[a]) * ex + (y - cy[a]) * ey) / len2 : 0.0;
        f = std::clamp(f, 0.0, 1.0);
        const double px = cx[a] + f * ex - x, py = cy[a] + f * ey - y;
        const double d = px * px + py * py;
        if (bestDist < 0.0 || d < bestDist) {
            bestDist = d;
            best = (e - 1) + f;
        }
    }
    return best;
}

// Forward distance from position from to position to along the boundary in
// direction dir, in [0, 4).
double ForwardDistance(double from, double to, int dir)
{
    // fmod keeps the sign of its first argument, so a negative remainder is lifted by one full
    // turn of 4. From 3.5 to 0.25 the distance is -3.25 + 4 = 0.75 with dir 1, and 3.25 with dir
    // -1.
    double d = std::fmod(dir * (to - from), 4.0);
    if (d < 0.0) d += 4.0;
    return d;
}

// A volume brought to the volume decimals; within the tolerance it is 0.
double RoundedVolume(double v, const stMeshVolumeSettings& s)
{
    // Rounding comes before the tolerance test, so the value compared is the one that would be
    // stored. With a tolerance of 0 the test still turns a negative zero into a plain 0.
    v = RoundAsPrinted(v, s.volumeDecimals);
    return std::fabs(v) <= s.zeroTol ? 0.0 : v;
}

// v into Cut (negative) or Fill (positive or zero) of a node.
void SplitVolume(double v, stMeshCell* p)
{
    // Only one of the two fields is written, so the caller must have cleared both beforehand;
    // otherwise a value from an earlier run would remain in the other.
    if (v < 0.0)
        p->Cut = -v;
    else
        p->Fill = std::fabs(v);
}

// Row sums into node (cols, r), column sums into node (c, rows), the grand totals
// into node (cols, rows).
void StoreMeshVolumeTotals(stMeshCell* cells, int32_t cols, int32_t rows, const stMeshVolumeTotals& total)
{
    // Records count from 1 and run along the rows: with cols = 5, node (2, 3) is 2 + 2 * 5 = 12.
    // The 64-bit parameters keep the product from overflowing on a large grid.
    auto at = [&](int64_t c, int64_t r) -> stMeshCell& { return cells[c + (r - 1) * cols]; };
    // Cells exist only for c < cols and r < rows, so the last row and column of nodes hold no cell
    // result and have room for the sums. Both loops stop short of them, so no sum is added into
    // another.
    for (int32_t r = 1; r < rows; ++r) {
        double cut = 0.0, fill = 0.0;
        for (int32_t c = 1; c < cols; ++c) {
            cut += at(c, r).Cut;
            fill += at(c, r).Fill;
        }
        at(cols, r).Cut = cut;
        at(cols, r).Fill = fill;
    }
    for (int32_t c = 1; c < cols; ++c) {
        double cut = 0.0, fill = 0.0;
        for (int32_t r = 1; r < rows; ++r) {
            cut += at(c, r).Cut;
            fill += at(c, r).Fill;
        }
        at(c, rows).Cut = cut;
        at(c, rows).Fill = fill;
    }
    at(cols, rows).Cut = total.cut;
    at(cols, rows).Fill = total.fill;
}

// ZFlag must be exactly 1 here, while CMeshPartialCells::Cell accepts a corner with any nonzero
// ZFlag. PlanFlag needs only to be nonzero in both places.
bool TakesPart(const stMeshCell& n) { return n.ZFlag == 1 && n.PlanFlag != 0; }

// Mixes the two square numbers into one sortable key. The casts to unsigned make negative numbers
// and overflow wrap in a defined way. Different squares may share a key, so a match has to be
// confirmed by distance, as Apply does.
uint64_t PlanKey(int64_t kx, int64_t ky)
{
    return static_cast<uint64_t>(kx) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(ky);
}

}   // namespace

// ---- Partial cells ----------------------------------------------------------------------

CMeshPartialCells::CMeshPartialCells(const stMeshCell* cells, int32_t cols, int32_t rows,
                                     const stMeshOutlinePt* records, int32_t count,
                                     std::vector<stMeshOutlineRing> rings, bool plan)
    : m_cells(cells), m_cols(cols), m_rows(rows), m_records(records), m_count(records ? std::max(count, 0) : 0),
      m_rings(std::move(rings)), m_plan(plan)
{
    // The extra element lets records be indexed from 1. A record that no ring covers keeps -1 and
    // is left out of all the steps below; the closing copy at the end of a plan polyline is such a
    // record.
    m_ringOf.assign(static_cast<size_t>(m_count) + 1, -1);
    for (size_t k = 0; k < m_rings.size(); ++k) {
        stMeshOutlineRing& ring = m_rings[k];
        ring.first = std::max(ring.first, 1);
        ring.last = std::min(ring.last, m_count);
        for (int32_t i = ring.first; i <= ring.last; ++i) m_ringOf[i] = static_cast<int32_t>(k);
        const int32_t n = ring.last - ring.first + 1;
        // The orientation tells Cell later on which side of the outline the inside lies. Fewer
        // than three records enclose nothing and get 0.
        m_ringSign.push_back(n < 3 ? 0 : SignOf(SignedArea2(n, [&](int32_t j, double* x, double* y) {
            *x = m_records[ring.first + j].X;
            *y = m_records[ring.first + j].Y;
        })));
    }
    // The index stays empty for a grid without cells. Cell rejects every position in such a grid
    // before it reads m_start.
    if (cols < 2 || rows < 2) return;
    const int64_t cellsW = cols - 1, cellCount = cellsW * (rows - 1);
    // Built in two passes: records are counted into the slot after their cell, then summed up, so
    // that m_start[k] becomes the first position of cell k. Counts of 2, 0 and 3 give starts 0, 2,
    // 2 and 5.
    m_start.assign(static_cast<size_t>(cellCount) + 1, 0);
    // Each record belongs to at most two cells; visit them by a callback so that
    // counting and filling see the same cells in the same order.
    auto forEachCell = [&](int32_t i, auto&& put) {
        const int32_t col = m_records[i].Col, row = m_records[i].Row;
        auto cell = [&](int64_t c, int64_t r, int32_t type) {
            if (c >= 1 && c < cols && r >= 1 && r < rows) put((c - 1) + (r - 1) * cellsW, type);
        };
        if (col > 0 && row > 0) {
            cell(col, row, 0);
        } else if (col < 0 && row > 0) {
            cell(-static_cast<int64_t>(col), row, 1);
            cell(-static_cast<int64_t>(col), static_cast<int64_t>(row) - 1, 3);
        } else if (col > 0 && row < 0) {
            cell(static_cast<int64_t>(col) - 1, -static_cast<int64_t>(row), 2);
            cell(col, -static_cast<int64_t>(row), 4);
        }
    };
    for (int32_t i = 1; i <= m_count; ++i) {
        if (m_ringOf[i] < 0) continue;
        forEachCell(i, [&](int64_t k, int32_t) { ++m_start[k + 1]; });
    }
    for (int64_t k = 0; k < cellCount; ++k) m_start[k + 1] += m_start[k];
    m_entries.resize(static_cast<size_t>(m_start[cellCount]));
    // The next free position of each cell, beginning at its start. Records are visited in
    // ascending order, so each cell's entries end up sorted by record number, which the forming of
    // runs in Cell depends on.
    std::vector<int32_t> fill(m_start.begin(), m_start.end() - 1);
    for (int32_t i = 1; i <= m_count; ++i) {
        if (m_ringOf[i] < 0) continue;
        // Types run from 0 to 4 and fit below the factor 8, so entry / 8 gives back the record and
        // entry % 8 the type. Record 12 of type 3 is stored as 99.
        forEachCell(i, [&](int64_t k, int32_t type) { m_entries[fill[k]++] = i * 8 + type; });
    }
    // Records on a node: a vertex may lie on a corner of its cell, a crossing on an
    // end of the span of its grid line.
    for (int32_t i = 1; i <= m_count; ++i) {
        if (m_ringOf[i] < 0) continue;
        const stMeshOutlinePt& p = m_records[i];
        const int64_t col = p.Col, row = p.Row;
        if ((col < 0 && row < 0) || col == 0 || row == 0) continue;
        const int64_t c0 = std::abs(col), c1 = col > 0 && row < 0 ? c0 : c0 + 1;
        const int64_t r0 = std::abs(row), r1 = col < 0 && row > 0 ? r0 : r0 + 1;
        for (int64_t c = c0; c <= std::min<int64_t>(c1, cols); ++c)
            for (int64_t r = r0; r <= std::min<int64_t>(r1, rows); ++r) {
                const int64_t k = c + (r - 1) * cols;
                if (std::fabs(p.X - cells[k].X) <= TOUCH_TOL && std::fabs(p.Y - cells[k].Y) <= TOUCH_TOL)
                    m_atNode.push_back({k, i});
            }
    }
    std::sort(m_atNode.begin(), m_atNode.end());
}

// Gathers the cell's records, joins them into runs, and links the runs along the cell boundary
// into loops. The polygon and its area are meaningful only with MESH_CELL_PARTIAL; the other
// results leave n and area at 0. Although const, the method may raise m_refused, so simultaneous
// calls on one object share that counter.
int32_t CMeshPartialCells::Cell(int32_t c, int32_t r, stMeshCellPolygon* out) const
{
    out->n = 0;
    out->area = 0.0;
    if (!m_cells || c < 1 || c >= m_cols || r < 1 || r >= m_rows) return MESH_CELL_NONE;
    const int64_t k1 = c + static_cast<int64_t>(r - 1) * m_cols;
    // The corners go round the cell, not row by row, so corner k lies at boundary position k, the
    // scale that BoundaryParam uses.
    const int64_t node[4] = {k1, k1 + 1, k1 + 1 + m_cols, k1 + m_cols};
    double cx[4], cy[4];
    bool valid[4];
    int32_t a = 0;
    for (int k = 0; k < 4; ++k) {
        const stMeshCell& n = m_cells[node[k]];
        cx[k] = n.X;
        cy[k] = n.Y;
        valid[k] = (m_plan ? n.PlanFlag : n.ZFlag) != 0;
        a += valid[k] ? 1 : 0;
    }
    if (a == 4 && m_count < 2) return MESH_CELL_COMPLETE;
    const int64_t cell = (c - 1) + static_cast<int64_t>(r - 1) * (m_cols - 1);
    const int32_t* entries = m_entries.data() + m_start[cell];
    int32_t b = m_start[cell + 1] - m_start[cell];
    if (a == 4 && b == 0) return MESH_CELL_COMPLETE;
    // Two or three valid corners without records go on from here: three make a triangle, two are
    // dropped at the end for having too few vertices.
    if (a <= 1 && b <= 1) return MESH_CELL_NONE;
    if (b > MESH_CELL_RECORD_ROOM) {
        ++m_refused;
        return MESH_CELL_NONE;
    }

    // A crossing on a corner node is recorded for one or two of the cells meeting
    // there. When the outline passes through the cell (its records are not all on
    // one corner), records on the corners next in the ring to the cell's own
    // records (or to ones so taken) join them as vertices, so that a run that
    // enters or leaves through a node reaches it.
    std::vector<int32_t> withNodes;
    std::vector<int32_t> taken, waiting, onCorners;
    for (int k = 0; k < 4 && b > 0; ++k) {
        // Record numbers start at 1, so the pair (node, 0) sorts before all records of that node
        // and the search lands on the first of them.
        auto it = std::lower_bound(m_atNode.begin(), m_atNode.end(), std::make_pair(node[k], int32_t{0}));
        for (; it != m_atNode.end() && it->first == node[k]; ++it) onCorners.push_back(it->second);
    }
    bool throughCell = false;
    for (int32_t j = 0; j < b && !onCorners.empty(); ++j) {
        const stMeshOutlinePt& p = m_records[entries[j] / 8];
        const stMeshOutlinePt& q = m_records[entries[0] / 8];
        taken.push_back(entries[j] / 8);
        throughCell = throughCell || std::find(onCorners.begin(), onCorners.end(), taken.back()) == onCorners.end() ||
                      std::fabs(p.X - q.X) > TOUCH_TOL || std::fabs(p.Y - q.Y) > TOUCH_TOL;
    }
    if (throughCell) {
        for (int32_t i : onCorners)
            if (std::find(taken.begin(), taken.end(), i) == taken.end()) waiting.push_back(i);
        const size_t own = taken.size();
        // Taking one record can make its neighbour eligible, so the search starts again after each
        // one. With record 7 taken, 8 may join, and only then does 9 have a taken neighbour. The
        // pass that adds nothing ends the loop.
        for (bool grew = true; grew;) {
            grew = false;
            for (size_t w = 0; w < waiting.size(); ++w) {
                const int32_t i = waiting[w];
                const stMeshOutlineRing& ring = m_rings[m_ringOf[i]];
                const int32_t before = i == ring.first ? ring.last : i - 1;
                const int32_t after = i == ring.last ? ring.first : i + 1;
                if (std::find(taken.begin(), taken.end(), before) == taken.end() &&
                    std::find(taken.begin(), taken.end(), after) == taken.end())
                    continue;
                taken.push_back(i);
                waiting.erase(waiting.begin() + static_cast<std::ptrdiff_t>(w));
                grew = true;
                break;
            }
        }
        if (taken.size() > own) {
            withNodes.assign(entries, entries + b);
            // Added records get type 0 because their own type may name an edge of another cell;
            // BoundaryParam then places them by nearest edge. Sorting afterwards restores the
            // record order that runs are built from.
            for (size_t t = own; t < taken.size(); ++t) withNodes.push_back(taken[t] * 8);
            std::sort(withNodes.begin(), withNodes.end());
            entries = withNodes.data();
            b = static_cast<int32_t>(withNodes.size());
            if (b > MESH_CELL_RECORD_ROOM) {
                ++m_refused;
                return MESH_CELL_NONE;
            }
        }
    }

    // Records all at one place (the outline passes through a corner or turns on an
    // edge of the cell) only touch it: no run, the valid corners make the polygon.
    bool touchOnly = b > 0;
    for (int32_t j = 1; j < b && touchOnly; ++j) {
        const stMeshOutlinePt& p = m_records[entries[j] / 8];
        const stMeshOutlinePt& q = m_records[entries[0] / 8];
        touchOnly = std::fabs(p.X - q.X) <= TOUCH_TOL && std::fabs(p.Y - q.Y) <= TOUCH_TOL;
    }

    // Runs of consecutive records of one ring.
    std::vector<stRun> runs;
    // Entries are sorted, so a new run starts where the record number jumps or the ring changes.
    // Records 4, 5, 6, 20, 21 of one ring give the runs 4 to 6 and 20 to 21.
    for (int32_t j = 0; j < b && !touchOnly; ++j) {
        const int32_t i = entries[j] / 8;
        if (runs.empty() || entries[runs.back().entries.back()] / 8 != i - 1 || runs.back().ring != m_ringOf[i]) {
            runs.push_back({});
            runs.back().ring = m_ringOf[i];
        }
        runs.back().entries.push_back(j);
    }
    // A run that ends at its ring's last record goes on with the run starting at the
    // ring's first record.
    for (size_t u = 0; u < runs.size(); ++u) {
        const stMeshOutlineRing& ring = m_rings[runs[u].ring];
        if (entries[runs[u].entries.back()] / 8 != ring.last) continue;
        for (size_t v = 0; v < runs.size(); ++v) {
            if (runs[v].ring != runs[u].ring || entries[runs[v].entries.front()] / 8 != ring.first) continue;
            if (v == u) {
                runs[u].closed = true;
            } else {
                runs[u].entries.insert(runs[u].entries.end(), runs[v].entries.begin(), runs[v].entries.end());
                runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(v));
            }
            break;
        }
    }
    for (stRun& run : runs) {
        if (run.closed) continue;
        const stMeshOutlinePt& first = m_records[entries[run.entries.front()] / 8];
        const stMeshOutlinePt& last = m_records[entries[run.entries.back()] / 8];
        run.tIn = BoundaryParam(cx, cy, first.X, first.Y, entries[run.entries.front()] % 8);
        run.tOut = BoundaryParam(cx, cy, last.X, last.Y, entries[run.entries.back()] % 8);
    }

    bool full = false;
    auto addPoint = [&](double x, double y, double z, double planZ) {
        // The arrays have one element more than this limit, kept free for the closing copy. Once
        // full is set, the loops below wind down and the incomplete polygon is thrown away, not
        // returned truncated.
        if (out->n >= MESH_POLY_ROOM) {
            full = true;
            return;
        }
        out->x[out->n] = x;
        out->y[out->n] = y;
        out->z[out->n] = z;
        out->planZ[out->n] = planZ;
        ++out->n;
    };
    auto addCorner = [&](int k) { addPoint(cx[k], cy[k], m_cells[node[k]].Z, m_cells[node[k]].PlanZ); };
    auto addRun = [&](const stRun& run) {
        for (int32_t j : run.entries) {
            const stMeshOutlinePt& p = m_records[entries[j] / 8];
            addPoint(p.X, p.Y, p.Z, p.PlanZ);
        }
    };
    // Row and column lines may run in either sense, so the turn of the cell's corners is measured.
    // Only its agreement with the ring's turn matters further down.
    const int8_t cellSign = SignOf(SignedArea2(4, [&](int32_t j, double* x, double* y) {
        *x = cx[j];
        *y = cy[j];
    }));

    // Loops after the first are chained: back to the very first vertex, round the
    // loop, back to its own first vertex; the two joining edges cancel in the area.
    int32_t loops = 0;
    std::vector<bool> used(runs.size(), false);
    for (size_t s = 0; s < runs.size() && !full; ++s) {
        if (used[s]) continue;
        used[s] = true;
        if (loops > 0) addPoint(out->x[0], out->y[0], out->z[0], out->planZ[0]);
        const int32_t loopStart = out->n;
        size_t cur = s;
        while (!full) {
            addRun(runs[cur]);
            if (runs[cur].closed) break;
            const int8_t ringSign = m_ringSign[runs[cur].ring];
            // A ring turning the same way as the cell has its inside ahead along increasing
            // positions, an opposite one along decreasing positions. A flat ring is treated like
            // the first case.
            const int dir = (ringSign == 0 || ringSign == cellSign) ? 1 : -1;
            const double tOut = runs[cur].tOut;
            // Closing the loop at its own starting run is the default. The initial distance of 5
            // exceeds a full turn of 4, so the first candidate examined replaces it.
            size_t next = s;
            double nextDist = 5.0;
            for (size_t v = 0; v < runs.size(); ++v) {
                // The starting run stays a candidate although it is marked used, because reaching
                // its entry is what closes the loop.
                if (runs[v].closed || (used[v] && v != s)) continue;
                const double d = ForwardDistance(tOut, runs[v].tIn, dir);
                // When another run enters at the same place as the starting run, the other one is
                // preferred; otherwise the loop would close early and leave that run to a loop of
                // its own.
                if (d < nextDist - PARAM_EPS || (std::fabs(d - nextDist) <= PARAM_EPS && v != s && next == s)) {
                    nextDist = d;
                    next = v;
                }
            }
            // The valid corners passed on the way, nearest first.
            std::pair<double, int> passed[4];
            int passedCount = 0;
            for (int k = 0; k < 4; ++k) {
                const double d = ForwardDistance(tOut, static_cast<double>(k), dir);
                // A corner at the exit or at the next entry is skipped, as the run's record
                // already supplies that vertex. For a run entering at 3.5 and leaving at 1.5 with
                // dir 1, the next entry is 2 away: indices 2 and 3, at 0.5 and 1.5, are taken,
                // while index 0 at 2.5 is not.
                if (valid[k] && d > PARAM_EPS && d < nextDist - PARAM_EPS) passed[passedCount++] = {d, k};
            }
            std::sort(passed, passed + passedCount);
            for (int q = 0; q < passedCount; ++q) addCorner(passed[q].second);
            if (next == s) break;
            used[next] = true;
            cur = next;
        }
        if (loops > 0 && !full && loopStart < out->n)
            addPoint(out->x[loopStart], out->y[loopStart], out->z[loopStart], out->planZ[loopStart]);
        ++loops;
    }
    // Reached with no records in the cell or with records that only touch it.
    if (runs.empty()) {
        for (int k = 0; k < 4; ++k)
            if (valid[k]) addCorner(k);
    }
    if (full) {
        ++m_refused;
        out->n = 0;
        return MESH_CELL_NONE;
    }
    if (out->n <= 2) {
        out->n = 0;
        return MESH_CELL_NONE;
    }
    const int32_t n = out->n;
    // n is at most MESH_POLY_ROOM here, so index n is still within the arrays.
    out->x[n] = out->x[0];
    out->y[n] = out->y[0];
    out->z[n] = out->z[0];
    out->planZ[n] = out->planZ[0];
    // The vertices follow the direction of the ring, so the sum may be negative; the absolute
    // value makes the area independent of how the outline was drawn.
    out->area = std::fabs(SignedArea2(n, [&](int32_t j, double* x, double* y) {
                    *x = out->x[j];
                    *y = out->y[j];
                })) /
                2.0;
    return MESH_CELL_PARTIAL;
}

// ---- Plan elevations at polygon vertices --------------------------------------------------

CMeshPlanPointLookup::CMeshPlanPointLookup(const stMeshOutlinePt* records, int32_t count) : m_records(records)
{
    std::vector<std::pair<uint64_t, int32_t>> keyed;
    for (int32_t i = 1; records && i <= count; ++i) {
        const double x = records[i].X, y = records[i].Y;
        // The limit keeps the conversion to int64_t in range: 1e12 / 0.001 is 1e15. Apply skips
        // the same coordinates, so both sides agree on what can be found.
        if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > 1e12 || std::fabs(y) > 1e12) continue;
        keyed.push_back({PlanKey(static_cast<int64_t>(std::floor(x / PLAN_POINT_TOL)),
                                 static_cast<int64_t>(std::floor(y / PLAN_POINT_TOL))),
                         i});
    }
    // Pairs sort by key and then by record number. The split into two parallel vectors lets Apply
    // search the keys alone and use the position found to get the record.
    std::sort(keyed.begin(), keyed.end());
    for (const auto& [key, i] : keyed) {
        m_keys.push_back(key);
        m_index.push_back(i);
    }
}

// Changes planZ only; position, current elevation and area stay as Cell left them. It must run
// before the means are taken, or they would still use the old plan elevations.
void CMeshPlanPointLookup::Apply(stMeshCellPolygon* poly) const
{
    if (m_keys.empty()) return;
    for (int32_t v = 0; v < poly->n; ++v) {
        const double x = poly->x[v], y = poly->y[v];
        if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > 1e12 || std::fabs(y) > 1e12) continue;
        const int64_t kx = static_cast<int64_t>(std::floor(x / PLAN_POINT_TOL));
        const int64_t ky = static_cast<int64_t>(std::floor(y / PLAN_POINT_TOL));
        int32_t best = 0;
        // Points within the tolerance can fall into neighbouring squares: 0.0009 lies in square 0
        // and 0.0011 in square 1. Hence all nine squares around the vertex are searched.
        for (int64_t dx = -1; dx <= 1; ++dx) {
            for (int64_t dy = -1; dy <= 1; ++dy) {
                const uint64_t key = PlanKey(kx + dx, ky + dy);
                auto it = std::lower_bound(m_keys.begin(), m_keys.end(), key);
                for (; it != m_keys.end() && *it == key; ++it) {
                    const int32_t i = m_index[static_cast<size_t>(it - m_keys.begin())];
                    const double ex = m_records[i].X - x, ey = m_records[i].Y - y;
                    // The distance test drops points too far off and records that merely share a
                    // key. The larger record number wins whatever order the squares are visited
                    // in; 0 means none was found, as records start at 1.
                    if (ex * ex + ey * ey <= PLAN_POINT_TOL * PLAN_POINT_TOL) best = std::max(best, i);
                }
            }
        }
        if (best > 0) poly->planZ[v] = m_records[best].Z;
    }
    // The closing vertex repeats the first one, which may just have changed.
    poly->planZ[poly->n] = poly->planZ[0];
}

// ---- Four-point average -------------------------------------------------------------------

stMeshVolumeTotals MeshFourPointAverage(stMeshCell* cells, int32_t cols, int32_t rows, double pitchL, double pitchW,
                                        const CMeshPartialCells& current, const CMeshPartialCells* plan,
                                        const CMeshPlanPointLookup* planPoints, const stMeshVolumeSettings& settings,
                                        const std::function<void(int32_t)>& rowDone)
{
    stMeshVolumeTotals total;
    if (!cells || cols < 2 || rows < 2) return total;
    const double fullArea = pitchW * pitchL;
    stMeshCellPolygon poly;
    auto at = [&](int64_t c, int64_t r) -> stMeshCell& { return cells[c + (r - 1) * cols]; };
    // Plain means over the vertices, not weighted by area. The joining vertices that Cell repeats
    // between chained loops count as often as they occur.
    auto polygonMeans = [&](stMeshCell& p) {
        double z = 0.0, planZ = 0.0;
        for (int32_t v = 0; v < poly.n; ++v) {
            z += poly.z[v];
            planZ += poly.planZ[v];
        }
        p.AvgZ = RoundAsPrinted(z / poly.n, settings.elevDecimals);
        p.AvgPlanZ = RoundAsPrinted(planZ / poly.n, settings.elevDecimals);
        return poly.area;
    };
    for (int32_t r = 1; r < rows; ++r) {
        if (rowDone) rowDone(r);
        for (int32_t c = 1; c < cols; ++c) {
            stMeshCell& p = at(c, r);
            p.AvgZ = p.AvgPlanZ = p.Cut = p.Fill = 0.0;
            // A negative area marks a cell without a volume. Zero would not do, since a polygon
            // can have an area of 0 and still keeps its means.
            double area = -1.0;
            const int32_t s1 = current.Cell(c, r, &poly);
            if (s1 == MESH_CELL_COMPLETE) {
                // Both calls share one polygon buffer. Reusing it is harmless to the result
                // because a complete cell on the current surface has left no polygon in it.
                const int32_t s2 = plan ? plan->Cell(c, r, &poly) : MESH_CELL_COMPLETE;
                // Only mode 1 clips by the plan outline. In modes 0 and 2 a cell that the plan
                // outline cuts is taken whole, with corner means and full area.
                if (s2 == MESH_CELL_PARTIAL && settings.partialMode == 1) {
                    area = polygonMeans(p);
                } else {
                    const stMeshCell &n1 = at(c, r), &n2 = at(c + 1, r), &n3 = at(c + 1, r + 1), &n4 = at(c, r + 1);
                    p.AvgZ = RoundAsPrinted((n1.Z + n2.Z + n3.Z + n4.Z) * 0.25, settings.elevDecimals);
                    p.AvgPlanZ =
                        RoundAsPrinted((n1.PlanZ + n2.PlanZ + n3.PlanZ + n4.PlanZ) * 0.25, settings.elevDecimals);
                    area = fullArea;
                }
            } else if (s1 == MESH_CELL_PARTIAL && settings.partialMode != 0) {
                if (planPoints) planPoints->Apply(&poly);
                area = polygonMeans(p);
            }
            if (area < 0.0) continue;
            // The volume uses the rounded means: AvgZ 10.2, AvgPlanZ 9.7 and area 25 give -12.5,
            // stored as Cut 12.5. In an area run the area goes unrounded into Fill, being never
            // negative here.
            SplitVolume(settings.areaRun ? area : RoundedVolume((p.AvgPlanZ - p.AvgZ) * area, settings), &p);
            total.cut += p.Cut;
            total.fill += p.Fill;
        }
    }
    StoreMeshVolumeTotals(cells, cols, rows, total);
    return total;
}

// Each node stands for one full cell area, so no neighbours are read and the grid may be a single
// row or column. Nodes that take no part still get their means copied and their Cut and Fill
// cleared; a null grid gives zero totals.
stMeshVolumeTotals MeshOnePoint(stMeshCell* cells, int32_t cols, int32_t rows, double pitchL, double pitchW,
                                const stMeshVolumeSettings& settings)
{
    stMeshVolumeTotals total;
    const double area = pitchW * pitchL;
    for (int64_t i = 1; cells && i <= static_cast<int64_t>(cols) * rows; ++i) {
        stMeshCell& p = cells[i];
        p.AvgZ = p.Z;
        p.AvgPlanZ = p.PlanZ;
        p.Cut = p.Fill = 0.0;
        if (!TakesPart(p)) continue;
        SplitVolume(RoundedVolume((p.PlanZ - p.Z) * area, settings), &p);
        total.cut += p.Cut;
        total.fill += p.Fill;
    }
    return total;
}

// Works in three passes over the grid: quarter volumes per node, sums per cell, then restored
// elevations. Cut and fill corners are not netted, so one cell can hold both. With PlanZ 2 above Z
// on a 10 by 10 cell, a quarter is 2 * 25 = 50 and four such corners give a Fill of 200.
stMeshVolumeTotals MeshFourPointPrism(stMeshCell* cells, int32_t cols, int32_t rows, double pitchL, double pitchW,
                                      const stMeshVolumeSettings& settings)
{
    stMeshVolumeTotals total;
    if (!cells || cols < 2 || rows < 2) return total;
    const int64_t count = static_cast<int64_t>(cols) * rows;
    const double quarter = pitchW * pitchL * 0.25;
    // The quarter volumes: cut in AvgZ, fill in AvgPlanZ.
    for (int64_t i = 1; i <= count; ++i) {
        stMeshCell& p = cells[i];
        p.AvgZ = p.AvgPlanZ = p.Cut = p.Fill = 0.0;
        if (!TakesPart(p)) continue;
        const double q = RoundedVolume((p.PlanZ - p.Z) * quarter, settings);
        if (q < 0.0)
            p.AvgZ = -q;
        else
            p.AvgPlanZ = q;
    }
    auto at = [&](int64_t c, int64_t r) -> stMeshCell& { return cells[c + (r - 1) * cols]; };
    // Needs the quarters of all nodes to be finished, because a cell reads the row after its own.
    // Only Cut and Fill are written, so the quarters stay intact for the neighbouring cells.
    for (int32_t r = 1; r < rows; ++r)
        for (int32_t c = 1; c < cols; ++c) {
            const stMeshCell *a = &at(c, r), *b = &at(c + 1, r), *cc = &at(c, r + 1), *d = &at(c + 1, r + 1);
            stMeshCell& p = at(c, r);
            const double cut = RoundAsPrinted(a->AvgZ + b->AvgZ + cc->AvgZ + d->AvgZ, settings.volumeDecimals);
            const double fill =
                RoundAsPrinted(a->AvgPlanZ + b->AvgPlanZ + cc->AvgPlanZ + d->AvgPlanZ, settings.volumeDecimals);
            p.Cut = cut;
            p.Fill = fill;
            total.cut += cut;
            total.fill += fill;
        }
    // AvgZ and AvgPlanZ still hold quarter volumes; this replaces them with elevations and must
    // not happen before the cell sums are done.
    for (int64_t i = 1; i <= count; ++i) {
        cells[i].AvgZ = cells[i].Z;
        cells[i].AvgPlanZ = cells[i].PlanZ;
    }
    StoreMeshVolumeTotals(cells, cols, rows, total);
    return total;
}

// Stops at the first node that takes part. A null or empty grid gives false.
bool MeshSurfacesOverlap(const stMeshCell* cells, int32_t cols, int32_t rows)
{
    for (int64_t i = 1; cells && i <= static_cast<int64_t>(cols) * rows; ++i)
        if (TakesPart(cells[i])) return true;
    return false;
}

// ---- On the document -----------------------------------------------------------------------

std::vector<stMeshOutlineRing> MeshOutlineRings()
{
    if (g_MeshOutlineCount < 2) return {};
    return {{1, g_MeshOutlineCount}};
}

std::vector<stMeshOutlineRing> MeshPlanOutlineRings()
{
    std::vector<stMeshOutlineRing> rings;
    // Bounded by the size of the list as well as by its count. An entry with First 1 and Last 5
    // gives the ring 1 to 4; entries with fewer than two records before the closing copy, or
    // reaching past the record count, are passed over.
    for (int32_t e = 1; e <= g_MeshPlanListCount && e <= MESH_PLAN_LIST_SIZE; ++e) {
        const stMeshPlanEntry& entry = g_MeshPlanList[e];
        // Last is the counted copy of First that closes the polyline.
        if (entry.Last > entry.First + 1 && entry.Last <= g_MeshPlanOutlineCount)
            rings.push_back({entry.First, entry.Last - 1});
    }
    return rings;
}
