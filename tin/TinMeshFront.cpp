// The TIN front read from a finished triangulation.
//
// Rules and choices:
// 1. Points: the usable points and the outline points inside the grid box of the
//    outline (the box the search front uses) are counted into a square grid of
//    2^k x 2^k cells with about two to eight points a cell, and take working
//    numbers cell by cell along a Hilbert curve (in point order within a cell),
//    so that points near in the plane are near in memory and in the order of
//    insertion. Their jittered coordinates (the offsets the search front adds,
//    tin/TinJitter.h) are kept per working number; the points are never moved.
// 2. Triangulation: the Delaunay triangulation of those points (exact
//    predicates), then every outline line forced into it. The triangles reached
//    from the inner side of the outline lines without crossing one are the TIN:
//    the constrained Delaunay triangulation the search front builds line by line.
// 3. Lines: the front is replayed on that triangulation in its own order. Line j
//    (from 1, while lines remain after it) whose right triangle is still open
//    closes it with the triangle's third point P; the lines A-P and P-B are
//    appended unless they exist, the right apex of an existing one is set, and
//    the fans of P, the left apex, B and A are tested. Every line, apex, mark,
//    event, stop and limit is therefore the one of the search front, which never
//    searches here (its single-cell hit count stays 0).
// 4. Boundary-line count: as in the search front, over the grid points not yet
//    closed.
// 5. Flat triangles: the triangles whose corners lie on one line on the stored
//    coordinates are noted before the lines (the jittered coordinates tell the
//    few that may), on the pass that counts the triangles for their release;
//    CTinFront flips them away after a complete run, as it does after the search
//    front.
// 6. Degenerate input (two points on one spot, a point on an outline line, an
//    outline that crosses, touches or repeats itself or runs clockwise) is left
//    to the search front before anything is written: Run returns false.

#include "tin/TinMeshFront.h"

#include "app/DataStore.h"
#include "app/StartValues.h"
#include "platform/kernel/VirtualMemory.h"
#include "tin/TinCoincident.h"
#include "tin/TinJitter.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr uint8_t VERTEX_OUTLINE = 1;       // ends outline lines
constexpr uint8_t VERTEX_STARTS = 2;        // a line starts here
constexpr uint8_t VERTEX_CLOSED = 4;        // work mark 2: the fan of triangles is complete

constexpr uint8_t TRI_OPEN = 0;             // not yet closed by the front (or outside the outline)
constexpr uint8_t TRI_CLOSED = 1;
constexpr double OUTLINE_AREA_TOLERANCE = 1e-12;   // of the sum of the area terms' sizes

constexpr uint8_t MARK_USABLE = 0;
constexpr uint8_t MARK_CLOSED = 2;

constexpr size_t WORK_ALIGN = 64;          // bytes: each work array on its own cache lines
constexpr int MAX_SIDE_BITS = 13;           // at most 8192 x 8192 cells
constexpr double BEYOND_CIRCLE_SHARE = 1.1; // of R^2: the circle of the boundary-line count
constexpr double WHOLE_CELL_SLACK = 1e-7;    // of the drawing's size: margin of a cell counted whole
constexpr int WATCH_FIRST_SHARE = 4;        // boundary counts re-evaluated once lines exceed 4 N
constexpr int WATCH_LAST_SHARE = 32;        // and ended at 32 N
constexpr int WATCH_PERIOD = 32;            // lines between two re-evaluations
constexpr int32_t LINES_PER_TRIANGLE = 2;
constexpr int32_t TRI_SIDES = 3;
constexpr size_t TRIANGLE_BYTES = 6 * sizeof(int32_t);

// Pages of 2^Shift bytes that the entries of triangles 0..count-1 (from tv) lie
// on, from the one of the first entry: for each, the passes that finish all the
// triangles on it (three a triangle; one across two pages counts on both) and
// the passes so far.
template <int Shift>
struct TrianglePageCounts {
    static constexpr uintptr_t UNIT = uintptr_t{1} << Shift;
    uintptr_t start, end, firstPage;   // the entries' bytes, the first page's address
    std::vector<int32_t> expected, passes;

    TrianglePageCounts(const int32_t* tv, int32_t count)
        : start(reinterpret_cast<uintptr_t>(tv)),
          end(start + static_cast<uintptr_t>(std::max(count, 0)) * TRIANGLE_BYTES), firstPage(start >> Shift << Shift)
    {
        if (count > 0) expected.assign(((end - 1 - firstPage) >> Shift) + 1, 0);
        passes.assign(expected.size(), 0);
    }
    // The pages of triangle t's first and last entry byte.
    size_t First(int32_t t) const { return (start + static_cast<uintptr_t>(t) * TRIANGLE_BYTES - firstPage) >> Shift; }
    size_t Last(int32_t t) const
    {
        return (start + static_cast<uintptr_t>(t) * TRIANGLE_BYTES + TRIANGLE_BYTES - 1 - firstPage) >> Shift;
    }
    uintptr_t Start(size_t k) const { return firstPage + (k << Shift); }
    // The page lies wholly among the entries.
    bool Whole(size_t k) const { return Start(k) >= start && Start(k) + UNIT <= end; }
    // Done with: every counted triangle on the page passed three times (a page
    // of frame triangles only is kept, they serve the outline lines).
    bool Done(size_t k) const { return expected[k] > 0 && passes[k] == expected[k]; }
    void Give(size_t k) const
    {
        if (Whole(k)) DiscardPages(reinterpret_cast<void*>(Start(k)), UNIT);
    }
};

// The triangles' memory given back as the run leaves them behind (see Run).
// Large pages go back whole when all their triangles are done; once most of a
// large page is done (seven eighths of its passes), its parts go back one by
// one as they are done too: the few triangles left on it then lose the large
// page, which costs little, while its memory goes back early. Parts of a
// quarter of a megabyte keep the calls to the system few. Triangles with a
// corner of the frame (a vertex above lastVertex) lie outside the outline and
// are never passed three times: they are not counted.
class CTriangleRelease {
public:
    // Each counted triangle also goes to each(t): one read of the triangles
    // serves both.
    template <typename EachTriangle>
    CTriangleRelease(const int32_t* tv, int32_t count, int32_t lastVertex, EachTriangle each)
        : m_tv(tv), m_lastVertex(lastVertex), m_large(tv, count), m_part(tv, count)
    {
        for (int32_t t = 0; t < count; ++t) {
            if (OnFrame(t)) continue;
            each(t);
            for (size_t k = m_large.First(t); k <= m_large.Last(t); ++k) m_large.expected[k] += TRI_SIDES;
            for (size_t k = m_part.First(t); k <= m_part.Last(t); ++k) m_part.expected[k] += TRI_SIDES;
        }
    }

    // One pass on triangle t (its entries still readable).
    void Passed(int32_t t)
    {
        if (OnFrame(t)) return;
        for (size_t k = m_part.First(t); k <= m_part.Last(t); ++k)
            if (++m_part.passes[k] == m_part.expected[k] && LargeMostlyDone(k)) m_part.Give(k);
        for (size_t k = m_large.First(t); k <= m_large.Last(t); ++k) {
            const int32_t p = ++m_large.passes[k];
            if (p == m_large.expected[k]) {
                m_large.Give(k);
            } else if (p == PartsFrom(k)) {
                // The parts done so far go now.
                const size_t first = (m_large.Start(k) - m_part.firstPage) >> PART_SHIFT;
                for (size_t s = first; s < first + PARTS_PER_LARGE && s < m_part.passes.size(); ++s)
                    if (m_part.Done(s)) m_part.Give(s);
            }
        }
    }

private:
    static constexpr int LARGE_SHIFT = 21;   // WORK_LARGE_PAGE
    static constexpr int PART_SHIFT = 18;
    static constexpr size_t PARTS_PER_LARGE = size_t{1} << (LARGE_SHIFT - PART_SHIFT);
    static_assert(WORK_LARGE_PAGE == size_t{1} << LARGE_SHIFT);

    bool OnFrame(int32_t t) const
    {
        const int32_t* v = m_tv + 6 * static_cast<ptrdiff_t>(t);
        return v[0] > m_lastVertex || v[1] > m_lastVertex || v[2] > m_lastVertex;
    }
    int32_t PartsFrom(size_t k) const { return m_large.expected[k] / 8 * 7; }
    bool LargeMostlyDone(size_t s) const
    {
        const size_t k = (m_part.Start(s) - m_large.firstPage) >> LARGE_SHIFT;
        return m_large.passes[k] >= PartsFrom(k);
    }

    const int32_t* m_tv;
    int32_t m_lastVertex;
    TrianglePageCounts<LARGE_SHIFT> m_large;
    TrianglePageCounts<PART_SHIFT> m_part;
};

// How far ahead the run fetches, in lines: a line's triangle, the triangle beyond
// it, and that triangle's third point; the point passes fetch as many points ahead.
constexpr int32_t AHEAD_FAR = 24;
constexpr int32_t AHEAD_MID = 12;
constexpr int32_t AHEAD_NEAR = 6;
constexpr int32_t FETCH_AHEAD_FROM = 1 << 19;   // triangles (12 MiB of them): the run fetches ahead
constexpr size_t LINE_QUEUE_START = 256;        // entries of the queue of lines at least (a power of two)
constexpr int32_t CROWDED_CELL = 32;            // points of a cell tried pair by pair; a cell of more is sorted
constexpr double SAME_PLACE_SLACK = 1e-14;      // of a coordinate: the rounding of the jittered sums

// Cell (x, y) of the Hilbert curve's step d on a side x side grid.
void HilbertCell(uint32_t side, uint32_t d, uint32_t* x, uint32_t* y)
{
    uint32_t cx = 0, cy = 0;
    for (uint32_t s = 1; s < side; s *= 2) {
        const uint32_t rx = 1 & (d / 2);
        const uint32_t ry = 1 & (d ^ rx);
        if (ry == 0) {
            if (rx == 1) {
                cx = s - 1 - cx;
                cy = s - 1 - cy;
            }
            std::swap(cx, cy);
        }
        cx += s * rx;
        cy += s * ry;
        d /= 4;
    }
    *x = cx;
    *y = cy;
}

} // namespace

CTinMeshFront::CTinMeshFront(stRndPoint* points, int32_t pointCount, const int32_t* outline, stTriLine* lines,
                             int32_t capacity)
    : m_pts(points), m_count(pointCount), m_bnd(outline), m_outlineCount(outline[0]), m_out(lines),
      m_capacity(capacity)
{
}

// The arrays in the block: the cell tables and the per-point array first, then
// the arrays of `vertices` working numbers and their triangles. Without a base it
// only adds up the bytes.
size_t CTinMeshFront::Carve(uint8_t* base, int32_t vertices)
{
    const size_t cells = static_cast<size_t>(m_side) * m_side;
    const size_t perVertex = static_cast<size_t>(vertices) + 5;
    const size_t entries = CTinDelaunay::EntriesFor(vertices);
    CWorkCarver carve(base);
    m_cellFirst = carve.Take<int32_t>(cells);
    m_cellEnd = carve.Take<int32_t>(cells);
    m_working = carve.Take<int32_t>(static_cast<size_t>(m_count) + 5);
    m_number = carve.Take<int32_t>(perVertex);
    m_xy = carve.Take<stTinXY>(perVertex + 4);
    m_vertexFlags = carve.Take<uint8_t>(perVertex);
    m_triState = carve.Take<uint8_t>(entries / 6);
    int32_t* triangles = carve.Take<int32_t>(entries);
    if (base) m_mesh.Attach(triangles, m_working);
    return carve.Used();
}

bool CTinMeshFront::Allocate()
{
    int bits = 0;
    while (bits < MAX_SIDE_BITS && (int64_t{4} << (2 * bits)) <= m_count / 2) ++bits;
    m_side = 1 << bits;
    // Room for every point; BuildGrid lays the arrays out again for the points
    // it takes, so that a run of fewer points touches less fresh memory.
    const size_t bytes = Carve(nullptr, m_count);
    if (!m_block.Allocate(LargePageBlockBytes(bytes + WORK_ALIGN))) return false;
    m_base = LargePageStart(m_block.Data(), bytes + WORK_ALIGN);
    m_base += (WORK_ALIGN - reinterpret_cast<uintptr_t>(m_base) % WORK_ALIGN) % WORK_ALIGN;
    Carve(m_base, m_count);
    return true;
}

int CTinMeshFront::ClampedIndex(double v, double origin, double extent) const
{
    const double f = std::floor((v - origin) * m_side / extent);
    if (!(f >= 0)) return 0;
    return f > m_side - 1 ? m_side - 1 : static_cast<int>(f);
}

// ---- Points in working order ---------------------------------------------------------

// The cell (column X, row Y) a point is counted in, -1 outside the grid.
inline int32_t CTinMeshFront::CellOf(const stRndPoint& p) const
{
    const double fx = (p.X - m_gridX0) * m_scaleX, fy = (p.Y - m_gridY0) * m_scaleY;
    if (!(fx >= 0 && fx < m_side && fy >= 0 && fy < m_side)) return -1;
    return static_cast<int32_t>(fx) * m_side + static_cast<int32_t>(fy);
}

bool CTinMeshFront::BuildGrid()
{
    // Half-edge numbers are int32_t: a larger run is left to the search front.
    if (CTinDelaunay::EntriesFor(m_count) > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return false;
    for (int32_t i = 1; i <= m_outlineCount; ++i)
        if (m_pts[m_bnd[i]].flag2 != MARK_USABLE) return false;
    const stOutlineBox box = TinGridBox(m_pts, m_bnd);
    m_gridX0 = box.minX;
    m_gridY0 = box.minY;
    m_extentX = box.maxX - box.minX;
    m_extentY = box.maxY - box.minY;
    const int32_t cells = m_side * m_side;
    int32_t* working = m_working;
    int32_t* cellEnd = m_cellEnd;
    std::memset(cellEnd, 0, static_cast<size_t>(cells) * sizeof(int32_t));

    // Cell of each point of the run (kept for now in `working`, 0 for none): the
    // usable points, and the outline points whatever their first flag.
    m_scaleX = m_side / m_extentX;
    m_scaleY = m_side / m_extentY;
    auto take = [&](int32_t k) {
        const int32_t c = CellOf(m_pts[k]);
        if (c < 0) return;
        working[k] = c + 1;
        ++cellEnd[c];
    };
    int32_t usable = 0;
    bool closedBefore = false;
    for (int32_t k = 1; k <= m_count; ++k) {
        const stRndPoint& p = m_pts[k];
        working[k] = 0;
        closedBefore |= p.flag2 == MARK_CLOSED;
        if (p.flag2 != MARK_USABLE || p.flag1 != 0) continue;
        ++usable;
        take(k);
    }
    for (int32_t i = 1; i <= m_outlineCount; ++i) {
        const int32_t k = m_bnd[i];
        if (working[k] == 0 && m_pts[k].flag1 != 0) take(k);
    }
    // Cells along the curve get consecutive runs of working numbers.
    int32_t* cellFirst = m_cellFirst;
    int32_t next = 1;
    for (int32_t d = 0; d < cells; ++d) {
        uint32_t x, y;
        HilbertCell(static_cast<uint32_t>(m_side), static_cast<uint32_t>(d), &x, &y);
        const int32_t c = static_cast<int32_t>(x) * m_side + static_cast<int32_t>(y);
        cellFirst[c] = next;
        next += cellEnd[c];
        cellEnd[c] = cellFirst[c];
    }
    m_vertices = next - 1;
    m_usable = usable;
    m_closedBefore = closedBefore;
    Carve(m_base, m_vertices);

    const CTinJitter jitter(m_pts, m_bnd);
    int32_t* number = m_number;
    stTinXY* xy = m_xy;
    TinPointPairs pairs;
    std::vector<int32_t> crowded, nearSide;
    // The share of a cell within which a point is near its side (far above the
    // rounding of the cell coordinates).
    const double sideX = 2 * TIN_SAME_PLACE * m_scaleX, sideY = 2 * TIN_SAME_PLACE * m_scaleY;
    for (int32_t k = 1; k <= m_count; ++k) {
        // The places a point goes to lie anywhere: its cell's count and then
        // its place are fetched some points ahead.
        if (k + AHEAD_FAR <= m_count && working[k + AHEAD_FAR] > 0)
            __builtin_prefetch(cellEnd + working[k + AHEAD_FAR] - 1);
        if (k + AHEAD_MID <= m_count && working[k + AHEAD_MID] > 0) {
            const int32_t ahead = cellEnd[working[k + AHEAD_MID] - 1];
            __builtin_prefetch(number + ahead);
            __builtin_prefetch(xy + ahead);
        }
        const int32_t c = working[k] - 1;
        if (c < 0) continue;
        const int32_t w = cellEnd[c]++;
        working[k] = w;
        number[w] = k;
        const double X = m_pts[k].X, Y = m_pts[k].Y;
        const stTinOffset& j = jitter.Pair(k);
        xy[w] = stTinXY{X + j.x, Y + j.y};
        // A point at the place of one placed before it in its cell (TinSamePlace)
        // is as near the other's jittered coordinates when given the other's
        // jitter: each earlier point of the cell (next to this one in memory) is
        // tried so, and the few that pass are compared on their stored
        // coordinates. A crowded cell is searched whole later, and so are the
        // points near a cell's side, whose partner may lie in the next cell.
        // (A point in the grid has cell coordinates in [0, side): the whole part truncates.)
        const double fx = (X - m_gridX0) * m_scaleX, fy = (Y - m_gridY0) * m_scaleY;
        const double ux = fx - static_cast<int32_t>(fx), uy = fy - static_cast<int32_t>(fy);
        if (ux < sideX || ux > 1 - sideX || uy < sideY || uy > 1 - sideY) nearSide.push_back(k);
        const int32_t first = cellFirst[c];
        if (w - first > CROWDED_CELL) continue;
        if (w - first == CROWDED_CELL) {
            crowded.push_back(c);
            continue;
        }
        const double reach = TIN_SAME_PLACE + SAME_PLACE_SLACK * (1 + std::fabs(X) + std::fabs(Y));
        for (int32_t a = first; a < w; ++a) {
            const stTinOffset& ja = jitter.Pair(number[a]);
            if (std::fabs(X + ja.x - xy[a].x) <= reach && std::fabs(Y + ja.y - xy[a].y) <= reach &&
                TinSamePlace(m_pts[k], m_pts[number[a]]))
                pairs.emplace_back(number[a], k);
        }
    }
    number[0] = 0;
    m_outline.resize(static_cast<size_t>(m_outlineCount) + 2);
    m_outline[0] = m_outlineCount;
    for (int32_t i = 1; i <= m_outlineCount + 1; ++i) m_outline[i] = working[m_bnd[i]];
    m_coincidence = {};
    if (!pairs.empty() || !crowded.empty() || !nearSide.empty()) LeaveOutCoincidentPoints(&pairs, crowded, &nearSide);
    jitter.KeepOutlineSides(
        stTinCellFrame{m_gridX0, m_gridY0, m_extentX, m_extentY, m_side},
        [this](int ix, int iy, const CTinJitter::PointVisit& visit) {
            const int32_t c = ix * m_side + iy;
            for (int32_t w = m_cellFirst[c]; w < m_cellEnd[c]; ++w) visit(w, m_number[w]);
        },
        [this](int32_t w, const stTinOffset& j) {
            const stRndPoint& p = m_pts[m_number[w]];
            m_xy[w] = stTinXY{p.X + j.x, p.Y + j.y};
        });
    return true;
}

// The pairs at one place found while the points were placed, with those among
// the points of the crowded cells and among the points near a cell's side,
// settle the places; the points left out go from the working numbers: the
// later points of every cell move down over them, cell by cell along the curve.
void CTinMeshFront::LeaveOutCoincidentPoints(TinPointPairs* pairs, const std::vector<int32_t>& crowded,
                                             std::vector<int32_t>* nearSide)
{
    std::vector<int32_t> inCrowded;
    for (const int32_t c : crowded)
        for (int32_t w = m_cellFirst[c]; w < m_cellEnd[c]; ++w) inCrowded.push_back(m_number[w]);
    FindSamePlacePairs(m_pts, &inCrowded, pairs);
    FindSamePlacePairs(m_pts, nearSide, pairs);
    if (pairs->empty()) return;
    std::vector<int32_t> gone;
    SettleSamePlaces(m_pts, *pairs, OutlineMembers(m_count, m_bnd), TinHeightStep(g_ElevDecimals), &gone,
                     &m_coincidence);
    if (gone.empty()) return;
    for (int32_t& k : gone) k = m_working[k];
    std::sort(gone.begin(), gone.end());
    // Outline entries are never left out: each moves down by the points gone before it.
    for (int32_t i = 1; i <= m_outlineCount + 1; ++i)
        m_outline[i] -= static_cast<int32_t>(std::lower_bound(gone.begin(), gone.end(), m_outline[i]) - gone.begin());
    int32_t* number = m_number;
    stTinXY* xy = m_xy;
    size_t g = 0;
    int32_t removed = 0;
    const int32_t cells = m_side * m_side;
    for (int32_t d = 0; d < cells; ++d) {
        uint32_t x, y;
        HilbertCell(static_cast<uint32_t>(m_side), static_cast<uint32_t>(d), &x, &y);
        const int32_t c = static_cast<int32_t>(x) * m_side + static_cast<int32_t>(y);
        const int32_t first = m_cellFirst[c], end = m_cellEnd[c];
        if (removed == 0 && (g == gone.size() || gone[g] >= end)) continue;
        m_cellFirst[c] = first - removed;
        for (int32_t w = first; w < end; ++w) {
            if (g < gone.size() && gone[g] == w) {
                ++g;
                ++removed;
                continue;
            }
            number[w - removed] = number[w];
            xy[w - removed] = xy[w];
        }
        m_cellEnd[c] = end - removed;
    }
    m_vertices -= removed;
    m_usable -= removed;
}

// ---- Triangulation -------------------------------------------------------------------

// Every outline line becomes an edge of the triangulation, and the queue entry
// of outline line i its half-edge; false when the outline repeats a point, crosses
// itself or has a point on one of its lines.
bool CTinMeshFront::ForceOutline()
{
    uint8_t* flags = m_vertexFlags;
    for (int32_t i = 1; i <= m_outlineCount; ++i) {
        const int32_t v = m_outline[i];
        if (flags[v] & VERTEX_OUTLINE) return false;
        flags[v] |= VERTEX_OUTLINE | VERTEX_STARTS;
    }
    m_mesh.PrepareForcing(flags);
    for (int32_t i = 1; i <= m_outlineCount; ++i)
        if (m_mesh.ForceEdge(m_outline[i], m_outline[i + 1]) != TinMeshResult::Done) return false;
    m_lineEdges.assign(std::bit_ceil(std::max<size_t>(LINE_QUEUE_START, static_cast<size_t>(m_outlineCount) + 2)), 0);
    for (int32_t i = 1; i <= m_outlineCount; ++i) {
        LineEdge(i) = m_mesh.FindHalfEdge(m_outline[i], m_outline[i + 1]);
        if (LineEdge(i) < 0) return false;
    }
    return true;
}

// Whether the outline, a simple polygon once forced, turns clockwise in the
// (X, Y) frame (counter-clockwise on the map), so that its inside lies on the
// right of every outline line; an area too small to tell is no.
bool CTinMeshFront::OutlineEnclosesRight() const
{
    const stTinXY* xy = m_xy;
    const stTinXY& o = xy[m_outline[1]];
    double area = 0, bound = 0;
    for (int32_t i = 2; i < m_outlineCount; ++i) {
        const stTinXY& a = xy[m_outline[i]];
        const stTinXY& b = xy[m_outline[i + 1]];
        const double left = (a.x - o.x) * (b.y - o.y), right = (a.y - o.y) * (b.x - o.x);
        area += left - right;
        bound += std::fabs(left) + std::fabs(right);
    }
    return area < -OUTLINE_AREA_TOLERANCE * bound;
}

// Triangle t (off the frame) into m_flats when its corners lie on one line on
// the stored coordinates: the jittered ones tell the few that may. The corners
// of a triangle some triangles ahead are fetched meanwhile.
inline void CTinMeshFront::NoteIfFlat(int32_t t)
{
    const int32_t* v = m_mesh.tv + 6 * static_cast<ptrdiff_t>(t);
    if (t + AHEAD_MID < m_mesh.triangles) {
        const int32_t* ahead = v + 6 * AHEAD_MID;
        for (int k = 0; k < 3; ++k)
            if (ahead[k] <= m_vertices) __builtin_prefetch(m_xy + ahead[k]);
    }
    // Counter-clockwise in the (x, y) frame: v0, v2, v1 is the TIN's order.
    const stTinXY &a = m_xy[v[0]], &b = m_xy[v[2]], &c = m_xy[v[1]];
    if (!TinJitteredMayBeFlat(a.x, a.y, b.x, b.y, c.x, c.y)) return;
    const int32_t pa = m_number[v[0]], pb = m_number[v[2]], pc = m_number[v[1]];
    if (TinStoredFlat(m_pts, pa, pb, pc)) m_flats.push_back({pa, pb, pc});
}

// ---- Lines, fans, outline watch ----------------------------------------------------

// Line l (half-edge h, twin o) into the line array in point numbers; an outline
// line keeps its flag, the others have 0.
inline void CTinMeshFront::WriteLine(int32_t l, int32_t h, int32_t o) const
{
    const int32_t* tv = m_mesh.tv;
    stTriLine& out = m_out[l];
    out.start = m_number[tv[h]];
    out.end = m_number[tv[TinNext(h)]];
    out.right = m_triState[TinTriangle(o)] == TRI_CLOSED ? m_number[tv[TinPrev(o)]] : 0;
    if (l <= m_outlineCount) {
        out.left = TRI_NO_SIDE;
    } else {
        out.left = m_number[tv[TinPrev(h)]];
        out.flag = 0;
    }
}

// Lines first..last.
void CTinMeshFront::WriteLines(int32_t first, int32_t last) const
{
    for (int32_t l = first; l <= last; ++l) WriteLine(l, LineEdge(l), m_mesh.tn[LineEdge(l)]);
}

bool CTinMeshFront::AtLineLimit(int32_t n) const
{
    // The next triangle may append two lines and the end record follows the last.
    return static_cast<double>(n) >= 5.0 * static_cast<double>(m_count) ||
           static_cast<int64_t>(n) + LINES_PER_TRIANGLE + 1 >= m_capacity;
}

// While the outline lines are counted: the cell of a point just closed.
void CTinMeshFront::NoteClosedEarly(int32_t v)
{
    const int32_t c = CellOf(m_pts[m_number[v]]);
    if (c >= 0) ++m_closedInCell[static_cast<size_t>(c)];
}

// Work mark 2 on v once it has lines and none of them is open.
inline void CTinMeshFront::CheckPointFanClosed(int32_t v)
{
    uint8_t& f = m_vertexFlags[v];
    if ((f & VERTEX_CLOSED) || !(f & VERTEX_STARTS) || m_working[v] != 0) return;
    f |= VERTEX_CLOSED;
    if (m_listClosed) NoteClosedEarly(v);
}

// Work mark 2 on the points of the closed fans: the marks are written together
// whenever the run hands its state over (shown lines, every ending). The points
// lie in working order, anywhere in the point array: fetched some points ahead.
void CTinMeshFront::FlushClosedMarks()
{
    m_marksWritten = true;
    const uint8_t* flags = m_vertexFlags;
    const int32_t* number = m_number;
    for (int32_t v = 1; v <= m_vertices; ++v) {
        if (v + AHEAD_MID <= m_vertices) __builtin_prefetch(&m_pts[number[v + AHEAD_MID]].flag2);
        if (flags[v] & VERTEX_CLOSED) m_pts[number[v]].flag2 = MARK_CLOSED;
    }
}

// Records first..capacity-1 cleared: the line array holds nothing beyond the
// lines of the run.
void CTinMeshFront::ClearLinesFrom(int32_t first) const
{
    if (first < m_capacity)
        ZeroReleasingPages(m_out + first, (static_cast<size_t>(m_capacity) - first) * sizeof(stTriLine));
}

bool CTinMeshFront::AnyOutlinePointOpen()
{
    while (m_openOutlineCursor <= m_outlineCount &&
           (m_vertexFlags[m_outline[m_openOutlineCursor]] & VERTEX_CLOSED))
        ++m_openOutlineCursor;
    return m_openOutlineCursor <= m_outlineCount;
}

// Flag of outline line `line` (S -> E) closed with p: the points on its outer
// side or on it, S and E aside, within 1.1 R^2 of the circle through S, E, p and
// in the cells of the circle's box; points whose fan is complete do not count.
// Per column of cells only the rows that reach the outer side and the circle
// are read.
void CTinMeshFront::CountPointsBeyondBoundaryLine(int32_t p, int32_t line)
{
    const stTinXY* xy = m_xy;
    const int32_t s = m_outline[line], e = m_outline[line + 1];
    const double sx = xy[s].x, sy = xy[s].y;
    const double ux = xy[e].x - sx, uy = xy[e].y - sy;
    const double vx = xy[p].x - sx, vy = xy[p].y - sy;
    const double d = 2 * (ux * vy - uy * vx);
    const double uu = ux * ux + uy * uy, vv = vx * vx + vy * vy;
    const double ox = (vy * uu - uy * vv) / d, oy = (ux * vv - vx * uu) / d;
    const double r2 = ox * ox + oy * oy;
    if (!std::isfinite(r2)) return;             // a flat triangle: the flag stays
    const double cx = sx + ox, cy = sy + oy, r = std::sqrt(r2);
    const double limit = BEYOND_CIRCLE_SHARE * r2, reach = std::sqrt(limit);
    const double cellX = m_extentX / m_side, cellY = m_extentY / m_side;
    const int x0 = ClampedIndex(cx - r, m_gridX0, m_extentX), x1 = ClampedIndex(cx + r, m_gridX0, m_extentX);
    const int y0 = ClampedIndex(cy - r, m_gridY0, m_extentY), y1 = ClampedIndex(cy + r, m_gridY0, m_extentY);
    const uint8_t* flags = m_vertexFlags;
    // Cells wholly in the region, with a margin far above the jitter, the
    // rounding of the cell a point was put in and the rounding of the two tests,
    // and far below a cell: their open points pass both tests, and are counted
    // without them. Per column, the rows of such cells form one interval.
    const double scale = std::max(m_extentX, m_extentY) + 2 * r + std::fabs(ox) + std::fabs(oy) + 1.0;
    const double slack = WHOLE_CELL_SLACK * scale + TIN_JITTER_MAX;
    const double sideMargin = slack * (std::fabs(ux) + std::fabs(uy)), distanceMargin = slack * scale;
    const double inf = std::numeric_limits<double>::infinity();
    // The cells of S and E while open: counted with a whole cell, they are taken off.
    int32_t endCells[2];
    for (int k = 0; k < 2; ++k) {
        const int32_t q = k == 0 ? s : e;
        endCells[k] = (flags[q] & VERTEX_CLOSED) ? -1 : CellOf(m_pts[m_number[q]]);
    }
    int32_t n = 0;
    for (int ix = x0; ix <= x1; ++ix) {
        // Y range of the column's part of the outer side and of the circle.
        const double xa = m_gridX0 + ix * cellX, xb = xa + cellX;
        const double dx = cx < xa ? xa - cx : (cx > xb ? cx - xb : 0.0);
        if (dx > reach) continue;
        const double half = std::sqrt(reach * reach - dx * dx);
        double lo = cy - half, hi = cy + half;
        if (ux != 0) {
            // s(q) = ux (qy - sy) - uy (qx - sx) >= 0: qy beyond the line's Y at qx.
            const double ya = sy + uy * (xa - sx) / ux, yb = sy + uy * (xb - sx) / ux;
            if (ux > 0) lo = std::max(lo, std::min(ya, yb) - cellY);
            else hi = std::min(hi, std::max(ya, yb) + cellY);
        } else if (-uy * (xa - sx) < 0 && -uy * (xb - sx) < 0) {
            continue;
        }
        if (lo > hi) continue;
        const int iy0 = std::max(y0, ClampedIndex(lo, m_gridY0, m_extentY));
        const int iy1 = std::min(y1, ClampedIndex(hi, m_gridY0, m_extentY));
        // Y interval [wholeLo, wholeHi] of the whole cells of this column.
        const double wa = xa - slack, wb = xb + slack;
        const double far = std::max(std::fabs(wa - cx), std::fabs(wb - cx));
        const double room = limit - distanceMargin - far * far;
        double wholeLo = inf, wholeHi = -inf;
        if (room > 0) {
            const double h = std::sqrt(room);
            wholeLo = cy - h + slack;
            wholeHi = cy + h - slack;
            // s(q) >= sideMargin over the column: qy beyond the line's Y by the margin.
            const double rise = std::max(uy * (wa - sx), uy * (wb - sx)) + sideMargin;
            if (ux > 0) {
                wholeLo = std::max(wholeLo, sy + rise / ux + slack);
            } else if (ux < 0) {
                wholeHi = std::min(wholeHi, sy + rise / ux - slack);
            } else if (std::min(-uy * (wa - sx), -uy * (wb - sx)) < sideMargin) {
                wholeHi = -inf;
            }
        }
        // The test of a whole cell holds on an interval of rows (the cell's low
        // side grows with the row): its ends found by halving.
        auto rowY = [&](int iy) { return m_gridY0 + iy * cellY; };
        int a = iy0, b = iy1 + 1;
        while (a < b) {
            const int mid = a + (b - a) / 2;
            if (rowY(mid) >= wholeLo) b = mid;
            else a = mid + 1;
        }
        const int w0 = a;
        b = iy1 + 1;
        while (a < b) {
            const int mid = a + (b - a) / 2;
            if (rowY(mid) + cellY <= wholeHi) a = mid + 1;
            else b = mid;
        }
        const int w1 = a - 1;
        const int32_t* cellFirst = m_cellFirst + static_cast<ptrdiff_t>(ix) * m_side;
        const int32_t* cellEnd = m_cellEnd + static_cast<ptrdiff_t>(ix) * m_side;
        // Whole cells: all their points less the closed ones, and less S and E.
        const int32_t* closed = m_closedInCell.data() + static_cast<ptrdiff_t>(ix) * m_side;
        for (int iy = w0; iy <= w1; ++iy) n += cellEnd[iy] - cellFirst[iy] - closed[iy];
        for (const int32_t c : endCells)
            if (c >= 0 && c / m_side == ix && c % m_side >= w0 && c % m_side <= w1) --n;
        auto testCells = [&](int from, int to) {
            for (int iy = from; iy <= to; ++iy) {
                for (int32_t q = cellFirst[iy]; q < cellEnd[iy]; ++q) {
                    if ((flags[q] & VERTEX_CLOSED) || q == s || q == e) continue;
                    const double qx = xy[q].x, qy = xy[q].y;
                    if (ux * (qy - sy) - uy * (qx - sx) < 0) continue;
                    const double ddx = qx - cx, ddy = qy - cy;
                    if (ddx * ddx + ddy * ddy <= limit) ++n;
                }
            }
        };
        if (w0 > w1) {
            testCells(iy0, iy1);
        } else {
            testCells(iy0, w0 - 1);
            testCells(w1 + 1, iy1);
        }
    }
    m_out[line].flag = n;
}

// ---- The run -----------------------------------------------------------------------

// Twice the room in the queue of lines, keeping lines first..m_lineCount.
void CTinMeshFront::GrowLineQueue(int32_t first)
{
    std::vector<int32_t> grown(2 * m_lineEdges.size());
    const size_t mask = grown.size() - 1;
    for (int32_t l = first; l <= m_lineCount; ++l) grown[static_cast<size_t>(l) & mask] = LineEdge(l);
    m_lineEdges.swap(grown);
}

bool CTinMeshFront::Run(double eps, ITinFrontEvents* events, stTinFrontResult* result, bool* announced)
{
    (void)eps;   // exact predicates: the tolerance only decides ties of the search front
    *announced = false;
    const int32_t usable = m_usable;
    m_lineCount = m_outlineCount;
    m_closedInCell.assign(static_cast<size_t>(m_side) * m_side, 0);
    m_listClosed = true;
    stTinFrontResult r;
    r.usablePoints = usable;
    // Lines before `written` hold their records already (see the loop below).
    auto finish = [&](TinStop stop, int32_t written) {
        WriteLines(written, m_lineCount);
        ClearLinesFrom(m_lineCount + 1);
        if (stop != TinStop::Complete || !m_deferMarks) FlushClosedMarks();
        r.stop = stop;
        r.lineCount = m_lineCount;
        if (events) events->FrontEnded();
        *result = r;
        return true;
    };

    const int64_t n = m_outlineCount;
    if (events) events->FrontStarted(3 * static_cast<int64_t>(usable) - n - 3, m_vertices);
    *announced = true;
    auto stopEarly = [&](TinStop stop) {
        ClearLinesFrom(m_lineCount + 1);
        r.stop = stop;
        r.lineCount = m_lineCount;
        if (events) events->FrontEnded();
        *result = r;
        return true;
    };
    if (AtLineLimit(m_lineCount)) return stopEarly(TinStop::NoRoom);

    std::memset(m_vertexFlags, 0, static_cast<size_t>(m_vertices) + 1);
    const TinMeshResult made = m_mesh.Triangulate(m_xy, m_vertices, [&](int32_t done) {
        return !events || events->Preparing(done);
    });
    if (made == TinMeshResult::Stopped) return stopEarly(TinStop::Aborted);
    if (made != TinMeshResult::Done || !ForceOutline() || !OutlineEnclosesRight()) return false;
    std::memset(m_triState, TRI_OPEN, static_cast<size_t>(m_mesh.triangles));

    m_mesh.EndForcing();

    // Open lines per working number (the block held working numbers until now).
    int32_t* open = m_working;
    std::memset(open, 0, (static_cast<size_t>(m_vertices) + 1) * sizeof(int32_t));
    for (int32_t i = 1; i <= m_outlineCount; ++i) {
        ++open[m_outline[i]];
        ++open[m_outline[i + 1]];
    }
    const int32_t* tv = m_mesh.tv;
    const int32_t* tn = m_mesh.tn;
    uint8_t* state = m_triState;
    uint8_t* flags = m_vertexFlags;
    const int32_t* number = m_number;
    auto lineExists = [&](int32_t e) {
        const int32_t o = tn[e];
        if (state[TinTriangle(o)] == TRI_CLOSED) return true;
        // Only outline lines are forced: both ends carry the outline bit.
        const int32_t u = tv[e], v = tv[TinNext(e)];
        return (flags[u] & flags[v] & VERTEX_OUTLINE) && m_mesh.IsForced(u, v);
    };
    int32_t j = 1;                      // the line the run is at
    auto append = [&](int32_t e) {
        if (m_lineCount + 1 - j >= static_cast<int32_t>(m_lineEdges.size())) GrowLineQueue(j);
        LineEdge(++m_lineCount) = e;
        ++open[tv[e]];
        ++open[tv[TinNext(e)]];
        flags[tv[e]] |= VERTEX_STARTS;
    };

    // The memory of the triangles is given back as the run leaves them behind,
    // so that it makes room for the lines the run writes. Each line is passed
    // once and then counts once for the triangle on either side; a triangle
    // whose three lines have been passed is read no more (a later line or a
    // line's neighbour only ever reaches the triangles of lines not yet passed,
    // and the closed states are kept apart). Passes are counted by the pages
    // the triangles' entries lie on, and a page whose triangles have all had
    // their three goes back (CTriangleRelease). Triangles outside the outline
    // but off the frame (in the bays of a concave outline) never have three:
    // their pages stay, as does the state array.
    // The triangles flat on the stored coordinates are noted on that pass too.
    m_flats.clear();
    CTriangleRelease release(m_mesh.tv, m_mesh.triangles, m_vertices, [this](int32_t t) { NoteIfFlat(t); });
    auto passed = [&](int32_t h, int32_t o) {
        release.Passed(TinTriangle(h));
        release.Passed(TinTriangle(o));
    };

    // A line's record is final once its right triangle is closed, and that is so
    // when the loop has passed it: each line's record is written there, while its
    // half-edges are at hand, and only the lines after it are written when the
    // lines are shown or the run ends; so the queue keeps only those.
    bool watch = true;
    const bool fetchAhead = m_mesh.triangles >= FETCH_AHEAD_FROM;
    for (; j != m_lineCount; ++j) {
        // The lines after j are known: their triangles and points, anywhere in
        // memory on a large TIN, are fetched some lines ahead, in three steps
        // that each read only what the step before fetched (the line's
        // triangle; the triangle beyond it; its third point and the triangles
        // beyond that). Only where the triangles outgrow the caches; in the
        // loop itself: GCC drops the calls of a function that only prefetches.
        if (j + AHEAD_FAR <= m_lineCount) {
            if (fetchAhead) {
                const int32_t* t = tv + LineEdge(j + AHEAD_FAR);
                __builtin_prefetch(t);
                __builtin_prefetch(t + 3);
            } else {
                // Where the triangles fit in the caches only the triangle beyond
                // each line is fetched ahead: the line's own is still at hand.
                const int32_t o = tn[LineEdge(j + AHEAD_FAR)];
                if (o >= 0) __builtin_prefetch(tv + 6 * TinTriangle(o));
            }
        }
        if (fetchAhead && j + AHEAD_MID <= m_lineCount) {
            const int32_t o = tn[LineEdge(j + AHEAD_MID)];
            if (o >= 0) {
                const int32_t* t = tv + 6 * TinTriangle(o);
                __builtin_prefetch(t);
                __builtin_prefetch(t + 5);
                __builtin_prefetch(state + TinTriangle(o));
            }
        }
        if (fetchAhead && j + AHEAD_NEAR <= m_lineCount) {
            const int32_t o = tn[LineEdge(j + AHEAD_NEAR)];
            if (o >= 0) {
                const int32_t p = tv[TinPrev(o)];
                __builtin_prefetch(open + p);
                __builtin_prefetch(number + p);
                __builtin_prefetch(flags + p);
                __builtin_prefetch(state + TinTriangle(tn[TinNext(o)]));
                __builtin_prefetch(state + TinTriangle(tn[TinPrev(o)]));
            }
        }
        // The jittered coordinates serve the outline lines' counts only: past
        // those their memory goes back too.
        if (j == m_outlineCount + 1)
            DiscardPages(m_xy, (static_cast<size_t>(m_vertices) + 9) * sizeof(stTinXY));
        const int32_t h = LineEdge(j), o = tn[h];
        if (state[TinTriangle(o)] == TRI_CLOSED) {
            WriteLine(j, h, o);
            passed(h, o);
            continue;
        }
        const int32_t A = tv[h], B = tv[TinNext(h)], P = tv[TinPrev(o)];
        const bool watchNow = watch;
        if (watch && m_lineCount > WATCH_FIRST_SHARE * n && m_lineCount % WATCH_PERIOD == 0)
            watch = m_lineCount < WATCH_LAST_SHARE * n && AnyOutlinePointOpen();
        if (watchNow && j <= m_outlineCount) CountPointsBeyondBoundaryLine(P, j);
        m_listClosed = j < m_outlineCount;

        // Close the triangle A, B, P: o runs B -> A, then A -> P and P -> B.
        state[TinTriangle(o)] = TRI_CLOSED;
        WriteLine(j, h, o);
        --open[A];
        --open[B];
        const int32_t ap = TinNext(o), pb = TinPrev(o);
        if (lineExists(ap)) {
            --open[A];
            --open[P];
        } else {
            append(ap);
        }
        if (lineExists(pb)) {
            --open[P];
            --open[B];
        } else {
            append(pb);
        }

        CheckPointFanClosed(P);
        if (j > m_outlineCount) CheckPointFanClosed(tv[TinPrev(h)]);
        CheckPointFanClosed(B);
        CheckPointFanClosed(A);
        passed(h, o);

        if (events) {
            const TinGoOn go = events->TriangleClosed(m_lineCount, number[A], number[B], 0);
            if (go == TinGoOn::Stop) {
                r.stopA = number[A];
                r.stopB = number[B];
                return finish(TinStop::Aborted, j + 1);
            }
            if (go == TinGoOn::ShowLines) {
                WriteLines(j + 1, m_lineCount);
                FlushClosedMarks();
                events->LinesShown();
            }
        }
        if (AtLineLimit(m_lineCount)) return finish(TinStop::LineLimit, j + 1);
    }
    return finish(TinStop::Complete, j);
}
