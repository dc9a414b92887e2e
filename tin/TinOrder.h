#pragma once
// The TIN's memory order: its points along a Z-order (Morton) curve over their
// plan positions, made once for a TIN and kept beside it. Passes over the TIN
// that would read the point records by the lines' point numbers read a compact
// copy of X, Y and Z in this order instead, so that points near each other in the
// plan lie near each other in memory whatever order the points were numbered in
// (a point cloud, a merged survey). The stored numbering, which the files and the
// user see, never changes.
//
// A TIN whose numbering already keeps neighbouring points near each other (a
// survey taken row by row, a grid) needs no order: passes read its records
// directly (StoredOrderIsLocal).

#include <cstdint>
#include <vector>

struct stRndPoint;
struct stTriLine;

// X, Y and Z of one point, as the compact copies hold them.
struct stTinXYZ {
    double X, Y, Z;
};

class CTinOrder {
public:
    // The order of points 1..pointCount (cells of a square grid over their plan
    // extent, cell after cell along the curve, points of a cell in stored order).
    // False when the memory cannot be had (nothing kept then).
    bool Make(const stRndPoint* points, int32_t pointCount);
    void Release();
    bool Made() const { return !m_PointAt.empty(); }
    // What the order was made of: a TIN whose points moved to other memory or
    // changed in number needs a new one (points that merely moved in the plan
    // leave a valid, if less local, order).
    bool MadeFor(const stRndPoint* points, int32_t pointCount) const
    {
        return Made() && points == m_Points && pointCount == m_PointCount;
    }
    int32_t PointCount() const { return m_PointCount; }
    // The stored number of the point at place k (0-based), and the place of
    // stored point p (1-based; entry 0 unused).
    const int32_t* PointAt() const { return m_PointAt.data(); }
    const int32_t* PlaceOf() const { return m_PlaceOf.data(); }

private:
    const stRndPoint* m_Points = nullptr;
    int32_t m_PointCount = 0;
    std::vector<int32_t> m_PointAt;
    std::vector<int32_t> m_PlaceOf;
};

// Whether the points that lines[1..lineCount] join lie near each other in the
// stored numbering: the median distance in numbers between the two ends of a
// sample of lines is small (neighbours a row of a grid apart count as near).
bool StoredOrderIsLocal(const stTriLine* lines, int32_t lineCount, int32_t pointCount);

// The document's order: made at the first ask for the points as they are, and
// kept while the points stay in their memory and number. Null when it cannot be
// had.
const CTinOrder* DocumentTinOrder();
void ForgetDocumentTinOrder();
