#pragma once
// Scan conversion: which pixels a figure covers. Coordinates are device pixels;
// the integer point (x, y) is pixel (x, y) itself, so a polygon through the
// corners (0, 0), (4, 0), (4, 4), (0, 4) covers pixels 0..3 in both directions.
// Internal to the drawing module.

#include "Region.h"

#include "platform/base/Win32Types.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace gdi {

// A vertex in 1/256 pixel.
struct FixPoint {
    int64_t x;
    int64_t y;
};
constexpr int kFixOne = 256;
FixPoint ToFix(double x, double y);
inline FixPoint ToFix(POINT p) { return {int64_t(p.x) * kFixOne, int64_t(p.y) * kFixOne}; }

// Polygon fill by the top-left rule: pixel (x, y) is inside when the point
// (x, y) is, and a point on an edge counts when the edge is a left or a top
// one. Each polygon is closed implicitly; winding selects WINDING over
// ALTERNATE. Rows outside [yMin, yMax) are not produced. The sink gets each row
// that has pixels once, in increasing order, as sorted disjoint x0, x1 pairs.
using RowSink = std::function<void(int y, const std::vector<int>& xs)>;
void ScanPolygons(const std::vector<FixPoint>& pts, const std::vector<int>& counts, bool winding, int yMin,
                  int yMax, const RowSink& sink);
RegionData PolygonRegion(const std::vector<FixPoint>& pts, const std::vector<int>& counts, bool winding,
                         int yMin = INT32_MIN / 2, int yMax = INT32_MAX / 2);

// Figures made of one interval per row, from row `top` down.
struct RowShape {
    int top = 0;
    std::vector<int> x0;   // per row: first pixel
    std::vector<int> x1;   // per row: one past the last pixel
    RegionData ToRegion() const;
};
// The ellipse inside the box [left, right) x [top, bottom): pixels whose point
// lies in the ellipse with the box's centre and half sizes; the middle rows
// always span the box's width and every row holds at least its middle pixels,
// so the figure touches all four sides. Only rows in [rowMin, rowMax) are made.
RowShape EllipseShape(int left, int top, int right, int bottom, int rowMin = INT32_MIN, int rowMax = INT32_MAX);
// A rectangle with its corners cut by quarters of an ellipse of size ew x eh.
RowShape RoundRectShape(int left, int top, int right, int bottom, int ew, int eh, int rowMin = INT32_MIN,
                        int rowMax = INT32_MAX);
// The one-pixel outline of a region: its pixels with a 4-neighbour outside.
RegionData OutlineOf(const RegionData& r);

// Pixels of the line from a towards b, without b itself (Bresenham over the
// longer axis; a tie on the shorter axis goes to the larger coordinate). The
// walk is narrowed to the indices whose pixels can lie in box (exclusive right
// and bottom); At gives pixel i and whether it lies in the box.
class LineWalk {
public:
    LineWalk(POINT a, POINT b, const RECT& box);
    int64_t Begin() const { return m_i0; }
    int64_t End() const { return m_i1; }
    bool At(int64_t i, int* x, int* y) const;

private:
    bool m_xMajor = true;
    bool m_short = true;   // |i x dMinor| fits 64 bits: no 128-bit division
    int64_t m_n = 0, m_major0 = 0, m_minor0 = 0, m_step = 1, m_dMinor = 0;
    int64_t m_minorLo = 0, m_minorHi = 0;
    int64_t m_i0 = 0, m_i1 = 0;
};
// Number of pixels a line from a to b has (without b).
int LineLength(POINT a, POINT b);

// Outline pieces of a wide pen, as polygons for a WINDING scan: a rectangle per
// segment plus round caps and joins (discs), each piece positively oriented.
struct WideOutline {
    std::vector<FixPoint> pts;
    std::vector<int> counts;
    void AddSegment(double ax, double ay, double bx, double by, double width, bool squareCaps);
    void AddDisc(double cx, double cy, double diameter);
    void AddPolygon(std::vector<FixPoint> poly);
};

}  // namespace gdi
