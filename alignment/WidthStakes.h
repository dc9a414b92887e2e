#pragma once
// Width stakes moved by the station list's "幅杭変更": to a fixed distance from
// the centre along their present direction, or out along that direction to the
// outline of the data. Every change starts from a copy of the stations taken
// when the dialog opened.

#include "alignment/AlignmentRecords.h"

#include <cstdint>
#include <vector>

struct stWidthStakeOptions {
    bool left = false, right = false;   // fixed widths
    bool outline = false;               // to the outline (excludes the widths)
    double leftWidth = 30.0, rightWidth = 30.0;
};

// The outline's edges in a uniform grid, for the crossing nearest to the centre
// along a stake's ray: a ray visits only the cells it passes, in order, and stops
// at the first cell that holds a crossing no farther than the cell's far side.
class CStakeOutline {
public:
    // The closed ring xs, ys[0..n-1] (edge k joins points k - 1 and k, and the
    // last point joins the first when they differ). Fewer than two points: no edges.
    void Build(const double* xs, const double* ys, int n);
    bool Empty() const { return m_ex1.empty(); }
    // Box of the ring's points (false without points).
    bool Box(double* minX, double* minY, double* maxX, double* maxY) const;
    // The crossing of the segment (cx, cy)-(fx, fy) nearest to (cx, cy), a
    // crossing on the centre itself left out. False when there is none.
    bool NearestCrossing(double cx, double cy, double fx, double fy, double* x, double* y) const;
    // The same by testing every edge (the reference of the tests and the benchmark).
    bool NearestCrossingAllEdges(double cx, double cy, double fx, double fy, double* x, double* y) const;

private:
    bool TestEdge(int32_t e, double cx, double cy, double dx, double dy, double* bestT) const;
    std::vector<double> m_ex1, m_ey1, m_ex2, m_ey2;
    std::vector<int32_t> m_cellStart, m_cellEdges;
    double m_minX = 0, m_minY = 0, m_maxX = 0, m_maxY = 0, m_cell = 1;
    int m_nx = 0, m_ny = 0;
    mutable std::vector<uint32_t> m_stamp;
    mutable uint32_t m_visit = 0;
};

// The stations to change (1-based numbers; marks 0-based, none marked: all), each
// from its record in copy (copy[n - 1] is station n as the dialog opened), written
// to stations[n]. The ray length for the outline is twice the diagonal of the box
// around the outline and the copy's stakes.
void ApplyWidthStakeChange(const std::vector<stRsnStation>& copy, const std::vector<uint8_t>& marks,
                           const stWidthStakeOptions& options, const CStakeOutline& outline,
                           stRsnStation* stations, int32_t count);

// The outline of the document (g_BndList over g_RndPoints) as a CStakeOutline.
void BuildDocumentStakeOutline(CStakeOutline* outline);
