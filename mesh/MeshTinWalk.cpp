/*
 * Builds a table of the TIN's triangles with the neighbour across each edge, then steps through it
 * from a known triangle to the one holding a plan point. Build must succeed first; TriangleOfLine
 * turns a line number into a start triangle, Walk moves from there, and Height evaluates the plane
 * of the triangle reached. Walk reads corners copied into the table, while Height goes back to the
 * caller's point records, so those must stay in place and unchanged as long as the table is used.
 * A result of -1 means no answer, and passing it on to Walk gives -1 again.
 */
#include "mesh/MeshTinWalk.h"

#include "app/DataStore.h"
#include "sections/TrianglePoint.h"
#include "tin/LineTriangleIndex.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

namespace {

constexpr double EDGE_MARGIN = 1e-9;   // of edge extent x coordinate size: closer counts as on the edge
constexpr double CURVE_CELLS = 1024.0;  // cells of the Z curve along each axis

bool IsPoint(int32_t v, int32_t pointCount) { return v >= 1 && v <= pointCount; }

// Bits of x and y interleaved (x in the even bits): neighbouring cells get near codes.
uint64_t Morton(uint32_t x, uint32_t y)
{
    // Each step halves the groups of bits and moves them apart until a zero lies between
    // neighbouring bits. For x = 3, y = 1 the spreads are 5 and 1, so the code is 5 | 2 = 7.
    auto spread = [](uint64_t v) {
        v = (v | (v << 16)) & 0x0000FFFF0000FFFFull;
        v = (v | (v << 8)) & 0x00FF00FF00FF00FFull;
        v = (v | (v << 4)) & 0x0F0F0F0F0F0F0F0Full;
        v = (v | (v << 2)) & 0x3333333333333333ull;
        return (v | (v << 1)) & 0x5555555555555555ull;
    };
    return spread(x) | (spread(y) << 1);
}

} // namespace

// Works in three passes: collect the owning lines, place their triangles in curve order, pair
// their edges. A TIN without a usable triangle still returns true but leaves the table empty, so
// IsBuilt tells the two cases apart.
bool CTinWalk::Build(const stRndPoint* points, int32_t pointCount, const stTriLine* lines, int32_t lineCount)
{
    Release();
    m_Points = points;
    try {
        std::vector<uint8_t> owner(static_cast<size_t>(lineCount) + 1, 0);
        if (BuildLineTriangleIndex(lines, lineCount, pointCount, nullptr, nullptr, owner.data()) == 0) return false;
        // The triangles' lines, and the plan box of their corners.
        std::vector<int32_t> tl;
        tl.reserve(static_cast<size_t>(lineCount) / 2);
        double lo[2] = {0, 0}, hi[2] = {0, 0};
        for (int32_t i = 1; i <= lineCount; ++i) {
            const stTriLine& l = lines[i];
            // Only owning lines enter, so a triangle is not stored once per side, and the number
            // checks keep the point accesses below within the records.
            if (!owner[static_cast<size_t>(i)] || !IsPoint(l.start, pointCount) || !IsPoint(l.end, pointCount) ||
                !IsPoint(l.right, pointCount))
                continue;
            for (int32_t v : {l.start, l.end, l.right}) {
                const double c[2] = {points[v].X, points[v].Y};
                for (int a = 0; a < 2; ++a) {
                    lo[a] = tl.empty() ? c[a] : std::min(lo[a], c[a]);
                    hi[a] = tl.empty() ? c[a] : std::max(hi[a], c[a]);
                }
            }
            tl.push_back(i);
        }
        // Triangles near each other in the plan near each other in memory: grouped
        // by the cell of their centroid on a grid of CURVE_CELLS x CURVE_CELLS, cells
        // in Z-curve order (a counting sort), so a walk touches few cache lines.
        const double scale = CURVE_CELLS / std::max({hi[0] - lo[0], hi[1] - lo[1], 1e-9});
        std::vector<uint32_t> code(tl.size());
        std::vector<uint32_t> start(static_cast<size_t>(CURVE_CELLS * CURVE_CELLS) + 1, 0);
        for (size_t t = 0; t < tl.size(); ++t) {
            const stTriLine& l = lines[tl[t]];
            const stRndPoint &a = points[l.start], &b = points[l.end], &c = points[l.right];
            const double cx = ((a.X + b.X + c.X) / 3.0 - lo[0]) * scale, cy = ((a.Y + b.Y + c.Y) / 3.0 - lo[1]) * scale;
            // The clamp keeps each cell number in 0..1023, so a code stays below 1024 x 1024 and
            // code + 1 is a valid index of start.
            code[t] = static_cast<uint32_t>(Morton(static_cast<uint32_t>(std::clamp(cx, 0.0, CURVE_CELLS - 1.0)),
                                                   static_cast<uint32_t>(std::clamp(cy, 0.0, CURVE_CELLS - 1.0))));
            ++start[code[t] + 1];
        }
        // Turns counts into first positions: cells holding 2, 0 and 3 triangles give starts 0, 2,
        // 2 and an end of 5. The placing loop then advances a cell's start with each triangle it
        // puts there.
        for (size_t k = 1; k < start.size(); ++k) start[k] += start[k - 1];
        m_Tris.resize(tl.size());
        m_LineTri.assign(static_cast<size_t>(lineCount) + 1, -1);
        for (size_t t = 0; t < tl.size(); ++t) {
            const int32_t line = tl[t];
            const stTriLine& l = lines[line];
            const stRndPoint &a = points[l.start], &b = points[l.end], &c = points[l.right];
            const uint32_t at = start[code[t]]++;
            m_Tris[at] = {{a.X, b.X, c.X}, {a.Y, b.Y, c.Y}, {l.start, l.end, l.right}, {-1, -1, -1}};
            m_LineTri[static_cast<size_t>(line)] = static_cast<int32_t>(at);
        }
        // Pair the edges: each listed under its lower point, with the higher one.
        std::vector<int32_t> first(static_cast<size_t>(pointCount) + 2, 0);
        for (const stTri& t : m_Tris)
            for (int k = 0; k < 3; ++k) ++first[static_cast<size_t>(std::min(t.v[k], t.v[(k + 1) % 3])) + 1];
        for (size_t p = 1; p < first.size(); ++p) first[p] += first[p - 1];
        struct stHalf {
            int32_t other;   // the edge's higher point
            int32_t code;    // triangle x 3 + edge
        };
        std::vector<stHalf> halves(m_Tris.size() * 3);
        // The fill advances this copy, because first must still bound each point's group when the
        // edges are paired.
        std::vector<int32_t> next(first.begin(), first.end() - 1);
        for (size_t t = 0; t < m_Tris.size(); ++t) {
            for (int k = 0; k < 3; ++k) {
                const int32_t a = m_Tris[t].v[k], b = m_Tris[t].v[(k + 1) % 3];
                // Taking the lower and higher point makes both triangles of an edge file it alike,
                // whichever way they run along it. Triangle 7, edge 2 is coded 23, and 23 / 3 and
                // 23 % 3 give them back.
                halves[static_cast<size_t>(next[static_cast<size_t>(std::min(a, b))]++)] = {
                    std::max(a, b), static_cast<int32_t>(t * 3 + k)};
            }
        }
        for (int32_t p = 1; p <= pointCount; ++p) {
            const int32_t lo = first[static_cast<size_t>(p)], hi = first[static_cast<size_t>(p) + 1];
            for (int32_t i = lo; i < hi; ++i) {
                for (int32_t j = i + 1; j < hi; ++j) {
                    const stHalf &a = halves[static_cast<size_t>(i)], &b = halves[static_cast<size_t>(j)];
                    if (a.other != b.other) continue;
                    // Two triangles on one edge are neighbours; a third (a damaged TIN) joins none.
                    int32_t& na = m_Tris[static_cast<size_t>(a.code / 3)].n[a.code % 3];
                    int32_t& nb = m_Tris[static_cast<size_t>(b.code / 3)].n[b.code % 3];
                    if (na == -1 && nb == -1) {
                        na = b.code / 3;
                        nb = a.code / 3;
                    }
                }
            }
        }
    } catch (const std::bad_alloc&) {
        // Drops a partly filled table, which IsBuilt would otherwise report as ready.
        Release();
        return false;
    }
    return true;
}

void CTinWalk::Release()
{
    m_Tris.clear();
    m_Tris.shrink_to_fit();
    m_LineTri.clear();
    m_LineTri.shrink_to_fit();
}

int32_t CTinWalk::TriangleOfLine(int32_t line) const
{
    return line >= 1 && static_cast<size_t>(line) < m_LineTri.size() ? m_LineTri[static_cast<size_t>(line)] : -1;
}

// t must be negative or an index of this table; the upper bound is not checked.
int32_t CTinWalk::Walk(int32_t t, double x, double y) const
{
    const double size = 1.0 + std::fabs(x) + std::fabs(y);
    int32_t from = -1;
    for (int step = 0; step < TIN_WALK_MAX_STEPS && t >= 0; ++step) {
        const stTri& tri = m_Tris[static_cast<size_t>(t)];
        for (int32_t n : tri.n)
            if (n >= 0) __builtin_prefetch(&m_Tris[static_cast<size_t>(n)]);
        const double area = (tri.x[1] - tri.x[0]) * (tri.y[2] - tri.y[0]) - (tri.y[1] - tri.y[0]) * (tri.x[2] - tri.x[0]);
        if (area == 0.0) return -1;
        // Corners may run either way round; the sign makes the inside of every edge positive.
        const double sign = area > 0.0 ? 1.0 : -1.0;
        int out = -1;
        bool near = false;
        for (int k = 0; k < 3; ++k) {
            const int k1 = k == 2 ? 0 : k + 1;
            const double ex = tri.x[k1] - tri.x[k], ey = tri.y[k1] - tri.y[k];
            const double side = sign * (ex * (y - tri.y[k]) - ey * (x - tri.x[k]));
            // side is the distance from the edge times its length, so the margin grows with the
            // edge too. An edge of extent 10 at (100, 99) gets 1e-9 x 10 x 200 = 2e-6, a distance
            // of 2e-7.
            const double margin = EDGE_MARGIN * (std::fabs(ex) + std::fabs(ey)) * size;
            if (side > margin) continue;
            // The first edge with the point beyond it is taken, but gives way to a later one if it
            // leads back to the triangle just left, which avoids needless stepping to and fro.
            if (side < -margin && (out < 0 || tri.n[out] == from)) out = k;
            else if (side >= -margin) near = true;
        }
        // Nearness counts only when no edge is crossed; a point on an edge's extension may still
        // lie well inside a triangle further on.
        if (out < 0) return near ? -1 : t;
        from = t;
        // Across the TIN's border this is -1, which ends the loop and gives up.
        t = tri.n[out];
    }
    return -1;
}

double CTinWalk::Height(int32_t t, double x, double y) const
{
    const stTri& tri = m_Tris[static_cast<size_t>(t)];
    const stRndPoint &a = m_Points[tri.v[0]], &b = m_Points[tri.v[1]], &c = m_Points[tri.v[2]];
    return TrianglePlaneZ(a.X, a.Y, a.Z, b.X, b.Y, b.Z, c.X, c.Y, c.Z, x, y);
}
