#include "dxf/DxfPointMatch.h"

#include "app/PlaneGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

bool InBox(const stDxfVertex& r, double X, double Y, double tol)
{
    return std::fabs(X - r.X) <= tol && std::fabs(Y - r.Y) <= tol;
}

bool OnSegment(const stDxfVertex& a, const stDxfVertex& b, double X, double Y, double tol)
{
    double dist = 0, footX = 0, footY = 0;
    int pos = SEG_POS_OUTSIDE;
    return DistPointToSegment(a.X, a.Y, b.X, b.Y, X, Y, tol, &dist, &footX, &footY, &pos) == GEO_COINCIDENT &&
           pos != SEG_POS_OUTSIDE;
}

// Record j alone, or the segment j -> j + 1 with both end boxes.
bool OnRecordOrSegment(const stDxfVertex* v, int32_t j, int32_t last, double X, double Y, double tol)
{
    if (InBox(v[j], X, Y, tol)) return true;
    return j < last && (InBox(v[j + 1], X, Y, tol) || OnSegment(v[j], v[j + 1], X, Y, tol));
}

// A point matching a segment lies within tol of its line with the foot within
// tol of the segment: inside the segment's box grown by 2 tol. The grid uses a
// little more so that rounding cannot drop a candidate.
constexpr double GRID_MARGIN_TOLS = 2.5;
// The grid has at most this many cells; longer extents get larger cells.
constexpr double GRID_MAX_CELLS = 1 << 22;

// Segments j -> j + 1 of a range in the grid cells their grown boxes cover,
// stored cell by cell (counting sort).
class CSegmentGrid {
public:
    CSegmentGrid(const stDxfVertex* v, int32_t first, int32_t last, double tol)
        : m_V(v), m_First(first), m_Last(last), m_Tol(tol), m_Margin(GRID_MARGIN_TOLS * tol + 1e-9)
    {
        m_MinX = m_MaxX = v[first].X;
        m_MinY = m_MaxY = v[first].Y;
        double length = 0;
        for (int32_t j = first + 1; j <= last; ++j) {
            m_MinX = std::min(m_MinX, v[j].X), m_MaxX = std::max(m_MaxX, v[j].X);
            m_MinY = std::min(m_MinY, v[j].Y), m_MaxY = std::max(m_MaxY, v[j].Y);
            length += std::hypot(v[j].X - v[j - 1].X, v[j].Y - v[j - 1].Y);
        }
        m_MinX -= m_Margin, m_MinY -= m_Margin, m_MaxX += m_Margin, m_MaxY += m_Margin;
        m_Usable = std::isfinite(m_MaxX - m_MinX) && std::isfinite(m_MaxY - m_MinY) && std::isfinite(length);
        if (!m_Usable) return;
        const int32_t segments = std::max<int32_t>(1, last - first);
        m_Cell = std::max(length / segments, 2 * m_Margin);
        const double area = (m_MaxX - m_MinX) * (m_MaxY - m_MinY);
        if (area / (m_Cell * m_Cell) > GRID_MAX_CELLS) m_Cell = std::sqrt(area / GRID_MAX_CELLS);
        // Long segments among short ones would sit in very many cells: coarser
        // cells until the entries stay within a few per segment.
        const int64_t maxEntries = 16 * static_cast<int64_t>(segments) + (1 << 20);
        do {
            m_Nx = static_cast<int32_t>((m_MaxX - m_MinX) / m_Cell) + 1;
            m_Ny = static_cast<int32_t>((m_MaxY - m_MinY) / m_Cell) + 1;
        } while (CountEntries(maxEntries) > maxEntries && (m_Cell *= 2) > 0);
        m_Start.assign(static_cast<size_t>(m_Nx) * m_Ny + 1, 0);
        ForCells([&](size_t cell, int32_t) { ++m_Start[cell + 1]; });
        for (size_t c = 1; c < m_Start.size(); ++c) m_Start[c] += m_Start[c - 1];
        m_Segments.resize(static_cast<size_t>(m_Start.back()));
        std::vector<int32_t> next(m_Start.begin(), m_Start.end() - 1);
        ForCells([&](size_t cell, int32_t j) {
            const stDxfVertex& a = m_V[j];
            const stDxfVertex& b = m_V[std::min(j + 1, m_Last)];
            m_Segments[static_cast<size_t>(next[cell]++)] = {std::min(a.X, b.X) - m_Margin, std::min(a.Y, b.Y) - m_Margin,
                                                             std::max(a.X, b.X) + m_Margin, std::max(a.Y, b.Y) + m_Margin, j};
        });
    }

    // False when the records are not finite: no grid is built then.
    bool Usable() const { return m_Usable; }

    bool Contains(double X, double Y) const
    {
        if (!(X >= m_MinX && X <= m_MaxX && Y >= m_MinY && Y <= m_MaxY)) return false;   // NaN too
        const size_t cell = CellOf(X, Y);
        for (int32_t k = m_Start[cell]; k < m_Start[cell + 1]; ++k) {
            const stEntry& e = m_Segments[static_cast<size_t>(k)];
            if (X < e.minX || X > e.maxX || Y < e.minY || Y > e.maxY) continue;
            if (OnRecordOrSegment(m_V, e.segment, m_Last, X, Y, m_Tol)) return true;
        }
        return false;
    }

private:
    size_t CellOf(double X, double Y) const
    {
        const auto ix = std::min(m_Nx - 1, static_cast<int32_t>((X - m_MinX) / m_Cell));
        const auto iy = std::min(m_Ny - 1, static_cast<int32_t>((Y - m_MinY) / m_Cell));
        return static_cast<size_t>(iy) * m_Nx + ix;
    }

    // Entries the segments make in the current grid, counting stops past limit.
    int64_t CountEntries(int64_t limit) const
    {
        int64_t total = 0;
        ForBoxes([&](int32_t, size_t lo, size_t hi) {
            total += static_cast<int64_t>(hi % m_Nx - lo % m_Nx + 1) * static_cast<int64_t>(hi / m_Nx - lo / m_Nx + 1);
            return total <= limit;
        });
        return total;
    }

    // f(j, lowest cell, highest cell) for every segment's grown box; stops when f gives false.
    template <typename F>
    void ForBoxes(F f) const
    {
        // A range of one record has no segment: its record stands as segment 0 long.
        const int32_t end = std::max(m_First, m_Last - 1);
        for (int32_t j = m_First; j <= end; ++j) {
            const stDxfVertex& a = m_V[j];
            const stDxfVertex& b = m_V[std::min(j + 1, m_Last)];
            const size_t lo = CellOf(std::min(a.X, b.X) - m_Margin, std::min(a.Y, b.Y) - m_Margin);
            const size_t hi = CellOf(std::max(a.X, b.X) + m_Margin, std::max(a.Y, b.Y) + m_Margin);
            if (!f(j, lo, hi)) return;
        }
    }

    template <typename F>
    void ForCells(F f) const
    {
        ForBoxes([&](int32_t j, size_t lo, size_t hi) {
            const auto x0 = static_cast<int32_t>(lo % m_Nx), y0 = static_cast<int32_t>(lo / m_Nx);
            const auto x1 = static_cast<int32_t>(hi % m_Nx), y1 = static_cast<int32_t>(hi / m_Nx);
            for (int32_t iy = y0; iy <= y1; ++iy)
                for (int32_t ix = x0; ix <= x1; ++ix) f(static_cast<size_t>(iy) * m_Nx + ix, j);
            return true;
        });
    }

    const stDxfVertex* m_V;
    int32_t m_First, m_Last;
    double m_Tol, m_Margin;
    double m_MinX, m_MinY, m_MaxX, m_MaxY;
    double m_Cell = 1;
    int32_t m_Nx = 0, m_Ny = 0;
    bool m_Usable = false;
    // A segment in one cell with its grown box, so that most candidates are
    // refused without reading the records.
    struct stEntry {
        double minX, minY, maxX, maxY;
        int32_t segment;
    };
    std::vector<int32_t> m_Start;
    std::vector<stEntry> m_Segments;
};

void Apply(const stDxfPointChange& change, stRndPoint& p)
{
    if (change.rename) {
        std::memset(p.name, 0, sizeof(p.name));
        std::memcpy(p.name, change.name, strnlen(change.name, RND_NAME_BYTES - 1));
    } else {
        p.flag1 = change.flag1;
    }
}

} // namespace

bool IsPointOnDxfRange(const stDxfVertex* v, int32_t first, int32_t last, double X, double Y, double tol)
{
    for (int32_t j = first; j <= last; ++j)
        if (InBox(v[j], X, Y, tol) || (j < last && OnSegment(v[j], v[j + 1], X, Y, tol))) return true;
    return false;
}

std::vector<int32_t> FindPointsOnDxfRange(const stRndPoint* pts, int32_t count, const stDxfVertex* v,
                                          int32_t first, int32_t last, double tol)
{
    std::vector<int32_t> found;
    if (first < 1 || last < first) return found;
    const CSegmentGrid grid(v, first, last, tol);
    if (!grid.Usable()) return FindPointsOnDxfRangeAllPairs(pts, count, v, first, last, tol);
    for (int32_t i = 1; i <= count; ++i)
        if (grid.Contains(pts[i].X, pts[i].Y)) found.push_back(i);
    return found;
}

std::vector<int32_t> FindPointsOnDxfRangeAllPairs(const stRndPoint* pts, int32_t count, const stDxfVertex* v,
                                                  int32_t first, int32_t last, double tol)
{
    std::vector<int32_t> found;
    for (int32_t i = 1; i <= count; ++i)
        if (IsPointOnDxfRange(v, first, last, pts[i].X, pts[i].Y, tol)) found.push_back(i);
    return found;
}

std::vector<int32_t> FindPointRunOnDxfRange(const stRndPoint* pts, int32_t count, const stDxfVertex* v,
                                            int32_t first, int32_t last, double tol)
{
    auto lowest = [&](const stDxfVertex& r) {
        for (int32_t i = 1; i <= count; ++i)
            if (InBox(r, pts[i].X, pts[i].Y, tol)) return i;
        return 0;
    };
    std::vector<int32_t> run;
    const int32_t a = lowest(v[first]), b = lowest(v[last]);
    if (a == 0 || b == 0) return run;
    for (int32_t i = std::min(a, b); i <= std::max(a, b); ++i) run.push_back(i);
    return run;
}

int32_t ChangePointsOnDxfPick(const stDxfPointChange& change, const std::vector<int32_t>& crossings,
                              const stDxfVertex* v, int32_t vertexCount, int32_t first, int32_t last, double tol,
                              bool simple)
{
    if (!g_RndPoints) return 0;
    int32_t changed = 0;
    for (const int32_t i : crossings) {
        if (i < 1 || i > g_RndCount) continue;
        Apply(change, g_RndPoints[i]);
        ++changed;
    }
    if (!v || first < 1 || first > vertexCount) return changed;
    last = std::clamp(last, first, vertexCount);
    const std::vector<int32_t> found = simple && first != last
                                           ? FindPointRunOnDxfRange(g_RndPoints, g_RndCount, v, first, last, tol)
                                           : FindPointsOnDxfRange(g_RndPoints, g_RndCount, v, first, last, tol);
    for (const int32_t i : found) Apply(change, g_RndPoints[i]);
    return changed + static_cast<int32_t>(found.size());
}
