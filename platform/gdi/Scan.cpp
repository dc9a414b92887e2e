// Scan conversion of polygons (exact, in fixed point), ellipses and rounded
// rectangles row by row, one-pixel lines, and the outline pieces of wide pens.

#include "Scan.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace gdi {

namespace {

using i128 = __int128;

// Turns geometry into horizontal pixel intervals. ScanPolygons intersects fixed-point edges with
// one sample line per row and passes normalized intervals to a sink, from which PolygonRegion
// builds a region; ellipses and rounded rectangles go through BoxShape and become regions by
// ToRegion. LineWalk first narrows a line to the indices that can fall in a box, then At computes
// each pixel independently. WideOutline collects polygons of one orientation for segments and
// discs. Exact integer division decides polygon and line pixels, so rounding does not depend on
// floating point there.
inline int64_t FloorDiv(i128 a, i128 b)   // b > 0
{
    i128 q = a / b;
    if ((a % b) != 0 && a < 0) --q;
    return static_cast<int64_t>(q);
}
inline int64_t CeilDiv(i128 a, i128 b) { return -FloorDiv(-a, b); }   // b > 0

inline int64_t FloorDiv64(int64_t a, int64_t b)   // b > 0
{
    const int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

// Lines up to this many pixels long (on either axis) are stepped in 64 bits.
constexpr int64_t SHORT_LINE = int64_t(1) << 30;

// A polygon side turned to run downwards, with dir keeping its original direction for the winding
// count.
struct Edge {
    int64_t x0, y0, x1, y1;   // y0 < y1
    int dir;                  // +1 downwards in the original order, -1 upwards
};

// Half width in pixels of ellipse row j: the inset of the row from the box's
// left side, for a box of w x h pixels.
int EllipseInset(int w, int h, int j)
{
    // With X = 2x - (w - 1) and Y = 2j - (h - 1), pixel x is inside when
    // X^2 h^2 + Y^2 w^2 <= w^2 h^2.
    const i128 W = w, H = h, Y = 2 * j - (h - 1);
    // For w = h = 10 and j = 0, Y is -9 and q is 1900, so X is at most 4. Parity lowers it to 3
    // and the inset is (9 - 3) / 2 = 3, leaving pixels 3 to 6 of the row.
    const i128 q = W * W * (H * H - Y * Y);   // X^2 h^2 <= q
    if (q < 0) return (w - 1) / 2;
    // The square root is only a first estimate; the two loops move it to the exact largest X.
    long long X = static_cast<long long>(std::sqrt(static_cast<double>(q) / static_cast<double>(H * H)));
    while (i128(X + 1) * (X + 1) * H * H <= q) ++X;
    while (X > 0 && i128(X) * X * H * H > q) --X;
    if (X > w - 1) X = w - 1;
    if ((X & 1) != ((w - 1) & 1)) --X;   // X has the parity of w - 1
    // With an even w no pixel centre has X = 0, so the parity step can reach -1. The row then
    // keeps its two middle pixels rather than vanishing.
    if (X < 0) return (w - 1) / 2;
    return static_cast<int>(((w - 1) - X) / 2);
}

}  // namespace

FixPoint ToFix(double x, double y)
{
    return {static_cast<int64_t>(std::llround(x * kFixOne)), static_cast<int64_t>(std::llround(y * kFixOne))};
}

void ScanPolygons(const std::vector<FixPoint>& pts, const std::vector<int>& counts, bool winding, int yMin,
                  int yMax, const RowSink& sink)
{
    std::vector<Edge> edges;
    int64_t minY = INT64_MAX, maxY = INT64_MIN;
    size_t base = 0;
    for (int n : counts) {
        // A count that is negative or runs past the points ends the reading; polygons before it
        // are still drawn.
        if (n < 0 || base + static_cast<size_t>(n) > pts.size()) break;
        for (int i = 0; i < n; ++i) {
            const FixPoint& a = pts[base + i];
            const FixPoint& b = pts[base + (i + 1) % n];
            // Horizontal sides never cross a sample line at a single point; their neighbours
            // already bound the rows.
            if (a.y == b.y) continue;
            if (a.y < b.y) edges.push_back({a.x, a.y, b.x, b.y, 1});
            else edges.push_back({b.x, b.y, a.x, a.y, -1});
            minY = std::min(minY, std::min(a.y, b.y));
            maxY = std::max(maxY, std::max(a.y, b.y));
        }
        base += static_cast<size_t>(n);
    }
    if (edges.empty()) return;
    // Sorted by top, the edges can enter the active list through one forward cursor.
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });

    // Rows whose sample line y * 256 lies in [minY, maxY).
    const int64_t first = std::max<int64_t>(yMin, CeilDiv(minY, kFixOne));
    const int64_t last = std::min<int64_t>(yMax, CeilDiv(maxY, kFixOne));   // exclusive
    std::vector<const Edge*> active;
    std::vector<std::pair<int64_t, int>> cross;
    std::vector<int> xs;
    size_t next = 0;
    for (int64_t y = first; y < last; ++y) {
        const int64_t Y = y * kFixOne;
        while (next < edges.size() && edges[next].y0 <= Y) active.push_back(&edges[next++]);
        // An edge covers y0 <= Y < y1, so a vertex shared by two sides going the same way counts
        // once, not twice.
        active.erase(std::remove_if(active.begin(), active.end(), [Y](const Edge* e) { return e->y1 <= Y; }),
                     active.end());
        cross.clear();
        for (const Edge* e : active) {
            const i128 dy = e->y1 - e->y0;
            const i128 num = i128(e->x0) * dy + i128(Y - e->y0) * (e->x1 - e->x0);
            // Rounding up makes a pixel belong to the interval when its sample point is at or
            // right of the left crossing and before the right one. An edge falling one row per
            // half pixel from (0, 0) crosses row 1 at 0.5 and yields 1.
            cross.push_back({CeilDiv(num, dy * kFixOne), e->dir});
        }
        std::sort(cross.begin(), cross.end());
        xs.clear();
        if (winding) {
            int w = 0;
            for (const auto& [x, dir] : cross) {
                const int before = w;
                w += dir;
                if (before == 0 && w != 0) xs.push_back(static_cast<int>(x));
                else if (before != 0 && w == 0) xs.push_back(static_cast<int>(x));
            }
        } else {
            // Closed polygons cross a line an even number of times, so the sorted crossings pair
            // up as they stand.
            for (const auto& c : cross) xs.push_back(static_cast<int>(c.first));
        }
        // Rounding can leave empty or touching pairs, which are removed or joined here. The sink
        // gets a buffer that is reused for the next row and must copy what it keeps.
        NormalizeIntervals(xs);
        if (!xs.empty()) sink(static_cast<int>(y), xs);
    }
}

RegionData PolygonRegion(const std::vector<FixPoint>& pts, const std::vector<int>& counts, bool winding, int yMin,
                         int yMax)
{
    RegionData r;
    ScanPolygons(pts, counts, winding, yMin, yMax, [&r](int y, const std::vector<int>& xs) { r.AppendRow(y, xs); });
    return r;
}

RegionData RowShape::ToRegion() const
{
    RegionData r;
    std::vector<int> xs(2);
    for (size_t j = 0; j < x0.size(); ++j) {
        xs[0] = x0[j];
        xs[1] = x1[j];
        r.AppendRow(top + static_cast<int>(j), xs);
    }
    return r;
}

namespace {

// A figure of one interval per row inside the box, each row inset(w, h, j)
// pixels in from both sides; rows outside [rowMin, rowMax) are left out.
template <class Inset>
RowShape BoxShape(int left, int top, int right, int bottom, int rowMin, int rowMax, Inset inset)
{
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    RowShape s;
    const int w = right - left, h = bottom - top;
    if (w <= 0 || h <= 0) return s;
    // Computed in 64 bits, because rowMin minus top may not fit an int at extreme limits. Skipped
    // rows do not change j, so a clipped figure has the same pixels as a whole one.
    const int first = static_cast<int>(std::clamp<int64_t>(int64_t(rowMin) - top, 0, h));
    const int last = static_cast<int>(std::clamp<int64_t>(int64_t(rowMax) - top, 0, h));
    s.top = top + first;
    for (int j = first; j < last; ++j) {
        const int in = inset(w, h, j);
        s.x0.push_back(left + in);
        s.x1.push_back(right - in);
    }
    return s;
}

}  // namespace

RowShape EllipseShape(int left, int top, int right, int bottom, int rowMin, int rowMax)
{
    return BoxShape(left, top, right, bottom, rowMin, rowMax, [](int w, int h, int j) {
        // The middle row, or both middle rows of an even height, spans the full box. By the
        // formula alone a 100 x 2 ellipse would be inset by 7 on each side and miss the box edges.
        return (j == (h - 1) / 2 || j == h / 2) ? 0 : EllipseInset(w, h, j);
    });
}

RowShape RoundRectShape(int left, int top, int right, int bottom, int ew, int eh, int rowMin, int rowMax)
{
    return BoxShape(left, top, right, bottom, rowMin, rowMax, [ew, eh](int w, int h, int j) {
        const int cw = std::clamp(std::abs(ew), 0, w), ch = std::clamp(std::abs(eh), 0, h);
        // A corner ellipse of at most one pixel in either direction leaves a plain rectangle.
        if (cw <= 1 || ch <= 1) return 0;
        // Upper corners take the upper half rows of the corner ellipse, lower
        // corners its lower half rows.
        if (j < ch / 2) return EllipseInset(cw, ch, j);
        // Counts from the bottom: with h = 20 and ch = 6, rows 17 to 19 use ellipse rows 3 to 5.
        if (j >= h - ch / 2) return EllipseInset(cw, ch, ch - (h - j));
        return 0;
    });
}

// Intersecting the region with its four one-pixel shifts keeps the pixels whose direct neighbours
// are all inside; removing those leaves the border. A 3 x 3 square loses only its centre.
RegionData OutlineOf(const RegionData& r)
{
    using Op = RegionData::Op;
    RegionData inner = r;
    for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
        RegionData moved = r;
        moved.Offset(dx, dy);
        inner = RegionData::Combine(inner, moved, Op::And);
    }
    return RegionData::Combine(r, inner, Op::Diff);
}

int LineLength(POINT a, POINT b)
{
    return std::max(std::abs(b.x - a.x), std::abs(b.y - a.y));
}

LineWalk::LineWalk(POINT a, POINT b, const RECT& box)
{
    const int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
    m_xMajor = std::llabs(dx) >= std::llabs(dy);
    m_n = m_xMajor ? std::llabs(dx) : std::llabs(dy);
    if (m_n == 0) return;
    m_major0 = m_xMajor ? a.x : a.y;
    m_minor0 = m_xMajor ? a.y : a.x;
    m_step = (m_xMajor ? dx : dy) > 0 ? 1 : -1;
    m_dMinor = m_xMajor ? dy : dx;
    m_short = m_n < SHORT_LINE;
    const int64_t lo = m_xMajor ? box.left : box.top, hi = m_xMajor ? box.right : box.bottom;
    m_minorLo = m_xMajor ? box.top : box.left;
    m_minorHi = m_xMajor ? box.bottom : box.right;

    // Index range whose major coordinate lies in the box.
    m_i0 = 0;
    // The upper limit is exclusive, so the end point b is not part of the walk.
    m_i1 = m_n;
    if (m_step > 0) {
        m_i0 = std::max<int64_t>(m_i0, lo - m_major0);
        m_i1 = std::min<int64_t>(m_i1, hi - m_major0);
    } else {
        // Going backwards the limits swap roles: from 10 towards lower values in a box [0, 8), the
        // first index is 10 - 7 = 3.
        m_i0 = std::max<int64_t>(m_i0, m_major0 - (hi - 1));
        m_i1 = std::min<int64_t>(m_i1, m_major0 - lo + 1);
    }
    // Narrowed by the minor axis too (the minor coordinate is monotonic in i),
    // with a pixel to spare for rounding.
    if (m_dMinor != 0 && m_i0 < m_i1) {
        const double slope = static_cast<double>(m_dMinor) / static_cast<double>(m_n);
        double t0 = (static_cast<double>(m_minorLo - m_minor0) - 1.0) / slope;
        double t1 = (static_cast<double>(m_minorHi - m_minor0) + 1.0) / slope;
        if (t0 > t1) std::swap(t0, t1);
        // Keeps the values within what the casts to 64-bit integers below can hold.
        t0 = std::clamp(t0, -1e15, 1e15);
        t1 = std::clamp(t1, -1e15, 1e15);
        m_i0 = std::max<int64_t>(m_i0, static_cast<int64_t>(std::floor(t0)) - 1);
        m_i1 = std::min<int64_t>(m_i1, static_cast<int64_t>(std::ceil(t1)) + 2);
    }
}

bool LineWalk::At(int64_t i, int* x, int* y) const
{
    const int64_t major = m_major0 + i * m_step;
    // Rounds i * m_dMinor / m_n to the nearest integer, halves upwards: for m_n = 4 and i = 1, a
    // minor distance of 2 gives 1 and -2 gives 0. Below SHORT_LINE the product 2 * i * m_dMinor
    // stays under 2^61 for indices on the line.
    const int64_t minor = m_dMinor == 0 ? m_minor0
                          : m_short  ? m_minor0 + FloorDiv64(2 * i * m_dMinor + m_n, 2 * m_n)
                                     : m_minor0 + FloorDiv(i128(2) * i * m_dMinor + m_n, i128(2) * m_n);
    *x = static_cast<int>(m_xMajor ? major : minor);
    *y = static_cast<int>(m_xMajor ? minor : major);
    // Only the minor axis is tested, as the index range already keeps the major one in the box.
    // Both coordinates are written even when the result is false.
    return minor >= m_minorLo && minor < m_minorHi;
}

void WideOutline::AddPolygon(std::vector<FixPoint> poly)
{
    if (poly.size() < 3) return;
    i128 area = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const FixPoint& p = poly[i];
        const FixPoint& q = poly[(i + 1) % poly.size()];
        area += i128(p.x) * q.y - i128(q.x) * p.y;
    }
    if (area == 0) return;
    // The area is signed and doubled. Giving pieces the same orientation makes overlaps add up
    // under the winding rule; opposite ones would cancel and leave holes.
    if (area < 0) std::reverse(poly.begin(), poly.end());
    counts.push_back(static_cast<int>(poly.size()));
    pts.insert(pts.end(), poly.begin(), poly.end());
}

void WideOutline::AddSegment(double ax, double ay, double bx, double by, double width, bool squareCaps)
{
    const double len = std::hypot(bx - ax, by - ay);
    if (len <= 0) return;
    const double ux = (bx - ax) / len, uy = (by - ay) / len;
    const double h = width / 2;
    const double nx = -uy * h, ny = ux * h;
    // Square caps lengthen the segment by half the width at both ends: (0, 0) to (10, 0) with
    // width 4 then covers x from -2 to 12.
    if (squareCaps) {
        ax -= ux * h; ay -= uy * h;
        bx += ux * h; by += uy * h;
    }
    AddPolygon({ToFix(ax + nx, ay + ny), ToFix(bx + nx, by + ny), ToFix(bx - nx, by - ny), ToFix(ax - nx, ay - ny)});
}

void WideOutline::AddDisc(double cx, double cy, double diameter)
{
    const double r = diameter / 2;
    // More sides for larger discs, within limits: diameter 5 gives 16, 20 gives 40 and 100 gives
    // 128.
    const int n = std::clamp(static_cast<int>(diameter * 2), 16, 128);
    std::vector<FixPoint> poly;
    poly.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double a = 2 * std::numbers::pi * i / n;
        poly.push_back(ToFix(cx + r * std::cos(a), cy + r * std::sin(a)));
    }
    AddPolygon(std::move(poly));
}

}  // namespace gdi
