#pragma once
// Many point-in-polygon tests against one ring: the ring's edges are sorted into
// strips across X, so a test looks only at the edges of the strip that holds
// the point's X. The answers are exactly those of TestPointInPolygon with the
// vertical-edge check.

#include <cstdint>
#include <vector>

class CPolygonIndex {
public:
    // xs, ys: the ring closed by its first point repeated at the end (count points).
    // False (and every test outside) for fewer than 4 points.
    bool Build(const double* xs, const double* ys, int count);
    // POLY_ codes of TestPointInPolygon(xs, ys, count, x, y, 1).
    int Test(double x, double y) const;
    // Outside the ring's bounding box, or outside by Test; on the ring counts
    // inside, a vertex too (Test, like the plain test, calls a vertex at the
    // ring's least or greatest X outside: no edge crosses its line there).
    bool Outside(double x, double y) const;

private:
    int TestFull(double x, double y) const;
    std::vector<double> m_x, m_y;
    std::vector<double> m_vertexX;       // sorted X of every vertex: the lines the strips cannot decide
    std::vector<int32_t> m_stripStart;   // edges of strip s: m_edges[m_stripStart[s] .. m_stripStart[s + 1])
    std::vector<int32_t> m_edges;        // edge j runs from vertex j - 1 to vertex j
    double m_minX = 0, m_maxX = -1, m_minY = 0, m_maxY = -1;
    double m_stripScale = 0;             // strips per metre of X
    int m_strips = 0;
};
