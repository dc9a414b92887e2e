// Point-in-polygon tests through strips of edges; see PolygonIndex.h.
//
// TestPointInPolygon counts where the ring crosses the line through the point
// parallel to Y: the crossings above and below the point, a crossing within
// GEO_LENGTH_TOL of its edge being a hit on the boundary. When no vertex lies
// exactly on that line, the crossings are exactly the edges whose ends lie
// strictly on both sides of it, whatever vertex the walk starts at; those edges
// lie in the strip of the point's X. A line through a vertex makes the walk's
// order matter: such rare tests run the plain test over the whole ring.

#include "app/PolygonIndex.h"

#include "app/PlaneGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int64_t STRIP_ENTRIES_PER_EDGE = 8;   // fewer strips when long edges would fill more

int StripOf(double x, double minX, double scale, int strips)
{
    const double s = (x - minX) * scale;
    if (!(s > 0)) return 0;
    return s >= strips ? strips - 1 : static_cast<int>(s);
}

} // namespace

bool CPolygonIndex::Build(const double* xs, const double* ys, int count)
{
    m_x.assign(xs, xs + std::max(count, 0));
    m_y.assign(ys, ys + std::max(count, 0));
    m_vertexX.clear();
    m_stripStart.clear();
    m_edges.clear();
    m_strips = 0;
    m_minX = m_minY = 0;
    m_maxX = m_maxY = -1;
    if (count < 4) return false;

    m_minX = *std::min_element(xs, xs + count);
    m_maxX = *std::max_element(xs, xs + count);
    m_minY = *std::min_element(ys, ys + count);
    m_maxY = *std::max_element(ys, ys + count);
    m_vertexX = m_x;
    std::sort(m_vertexX.begin(), m_vertexX.end());
    m_vertexX.erase(std::unique(m_vertexX.begin(), m_vertexX.end()), m_vertexX.end());

    // An edge belongs to every strip its X range, widened by the boundary
    // tolerance, touches. Long edges across many strips make fewer strips.
    const double width = std::max(m_maxX - m_minX, GEO_LENGTH_TOL);
    int strips = std::max(1, count - 1);
    for (;;) {
        m_strips = strips;
        m_stripScale = strips / width;
        int64_t entries = 0;
        for (int j = 1; j < count; ++j) {
            const double lo = std::min(xs[j - 1], xs[j]) - GEO_LENGTH_TOL;
            const double hi = std::max(xs[j - 1], xs[j]) + GEO_LENGTH_TOL;
            entries += StripOf(hi, m_minX, m_stripScale, strips) - StripOf(lo, m_minX, m_stripScale, strips) + 1;
        }
        if (strips == 1 || entries <= STRIP_ENTRIES_PER_EDGE * count) break;
        strips = std::max(1, strips / 2);
    }

    m_stripStart.assign(static_cast<size_t>(m_strips) + 1, 0);
    for (int j = 1; j < count; ++j) {
        const double lo = std::min(xs[j - 1], xs[j]) - GEO_LENGTH_TOL;
        const double hi = std::max(xs[j - 1], xs[j]) + GEO_LENGTH_TOL;
        for (int s = StripOf(lo, m_minX, m_stripScale, m_strips); s <= StripOf(hi, m_minX, m_stripScale, m_strips); ++s)
            ++m_stripStart[static_cast<size_t>(s) + 1];
    }
    for (int s = 0; s < m_strips; ++s) m_stripStart[static_cast<size_t>(s) + 1] += m_stripStart[static_cast<size_t>(s)];
    m_edges.resize(static_cast<size_t>(m_stripStart.back()));
    std::vector<int32_t> fill(m_stripStart.begin(), m_stripStart.end() - 1);
    for (int j = 1; j < count; ++j) {
        const double lo = std::min(xs[j - 1], xs[j]) - GEO_LENGTH_TOL;
        const double hi = std::max(xs[j - 1], xs[j]) + GEO_LENGTH_TOL;
        for (int s = StripOf(lo, m_minX, m_stripScale, m_strips); s <= StripOf(hi, m_minX, m_stripScale, m_strips); ++s)
            m_edges[static_cast<size_t>(fill[static_cast<size_t>(s)]++)] = j;
    }
    return true;
}

int CPolygonIndex::TestFull(double x, double y) const
{
    return TestPointInPolygon(m_x.data(), m_y.data(), static_cast<int>(m_x.size()), x, y, 1);
}

int CPolygonIndex::Test(double x, double y) const
{
    if (m_strips == 0) return POLY_OUTSIDE;
    if (std::binary_search(m_vertexX.begin(), m_vertexX.end(), x)) return TestFull(x, y);

    const int s = StripOf(x, m_minX, m_stripScale, m_strips);
    int above = 0, below = 0;
    bool boundaryHit = false, onVerticalEdge = false;
    for (int32_t k = m_stripStart[static_cast<size_t>(s)]; k < m_stripStart[static_cast<size_t>(s) + 1]; ++k) {
        const int j = m_edges[static_cast<size_t>(k)];
        const double xa = m_x[static_cast<size_t>(j) - 1], xb = m_x[static_cast<size_t>(j)];
        const double ya = m_y[static_cast<size_t>(j) - 1], yb = m_y[static_cast<size_t>(j)];
        if ((xa < x && xb > x) || (xa > x && xb < x)) {
            // The same arithmetic as the plain test, so that ties fall alike.
            const double ex = xb - xa;
            const double ey = yb - ya;
            const double r = ya + (x - xa) / ex * ey;
            const double distToLine = std::fabs(ex * (y - ya) - ey * (x - xa)) / std::sqrt(ex * ex + ey * ey);
            if (distToLine < GEO_LENGTH_TOL || r == y) boundaryHit = true;
            else if (r > y) ++above;
            else ++below;
        } else if (std::fabs(xa - x) <= GEO_LENGTH_TOL && std::fabs(xb - x) <= GEO_LENGTH_TOL &&
                   y >= std::min(ya, yb) && y <= std::max(ya, yb)) {
            onVerticalEdge = true;
        }
    }
    if (above % 2 == 1 && below % 2 == 1) return POLY_INSIDE;
    if (boundaryHit || onVerticalEdge) return POLY_BOUNDARY;
    return POLY_OUTSIDE;
}

bool CPolygonIndex::Outside(double x, double y) const
{
    if (!(x >= m_minX && x <= m_maxX && y >= m_minY && y <= m_maxY)) return true;
    if (Test(x, y) != POLY_OUTSIDE) return false;
    if (!std::binary_search(m_vertexX.begin(), m_vertexX.end(), x)) return true;
    for (size_t k = 0; k < m_x.size(); ++k)
        if (m_x[k] == x && m_y[k] == y) return false;
    return true;
}
