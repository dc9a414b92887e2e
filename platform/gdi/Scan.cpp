// Scan conversion of polygons (exact, in fixed point), ellipses and rounded
// rectangles row by row, one-pixel lines, and the outline pieces of wide pens.

#include "Scan.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace gdi {

namespace {

using i128 = __int128;

inline int64_t FloorDiv(i128 a, i128 b)   // b > 0
{
    i128 q = a / b;
    if ((a % b) != 0 && a < 0) --q;
    return static_cast<int64_t>(q);
}
inline int64_t CeilDiv(i128 a, i128 b) { return -FloorDiv(-a, b); }   // b > 0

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
    const i128 q = W * W * (H * H - Y * Y);   // X^2 h^2 <= q
    if (q < 0) return (w - 1) / 2;
    long long X = static_cast<long long>(std::sqrt(static_cast<double>(q) / static_cast<double>(H * H)));
    while (i128(X + 1) * (X + 1) * H * H <= q) ++X;
    while (X > 0 && i128(X) * X * H * H > q) --X;
    if (X > w - 1) X = w - 1;
    if ((X & 1) != ((w - 1) & 1)) --X;   // X has the parity of w - 1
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
        if (n < 0 || base + static_cast<size_t>(n) > pts.size()) break;
        for (int i = 0; i < n; ++i) {
            const FixPoint& a = pts[base + i];
            const FixPoint& b = pts[base + (i + 1) % n];
            if (a.y == b.y) continue;
            if (a.y < b.y) edges.push_back({a.x, a.y, b.x, b.y, 1});
            else edges.push_back({b.x, b.y, a.x, a.y, -1});
            minY = std::min(minY, std::min(a.y, b.y));
            maxY = std::max(maxY, std::max(a.y, b.y));
        }
        base += static_cast<size_t>(n);
    }
    if (edges.empty()) return;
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
        active.erase(std::remove_if(active.begin(), active.end(), [Y](const Edge* e) { return e->y1 <= Y; }),
                     active.end());
        cross.clear();
        for (const Edge* e : active) {
            const i128 dy = e->y1 - e->y0;
            const i128 num = i128(e->x0) * dy + i128(Y - e->y0) * (e->x1 - e->x0);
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
            for (const auto& c : cross) xs.push_back(static_cast<int>(c.first));
        }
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

RowShape EllipseShape(int left, int top, int right, int bottom)
{
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    RowShape s;
    s.top = top;
    const int w = right - left, h = bottom - top;
    if (w <= 0 || h <= 0) return s;
    for (int j = 0; j < h; ++j) {
        int inset = EllipseInset(w, h, j);
        if (j == (h - 1) / 2 || j == h / 2) inset = 0;
        s.x0.push_back(left + inset);
        s.x1.push_back(right - inset);
    }
    return s;
}

RowShape RoundRectShape(int left, int top, int right, int bottom, int ew, int eh)
{
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    RowShape s;
    s.top = top;
    const int w = right - left, h = bottom - top;
    if (w <= 0 || h <= 0) return s;
    ew = std::clamp(std::abs(ew), 0, w);
    eh = std::clamp(std::abs(eh), 0, h);
    for (int j = 0; j < h; ++j) {
        int inset = 0;
        if (ew > 1 && eh > 1) {
            // Upper corners take the upper half rows of the corner ellipse, lower
            // corners its lower half rows.
            if (j < eh / 2) inset = EllipseInset(ew, eh, j);
            else if (j >= h - eh / 2) inset = EllipseInset(ew, eh, eh - (h - j));
        }
        s.x0.push_back(left + inset);
        s.x1.push_back(right - inset);
    }
    return s;
}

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

void LinePixels(POINT a, POINT b, const RECT& box, const std::function<void(int, int, int)>& f)
{
    const int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    const int64_t n = xMajor ? std::llabs(dx) : std::llabs(dy);
    if (n == 0) return;
    const int64_t major0 = xMajor ? a.x : a.y, minor0 = xMajor ? a.y : a.x;
    const int64_t majorStep = (xMajor ? dx : dy) > 0 ? 1 : -1;
    const int64_t dMinor = xMajor ? dy : dx;
    const int64_t lo = xMajor ? box.left : box.top, hi = xMajor ? box.right : box.bottom;
    const int64_t minorLo = xMajor ? box.top : box.left, minorHi = xMajor ? box.bottom : box.right;

    // Index range whose major coordinate lies in the box.
    int64_t i0 = 0, i1 = n;
    if (majorStep > 0) {
        i0 = std::max<int64_t>(i0, lo - major0);
        i1 = std::min<int64_t>(i1, hi - major0);
    } else {
        i0 = std::max<int64_t>(i0, major0 - (hi - 1));
        i1 = std::min<int64_t>(i1, major0 - lo + 1);
    }
    // Narrow by the minor axis too (the minor coordinate is monotonic in i).
    if (dMinor != 0 && i0 < i1) {
        const double slope = static_cast<double>(dMinor) / static_cast<double>(n);
        double t0 = (static_cast<double>(minorLo - minor0) - 1.0) / slope;
        double t1 = (static_cast<double>(minorHi - minor0) + 1.0) / slope;
        if (t0 > t1) std::swap(t0, t1);
        t0 = std::clamp(t0, -1e15, 1e15);
        t1 = std::clamp(t1, -1e15, 1e15);
        i0 = std::max<int64_t>(i0, static_cast<int64_t>(std::floor(t0)) - 1);
        i1 = std::min<int64_t>(i1, static_cast<int64_t>(std::ceil(t1)) + 2);
    }
    for (int64_t i = i0; i < i1; ++i) {
        const int64_t major = major0 + i * majorStep;
        const int64_t minor = minor0 + FloorDiv(i128(2) * i * dMinor + n, i128(2) * n);
        if (minor < minorLo || minor >= minorHi) continue;
        const int x = static_cast<int>(xMajor ? major : minor), y = static_cast<int>(xMajor ? minor : major);
        f(static_cast<int>(i), x, y);
    }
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
    if (squareCaps) {
        ax -= ux * h; ay -= uy * h;
        bx += ux * h; by += uy * h;
    }
    AddPolygon({ToFix(ax + nx, ay + ny), ToFix(bx + nx, by + ny), ToFix(bx - nx, by - ny), ToFix(ax - nx, ay - ny)});
}

void WideOutline::AddDisc(double cx, double cy, double diameter)
{
    const double r = diameter / 2;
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
