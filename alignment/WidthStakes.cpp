// Width stakes at fixed widths or out to the outline.
#include "alignment/WidthStakes.h"

#include "app/DataStore.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Moves stakes along the line from their centre, either to a set width or to the nearest place
// where that line meets a ring of edges. The ring is first sorted into a uniform grid by Build; a
// query then walks the grid cell by cell from the centre outwards and tests the edges listed in
// each cell. Build must run before queries find anything, since without edges they return false.
// Station changes read a copy of the records and write to the live array. EPS is a length in
// coordinate units, so tests on ray or edge parameters divide it by a length.
constexpr double EPS = 1e-6;

}  // namespace

void CStakeOutline::Build(const double* xs, const double* ys, int n)
{
    m_ex1.clear();
    m_ey1.clear();
    m_ex2.clear();
    m_ey2.clear();
    m_cellStart.clear();
    m_cellEdges.clear();
    m_nx = m_ny = 0;
    if (n < 2) return;
    m_minX = m_maxX = xs[0];
    m_minY = m_maxY = ys[0];
    for (int i = 1; i < n; ++i) {
        m_minX = std::min(m_minX, xs[i]);
        m_maxX = std::max(m_maxX, xs[i]);
        m_minY = std::min(m_minY, ys[i]);
        m_maxY = std::max(m_maxY, ys[i]);
    }
    auto addEdge = [&](int a, int b) {
        // Repeated points give no edge, because TestEdge divides by the edge length. If all points
        // coincide the edge list stays empty, and the queries stop there before they touch the
        // grid.
        if (std::hypot(xs[b] - xs[a], ys[b] - ys[a]) <= EPS) return;
        m_ex1.push_back(xs[a]);
        m_ey1.push_back(ys[a]);
        m_ex2.push_back(xs[b]);
        m_ey2.push_back(ys[b]);
    };
    for (int i = 1; i < n; ++i) addEdge(i - 1, i);
    if (n > 2) addEdge(n - 1, 0);   // the ring is closed (nothing added when it already is)
    const int edges = static_cast<int>(m_ex1.size());
    if (edges == 0) return;
    m_stamp.assign(static_cast<size_t>(edges), 0);
    m_visit = 0;

    // About one cell per edge; a thin ring gets cells as long as its short side.
    const double w = std::max(m_maxX - m_minX, EPS), h = std::max(m_maxY - m_minY, EPS);
    // The second term keeps a thin ring from getting a huge number of cells. A 100 by 100 square
    // with 4 edges gives max(50, 25) = 50, hence 3 by 3 cells, and the next lines shrink the cell
    // to about 33.33.
    m_cell = std::max(std::sqrt(w * h / edges), std::max(w, h) / edges);
    m_nx = std::min(static_cast<int>(w / m_cell) + 1, 1 << 14);
    m_ny = std::min(static_cast<int>(h / m_cell) + 1, 1 << 14);
    // Refitted to the final cell counts, also after the cap, and a hair larger so that the grid
    // covers the far border.
    m_cell = std::max(w / m_nx, h / m_ny) * (1 + 1e-9);
    auto cellRange = [&](int e, int* x0, int* x1, int* y0, int* y1) {
        const double pad = m_cell * 1e-9;
        auto cx = [&](double x) { return std::clamp(static_cast<int>((x - m_minX) / m_cell), 0, m_nx - 1); };
        auto cy = [&](double y) { return std::clamp(static_cast<int>((y - m_minY) / m_cell), 0, m_ny - 1); };
        *x0 = cx(std::min(m_ex1[e], m_ex2[e]) - pad);
        *x1 = cx(std::max(m_ex1[e], m_ex2[e]) + pad);
        *y0 = cy(std::min(m_ey1[e], m_ey2[e]) - pad);
        *y1 = cy(std::max(m_ey1[e], m_ey2[e]) + pad);
    };
    const size_t cells = static_cast<size_t>(m_nx) * static_cast<size_t>(m_ny);
    m_cellStart.assign(cells + 1, 0);
    // Pass 0 counts the entries of cell c in slot c + 1. Running sums then turn the counts into
    // start offsets, and pass 1 writes the edge numbers. An edge is listed in every cell its
    // bounding box touches, so one edge can appear in many cells.
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) {
            for (size_t c = 0; c < cells; ++c) m_cellStart[c + 1] += m_cellStart[c];
            m_cellEdges.resize(static_cast<size_t>(m_cellStart[cells]));
        }
        std::vector<int32_t> fill;
        if (pass == 1) fill.assign(m_cellStart.begin(), m_cellStart.end() - 1);
        for (int e = 0; e < edges; ++e) {
            int x0, x1, y0, y1;
            cellRange(e, &x0, &x1, &y0, &y1);
            for (int iy = y0; iy <= y1; ++iy)
                for (int ix = x0; ix <= x1; ++ix) {
                    const size_t c = static_cast<size_t>(iy) * static_cast<size_t>(m_nx) + static_cast<size_t>(ix);
                    if (pass == 0) ++m_cellStart[c + 1];
                    else m_cellEdges[static_cast<size_t>(fill[c]++)] = e;
                }
        }
    }
}

bool CStakeOutline::Box(double* minX, double* minY, double* maxX, double* maxY) const
{
    if (m_ex1.empty()) return false;
    *minX = m_minX;
    *minY = m_minY;
    *maxX = m_maxX;
    *maxY = m_maxY;
    return true;
}

// Crossing of the ray C + t d (0 <= t <= 1) with edge e; keeps the smallest t.
bool CStakeOutline::TestEdge(int32_t e, double cx, double cy, double dx, double dy, double* bestT) const
{
    const double ex = m_ex2[e] - m_ex1[e], ey = m_ey2[e] - m_ey1[e];
    const double denom = dx * ey - dy * ex;
    const double dLen = std::hypot(dx, dy), eLen = std::hypot(ex, ey);
    if (std::fabs(denom) <= 1e-12 * dLen * eLen) return false;   // parallel
    const double wx = m_ex1[e] - cx, wy = m_ey1[e] - cy;
    // Solves C + t d = P + u e by cross products, P being the edge's first point: crossing with e
    // removes u, crossing with d removes t.
    const double t = (wx * ey - wy * ex) / denom;
    const double u = (wx * dy - wy * dx) / denom;
    // The ends are widened by EPS so that a ray through a corner is not lost between two edges.
    // For an edge of length 10, u may run from -1e-7 to 1 + 1e-7.
    if (u < -EPS / eLen || u > 1 + EPS / eLen) return false;
    if (t * dLen <= EPS || t > 1 + EPS / dLen) return false;   // on the centre, or past the ray's end
    if (t >= *bestT) return false;
    *bestT = t;
    return true;
}

bool CStakeOutline::NearestCrossingAllEdges(double cx, double cy, double fx, double fy, double* x, double* y) const
{
    const double dx = fx - cx, dy = fy - cy;
    if (m_ex1.empty() || std::hypot(dx, dy) <= EPS) return false;
    double best = 2.0;
    for (int32_t e = 0; e < static_cast<int32_t>(m_ex1.size()); ++e) TestEdge(e, cx, cy, dx, dy, &best);
    if (best > 1.5) return false;
    *x = cx + best * dx;
    *y = cy + best * dy;
    return true;
}

bool CStakeOutline::NearestCrossing(double cx, double cy, double fx, double fy, double* x, double* y) const
{
    const double dx = fx - cx, dy = fy - cy;
    if (m_ex1.empty() || std::hypot(dx, dy) <= EPS) return false;
    // The part of the ray inside the grid's box (slightly widened).
    const double pad = m_cell * 1e-6;
    double t0 = 0.0, t1 = 1.0;
    // Narrows [t0, t1] to the part between two parallel borders. A ray parallel to them has no
    // crossing to divide for, so it only has to lie between them.
    auto clip = [&](double p, double d, double lo, double hi) {
        if (std::fabs(d) < 1e-300) return p >= lo && p <= hi;
        double a = (lo - p) / d, b = (hi - p) / d;
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        return t0 <= t1;
    };
    if (!clip(cx, dx, m_minX - pad, m_minX + m_nx * m_cell + pad) ||
        !clip(cy, dy, m_minY - pad, m_minY + m_ny * m_cell + pad))
        return false;
    const double sx = cx + t0 * dx, sy = cy + t0 * dy;
    int ix = std::clamp(static_cast<int>((sx - m_minX) / m_cell), 0, m_nx - 1);
    int iy = std::clamp(static_cast<int>((sy - m_minY) / m_cell), 0, m_ny - 1);
    const int stepX = dx > 0 ? 1 : (dx < 0 ? -1 : 0), stepY = dy > 0 ? 1 : (dy < 0 ? -1 : 0);
    const double inf = std::numeric_limits<double>::infinity();
    // The ray parameter at which the walk leaves cell i. It is measured from the centre, not from
    // the entry point, so it compares directly with best.
    auto nextT = [&](int i, int step, double p0, double d, double lo) {
        if (step == 0) return inf;
        const double edge = lo + (step > 0 ? i + 1 : i) * m_cell;
        return (edge - p0) / d;
    };
    double tMaxX = nextT(ix, stepX, cx, dx, m_minX), tMaxY = nextT(iy, stepY, cy, dy, m_minY);
    const double tDeltaX = stepX ? m_cell / std::fabs(dx) : inf, tDeltaY = stepY ? m_cell / std::fabs(dy) : inf;
    // A new number per query marks tested edges without clearing the stamps. When the counter
    // wraps to 0, old stamps could match again and are reset. Queries write this shared state
    // although const, so one object must not serve two threads at once.
    if (++m_visit == 0) {
        std::fill(m_stamp.begin(), m_stamp.end(), 0);
        m_visit = 1;
    }
    double best = 2.0;
    for (;;) {
        const size_t c = static_cast<size_t>(iy) * static_cast<size_t>(m_nx) + static_cast<size_t>(ix);
        for (int32_t k = m_cellStart[c]; k < m_cellStart[c + 1]; ++k) {
            const int32_t e = m_cellEdges[static_cast<size_t>(k)];
            if (m_stamp[static_cast<size_t>(e)] == m_visit) continue;
            m_stamp[static_cast<size_t>(e)] = m_visit;
            TestEdge(e, cx, cy, dx, dy, &best);
        }
        const double exitT = std::min(tMaxX, tMaxY);
        // A crossing beyond this cell's exit does not end the walk, as a later cell may hold a
        // nearer one. It stays in best, which is why stamped edges can be skipped.
        if (best <= exitT || exitT > t1) break;
        if (tMaxX < tMaxY) {
            ix += stepX;
            tMaxX += tDeltaX;
        } else {
            iy += stepY;
            tMaxY += tDeltaY;
        }
        if (ix < 0 || ix >= m_nx || iy < 0 || iy >= m_ny) break;
    }
    if (best > 1.5) return false;
    *x = cx + best * dx;
    *y = cy + best * dy;
    return true;
}

void ApplyWidthStakeChange(const std::vector<stRsnStation>& copy, const std::vector<uint8_t>& marks,
                           const stWidthStakeOptions& options, const CStakeOutline& outline,
                           stRsnStation* stations, int32_t count)
{
    const int32_t n = std::min<int32_t>(count, static_cast<int32_t>(copy.size()));
    if (n < 1) return;
    bool anyMarked = false;
    for (int32_t i = 0; i < n && static_cast<size_t>(i) < marks.size(); ++i) anyMarked |= marks[static_cast<size_t>(i)] != 0;

    double ray = 0.0;
    // With an outline that has no edges, the fixed widths apply instead where they are switched
    // on.
    const bool toOutline = options.outline && !outline.Empty();
    if (toOutline) {
        double minX, minY, maxX, maxY;
        outline.Box(&minX, &minY, &maxX, &maxY);
        for (int32_t i = 0; i < n; ++i) {
            const stRsnStation& s = copy[static_cast<size_t>(i)];
            for (auto [x, y] : {std::pair{s.leftX, s.leftY}, std::pair{s.rightX, s.rightY}}) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
        ray = 2 * std::hypot(maxX - minX, maxY - minY);
    }
    for (int32_t i = 0; i < n; ++i) {
        // Once any station is marked, those past the end of marks count as unmarked.
        if (anyMarked && (static_cast<size_t>(i) >= marks.size() || !marks[static_cast<size_t>(i)])) continue;
        const stRsnStation& from = copy[static_cast<size_t>(i)];
        stRsnStation& to = stations[i + 1];
        for (int side = 0; side < 2; ++side) {
            const double px = side == 0 ? from.leftX : from.rightX, py = side == 0 ? from.leftY : from.rightY;
            double len = std::hypot(px - from.x, py - from.y);
            // Avoids dividing by zero. A stake exactly on its centre gets direction (0, 0): a
            // fixed width leaves it there, and the outline search finds nothing.
            if (len < 0.0001) len = 1.0;
            const double ux = (px - from.x) / len, uy = (py - from.y) / len;
            double nx = px, ny = py;
            bool change = false;
            if (toOutline) {
                change = outline.NearestCrossing(from.x, from.y, from.x + ux * ray, from.y + uy * ray, &nx, &ny);
            } else if (side == 0 ? options.left : options.right) {
                const double w = side == 0 ? options.leftWidth : options.rightWidth;
                // Centre (0, 0), stake (3, 4) and width 30 give direction (0.6, 0.8) and the new
                // stake (18, 24).
                nx = from.x + ux * w;
                ny = from.y + uy * w;
                change = true;
            }
            // A side without a new position keeps what stations holds now; it is not set back to
            // the copy's value.
            if (!change) continue;
            (side == 0 ? to.leftX : to.rightX) = nx;
            (side == 0 ? to.leftY : to.rightY) = ny;
        }
    }
}

void BuildDocumentStakeOutline(CStakeOutline* outline)
{
    std::vector<double> xs, ys;
    const int32_t n = g_BndList ? g_BndList[0] : 0;
    if (g_RndPoints) {
        for (int32_t k = 1; k <= n; ++k) {
            const int32_t p = g_BndList[k];
            // Numbers outside the point table are passed over, so the points before and after them
            // are joined directly by an edge.
            if (p < 1 || p > g_RndCount) continue;
            xs.push_back(g_RndPoints[p].X);
            ys.push_back(g_RndPoints[p].Y);
        }
    }
    outline->Build(xs.data(), ys.data(), static_cast<int>(xs.size()));
}
