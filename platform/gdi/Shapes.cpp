// Lines and filled shapes with the Windows edge rules.
//
// Pens. A one-pixel pen draws each segment from its start up to, but without,
// its end pixel, so a closed figure touches every pixel once and R2_NOT drawn
// twice restores it. Dashed cosmetic styles step per pixel along the longer
// axis and carry on across the segments of one figure; their gaps take the
// background colour in OPAQUE mode. Wider pens are solid: the outline is the
// union of a rectangle per segment and discs at the joins and round ends,
// filled once as a whole (so R2_NOT stays exact for them too). PS_USERSTYLE
// takes its dash array in pixels; wide dashed pens scale the standard dashes
// by the width.
//
// Figures. Rectangle(l, t, r, b) with a one-pixel pen outlines columns l..r-1
// and rows t..b-1 and fills inside; with the null pen it fills one pixel less
// to the right and bottom. Ellipse and RoundRect follow the same box rule; a
// wide pen centres on the box edge (PS_INSIDEFRAME keeps it inside). Polygons
// are filled by the top-left rule (Scan.h) and then outlined with the pen.

#include "GdiInternal.h"
#include "Scan.h"

#include "platform/gdi/Gdi.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace gdi {

namespace {

using Op = RegionData::Op;

// ---- Dash patterns ----------------------------------------------------------

std::vector<int> DashPattern(const PenObj& pen)
{
    std::vector<int> p;
    switch (pen.style) {
    case PS_DASH: p = {18, 6}; break;
    case PS_DOT: p = {3, 3}; break;
    case PS_DASHDOT: p = {9, 6, 3, 6}; break;
    case PS_DASHDOTDOT: p = {9, 3, 3, 3, 3, 3}; break;
    case PS_ALTERNATE: p = {1, 1}; break;
    case PS_USERSTYLE:
        for (DWORD d : pen.userStyle) p.push_back(static_cast<int>(std::min<DWORD>(d, 4096)));
        break;
    default: return {};
    }
    if (pen.Geometric() && pen.style != PS_USERSTYLE)
        for (int& d : p) d *= pen.width;
    int total = 0;
    for (int d : p) total += d;
    if (total <= 0) return {};
    if (p.size() % 2) {
        // An odd count repeats once more with on and off swapped.
        const std::vector<int> once = p;
        p.insert(p.end(), once.begin(), once.end());
    }
    return p;
}

// True for positions (in pixels along the figure) that the dash pattern draws.
class DashMask {
public:
    explicit DashMask(const std::vector<int>& pattern)
    {
        for (size_t i = 0; i < pattern.size(); ++i) m_on.insert(m_on.end(), static_cast<size_t>(pattern[i]), i % 2 == 0);
    }
    bool Empty() const { return m_on.empty(); }
    bool On(int64_t pos) const
    {
        if (m_on.empty()) return true;
        const int64_t n = static_cast<int64_t>(m_on.size());
        return m_on[static_cast<size_t>(((pos % n) + n) % n)];
    }

private:
    std::vector<bool> m_on;
};

// Joins the pixels of a line into horizontal runs of one paint.
class RunCollector {
public:
    explicit RunCollector(SpanPainter& painter) : m_painter(painter) {}
    ~RunCollector() { Flush(); }
    void Add(int x, int y, const Paint* paint)
    {
        if (m_paint && paint == m_paint && y == m_y && (x == m_x1 || x == m_x0 - 1)) {
            if (x == m_x1) ++m_x1;
            else --m_x0;
            return;
        }
        Flush();
        m_paint = paint;
        m_y = y;
        m_x0 = x;
        m_x1 = x + 1;
    }
    void Flush()
    {
        if (m_paint) m_painter.Span(m_y, m_x0, m_x1, *m_paint);
        m_paint = nullptr;
    }

private:
    SpanPainter& m_painter;
    const Paint* m_paint = nullptr;
    int m_y = 0, m_x0 = 0, m_x1 = 0;
};

bool IsNullPen(const PenObj* pen) { return !pen || pen->style == PS_NULL; }
bool IsWidePen(const PenObj& pen) { return pen.width > 1; }

// ---- Wide outlines ----------------------------------------------------------

// The outline of a wide pen along pts (device pixels) as a region.
RegionData WidePath(const PenObj& pen, const std::vector<POINT>& pts, bool closed, const RegionData& clip)
{
    WideOutline out;
    const double w = pen.width;
    const int cap = static_cast<int>(pen.fullStyle) & PS_ENDCAP_MASK;
    const bool roundCaps = cap == PS_ENDCAP_ROUND, squareCaps = cap == PS_ENDCAP_SQUARE;
    const size_t n = pts.size();
    const size_t segments = closed ? n : n - 1;
    const DashMask dashes(DashPattern(pen));
    double along = 0;
    for (size_t i = 0; i < segments; ++i) {
        const POINT a = pts[i], b = pts[(i + 1) % n];
        const double len = std::hypot(double(b.x) - a.x, double(b.y) - a.y);
        if (dashes.Empty()) {
            out.AddSegment(a.x, a.y, b.x, b.y, w, squareCaps && !closed && (i == 0 || i + 1 == segments));
        } else {
            // Dashes: each drawn stretch becomes a segment with the pen's ends.
            for (double s = 0; s < len;) {
                const int64_t pos = static_cast<int64_t>(along + s);
                const bool on = dashes.On(pos);
                double e = s + 1;
                while (e < len && dashes.On(static_cast<int64_t>(along + e)) == on) e += 1;
                e = std::min(e, len);
                if (on) {
                    const double t0 = s / len, t1 = e / len;
                    const double x0 = a.x + (b.x - a.x) * t0, y0 = a.y + (b.y - a.y) * t0;
                    const double x1 = a.x + (b.x - a.x) * t1, y1 = a.y + (b.y - a.y) * t1;
                    out.AddSegment(x0, y0, x1, y1, w, squareCaps);
                    if (roundCaps) {
                        out.AddDisc(x0, y0, w);
                        out.AddDisc(x1, y1, w);
                    }
                }
                s = e;
            }
        }
        along += len;
    }
    if (dashes.Empty()) {
        for (size_t i = 0; i < n; ++i) {
            const bool end = !closed && (i == 0 || i + 1 == n);
            if (!end || roundCaps || n == 1) out.AddDisc(pts[i].x, pts[i].y, w);
        }
    }
    const RECT box = clip.Box();
    return PolygonRegion(out.pts, out.counts, true, box.top, box.bottom);
}

// ---- Strokes ------------------------------------------------------------------

// Draws the path pts (device pixels) with the context's pen.
void Stroke(Canvas& c, const std::vector<POINT>& pts, bool closed)
{
    const PenObj* pen = c.dc.st.pen.get();
    if (IsNullPen(pen) || pts.empty()) return;
    const Paint ink = SolidPaint(c.v, PenColor(c.dc, *pen), c.dc.st.rop2);
    if (IsWidePen(*pen)) {
        FillRegion(c.v, *c.clip, WidePath(*pen, pts, closed, *c.clip), ink);
        return;
    }
    const DashMask dashes(DashPattern(*pen));
    const Paint gap = SolidPaint(c.v, c.dc.st.bkColor, c.dc.st.rop2);
    const Paint* gapPaint = c.dc.st.bkMode == OPAQUE ? &gap : nullptr;
    SpanPainter painter(c.v, *c.clip);
    RunCollector runs(painter);
    RECT box = c.clip->Box();
    const size_t n = pts.size();
    const size_t segments = closed ? n : n - 1;
    for (size_t i = 0; i < segments; ++i) {
        const POINT a = pts[i], b = pts[(i + 1) % n];
        const int64_t start = c.dc.styleStep;
        const LineWalk walk(a, b, box);
        int x, y;
        for (int64_t k = walk.Begin(); k < walk.End(); ++k)
            if (walk.At(k, &x, &y)) runs.Add(x, y, dashes.On(start + k) ? &ink : gapPaint);
        runs.Flush();
        c.dc.styleStep += LineLength(a, b);
    }
}

std::vector<POINT> ToDevicePoints(const DcObj& dc, const POINT* pts, int count)
{
    std::vector<POINT> out(static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) out[i] = dc.ToDevice(pts[i].x, pts[i].y);
    return out;
}

RECT NormalizedDeviceRect(const DcObj& dc, int l, int t, int r, int b)
{
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    const POINT a = dc.ToDevice(l, t), z = dc.ToDevice(r, b);
    return {a.x, a.y, z.x, z.y};
}

void FillWithBrush(Canvas& c, const RegionData& r)
{
    Paint paint;
    if (BrushPaint(c.dc, c.dc.st.brush.get(), c.v, c.dc.st.rop2, &paint)) FillRegion(c.v, *c.clip, r, paint);
}

void PaintWithPen(Canvas& c, const RegionData& r)
{
    const PenObj* pen = c.dc.st.pen.get();
    if (IsNullPen(pen)) return;
    FillRegion(c.v, *c.clip, r, SolidPaint(c.v, PenColor(c.dc, *pen), c.dc.st.rop2));
}

// The box a wide pen's outer edge follows for the figure box r.
RECT OuterBox(const PenObj& pen, const RECT& r)
{
    if (pen.style == PS_INSIDEFRAME) return r;
    const int w = pen.width;
    return {r.left - w / 2, r.top - w / 2, r.right - 1 + (w - w / 2), r.bottom - 1 + (w - w / 2)};
}

RECT Deflated(RECT r, int d) { return {r.left + d, r.top + d, r.right - d, r.bottom - d}; }

// Ellipse-like figures: shape(box, inset, rowMin, rowMax) gives the filled
// figure of a box (its rows in the range). One-pixel pens outline the figure's
// own edge pixels; wider pens fill the ring between the outer box and the box
// one pen width inside. Rows beyond the clip (but for one on each side, which
// the outline looks at) are not made.
template <class ShapeOf> void DrawBoxFigure(Canvas& c, RECT box, ShapeOf shapeOf)
{
    if (box.right <= box.left || box.bottom <= box.top) return;
    const RECT clipBox = c.clip->Box();
    auto shape = [&](const RECT& b, int inset) { return shapeOf(b, inset, clipBox.top - 1, clipBox.bottom + 1); };
    const PenObj* pen = c.dc.st.pen.get();
    if (IsNullPen(pen)) {
        FillWithBrush(c, shape(RECT{box.left, box.top, box.right - 1, box.bottom - 1}, 0));
        return;
    }
    if (!IsWidePen(*pen)) {
        const RegionData figure = shape(box, 0);
        const RegionData outline = OutlineOf(figure);
        FillWithBrush(c, RegionData::Combine(figure, outline, Op::Diff));
        PaintWithPen(c, outline);
        return;
    }
    const RECT outer = OuterBox(*pen, box);
    const RECT inner = Deflated(outer, pen->width);
    const RegionData innerFigure = shape(inner, pen->width);
    FillWithBrush(c, innerFigure);
    PaintWithPen(c, RegionData::Combine(shape(outer, 0), innerFigure, Op::Diff));
}

// ---- Arcs ---------------------------------------------------------------------

// Keeps the pixels of r whose direction from the centre lies on the arc from
// angle a0 counterclockwise to a1 (screen sense, radians); a full turn when
// the two rays coincide.
RegionData SectorOf(const RegionData& r, double cx, double cy, double a0, double a1)
{
    const double twoPi = 2 * std::numbers::pi;
    double sweep = std::fmod(a1 - a0 + 2 * twoPi, twoPi);
    if (sweep == 0) return r;
    RegionData out;
    std::vector<int> xs;
    for (const Band& band : r.Bands()) {
        for (int y = band.y0; y < band.y1; ++y) {
            xs.clear();
            for (size_t i = 0; i < band.xs.size(); i += 2) {
                for (int x = band.xs[i]; x < band.xs[i + 1]; ++x) {
                    const double a = std::atan2(cy - y, x - cx);
                    if (std::fmod(a - a0 + 2 * twoPi, twoPi) <= sweep) {
                        if (!xs.empty() && xs.back() == x) xs.back() = x + 1;
                        else xs.insert(xs.end(), {x, x + 1});
                    }
                }
            }
            if (!xs.empty()) out.AppendRow(y, xs);
        }
    }
    return out;
}

enum class ArcKind { Arc, Pie, Chord };

BOOL DrawArcFigure(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye, ArcKind kind)
{
    GDI_LOCK;
    DcObj* dc = FindDc(hdc);
    if (!dc) return FALSE;
    Canvas c(*dc);
    if (!c.Ok()) return TRUE;
    const RECT box = NormalizedDeviceRect(*dc, l, t, r, b);
    if (box.right - box.left < 2 || box.bottom - box.top < 2) return TRUE;
    const POINT s = dc->ToDevice(xs, ys), e = dc->ToDevice(xe, ye);
    const double cx = (box.left + box.right - 1) / 2.0, cy = (box.top + box.bottom - 1) / 2.0;
    double a0 = std::atan2(cy - s.y, s.x - cx), a1 = std::atan2(cy - e.y, e.x - cx);
    if (dc->st.arcDirection == AD_CLOCKWISE) std::swap(a0, a1);
    const RECT clipBox = c.clip->Box();
    const RegionData figure =
        EllipseShape(box.left, box.top, box.right, box.bottom, clipBox.top - 1, clipBox.bottom + 1).ToRegion();
    const RegionData outline = RegionData::Combine(OutlineOf(figure), *c.clip, Op::And);
    // Ends of the arc on the ellipse, for the radii and the chord.
    const double rx = (box.right - box.left - 1) / 2.0, ry = (box.bottom - box.top - 1) / 2.0;
    auto onEllipse = [&](double a) {
        return POINT{static_cast<int>(std::lround(cx + rx * std::cos(a))), static_cast<int>(std::lround(cy - ry * std::sin(a)))};
    };
    const POINT p0 = onEllipse(a0), p1 = onEllipse(a1);
    const POINT centre{static_cast<int>(std::lround(cx)), static_cast<int>(std::lround(cy))};
    if (kind != ArcKind::Arc) {
        RegionData inside = RegionData::Combine(RegionData::Combine(figure, outline, Op::Diff), *c.clip, Op::And);
        if (kind == ArcKind::Pie) {
            inside = SectorOf(inside, cx, cy, a0, a1);
        } else {
            // The chord keeps the half-plane beyond the line p0 - p1 that holds
            // the arc's middle.
            const double mid = a0 + std::fmod(a1 - a0 + 4 * std::numbers::pi, 2 * std::numbers::pi) / 2;
            const POINT pm = onEllipse(mid);
            const double len = std::max(1.0, std::hypot(double(p0.x) - p1.x, double(p0.y) - p1.y));
            const double ux = (p0.x - p1.x) / len, uy = (p0.y - p1.y) / len;
            double nx = -uy, ny = ux;
            if (nx * (pm.x - (p0.x + p1.x) / 2.0) + ny * (pm.y - (p0.y + p1.y) / 2.0) < 0) {
                nx = -nx;
                ny = -ny;
            }
            const double far = 4.0 * (rx + ry + 2);
            const std::vector<FixPoint> half = {
                ToFix(p1.x - far * ux, p1.y - far * uy), ToFix(p0.x + far * ux, p0.y + far * uy),
                ToFix(p0.x + far * ux + far * nx, p0.y + far * uy + far * ny),
                ToFix(p1.x - far * ux + far * nx, p1.y - far * uy + far * ny)};
            inside = RegionData::Combine(inside, PolygonRegion(half, {4}, true), Op::And);
        }
        FillWithBrush(c, inside);
    }
    PaintWithPen(c, SectorOf(outline, cx, cy, a0, a1));
    if (kind == ArcKind::Pie) Stroke(c, {p1, centre, p0}, false);
    if (kind == ArcKind::Chord) Stroke(c, {p1, p0}, false);
    return TRUE;
}

template <class F> BOOL WithCanvas(HDC hdc, F&& f)
{
    GDI_LOCK;
    DcObj* dc = FindDc(hdc);
    if (!dc) return FALSE;
    Canvas c(*dc);
    if (c.Ok()) f(c);
    return TRUE;
}

// Fills the device region regionOf(canvas) gives with a brush (or a system
// colour index + 1), whatever the mixing mode.
template <class RegionOf> BOOL PaintWithBrush(HDC hdc, HBRUSH brush, RegionOf regionOf)
{
    GDI_LOCK;
    BrushObj* b = ResolveBrush(brush);
    if (!b) return FALSE;
    return WithCanvas(hdc, [&](Canvas& c) {
        Paint paint;
        if (BrushPaint(c.dc, b, c.v, R2_COPYPEN, &paint)) FillRegion(c.v, *c.clip, regionOf(c), paint);
    });
}

// The pixels a region leaves when every pixel within w columns or h rows of
// its outside is taken away.
RegionData Eroded(const RegionData& r, int w, int h)
{
    RegionData inner = r;
    for (int d = 1; d <= w; ++d) {
        for (int sign : {1, -1}) {
            RegionData moved = r;
            moved.Offset(sign * d, 0);
            inner = RegionData::Combine(inner, moved, Op::And);
        }
    }
    for (int d = 1; d <= h; ++d) {
        for (int sign : {1, -1}) {
            RegionData moved = r;
            moved.Offset(0, sign * d);
            inner = RegionData::Combine(inner, moved, Op::And);
        }
    }
    return inner;
}

}  // namespace

void FillRegion(const PixelView& v, const RegionData& clip, const RegionData& r, const Paint& paint)
{
    const RegionData visible = RegionData::Combine(r, clip, Op::And);
    for (const Band& band : visible.Bands())
        for (int y = band.y0; y < band.y1; ++y)
            for (size_t i = 0; i < band.xs.size(); i += 2) PaintSpan(v, y, band.xs[i], band.xs[i + 1], paint);
}

void FillDeviceRect(const PixelView& v, const RegionData& clip, const RECT& r, const Paint& paint)
{
    FillRegion(v, clip, RegionData::FromRect(r), paint);
}

BrushObj* ResolveBrush(HBRUSH brush)
{
    if (BrushObj* b = FindBrush(brush)) return b;
    const uintptr_t v = reinterpret_cast<uintptr_t>(brush);
    if (v >= 1 && v <= COLOR_MENUBAR + 1) return FindBrush(GetSysColorBrush(static_cast<int>(v - 1)));
    return nullptr;
}

}  // namespace gdi

using namespace gdi;

// ---- Lines ----------------------------------------------------------------------

BOOL MoveToEx(HDC hdc, int x, int y, POINT* old)
{
    GDI_LOCK;
    DcObj* dc = FindDc(hdc);
    if (!dc) return FALSE;
    if (old) *old = dc->st.cur;
    dc->st.cur = {x, y};
    dc->styleStep = 0;
    return TRUE;
}

BOOL GetCurrentPositionEx(HDC hdc, POINT* pos)
{
    GDI_LOCK;
    DcObj* dc = FindDc(hdc);
    if (!dc || !pos) return FALSE;
    *pos = dc->st.cur;
    return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y)
{
    GDI_LOCK;
    DcObj* dc = FindDc(hdc);
    if (!dc) return FALSE;
    const POINT from = dc->st.cur;
    dc->st.cur = {x, y};
    Canvas c(*dc);
    if (c.Ok()) Stroke(c, {dc->ToDevice(from.x, from.y), dc->ToDevice(x, y)}, false);
    return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* pts, int count)
{
    if (!pts || count < 2) return FALSE;
    return WithCanvas(hdc, [&](Canvas& c) {
        c.dc.styleStep = 0;
        Stroke(c, ToDevicePoints(c.dc, pts, count), false);
    });
}

BOOL PolylineTo(HDC hdc, const POINT* pts, DWORD count)
{
    GDI_LOCK;
    DcObj* dc = FindDc(hdc);
    if (!dc || !pts || count == 0) return FALSE;
    std::vector<POINT> path = {dc->ToDevice(dc->st.cur.x, dc->st.cur.y)};
    for (DWORD i = 0; i < count; ++i) path.push_back(dc->ToDevice(pts[i].x, pts[i].y));
    dc->st.cur = pts[count - 1];
    Canvas c(*dc);
    if (c.Ok()) Stroke(c, path, false);
    return TRUE;
}

BOOL PolyPolyline(HDC hdc, const POINT* pts, const DWORD* counts, DWORD polylines)
{
    if (!pts || !counts) return FALSE;
    return WithCanvas(hdc, [&](Canvas& c) {
        for (DWORD i = 0; i < polylines; ++i) {
            c.dc.styleStep = 0;
            Stroke(c, ToDevicePoints(c.dc, pts, static_cast<int>(counts[i])), false);
            pts += counts[i];
        }
    });
}

// ---- Figures ------------------------------------------------------------------------

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom)
{
    return WithCanvas(hdc, [&](Canvas& c) {
        const RECT r = NormalizedDeviceRect(c.dc, left, top, right, bottom);
        if (r.right <= r.left || r.bottom <= r.top) return;
        const PenObj* pen = c.dc.st.pen.get();
        if (IsNullPen(pen)) {
            FillWithBrush(c, RegionData::FromRect(r.left, r.top, r.right - 1, r.bottom - 1));
            return;
        }
        const RECT outer = IsWidePen(*pen) ? OuterBox(*pen, r) : r;
        const RECT inner = Deflated(outer, pen->width);
        const RegionData innerRgn = RegionData::FromRect(inner);
        FillWithBrush(c, innerRgn);
        const bool dashed = !DashPattern(*pen).empty() && !IsWidePen(*pen);
        if (dashed && r.right - r.left > 2 && r.bottom - r.top > 2) {
            c.dc.styleStep = 0;
            Stroke(c, {{r.left, r.top}, {r.right - 1, r.top}, {r.right - 1, r.bottom - 1}, {r.left, r.bottom - 1}}, true);
        } else {
            PaintWithPen(c, RegionData::Combine(RegionData::FromRect(outer), innerRgn, Op::Diff));
        }
    });
}

namespace {

// Inside and one-pixel outline of the ellipse in a w x h box at (0, 0).
struct SmallEllipse {
    RegionData inside, outline;
};
constexpr int SMALL_ELLIPSE = 64;   // boxes up to this size are kept once made

// A small ellipse with a one-pixel pen from the shapes made before: an ellipse
// depends only on its box's size, so the made one is moved into place. The
// whole figure is made (not only the rows of the clip): the rows the clip keeps
// get the same pixels. False when the box or the pen is not for this path.
bool DrawSmallEllipse(Canvas& c, const RECT& box)
{
    const int w = box.right - box.left, h = box.bottom - box.top;
    const PenObj* pen = c.dc.st.pen.get();
    if (w <= 0 || h <= 0 || w > SMALL_ELLIPSE || h > SMALL_ELLIPSE || IsNullPen(pen) || IsWidePen(*pen)) return false;
    static std::vector<std::unique_ptr<SmallEllipse>> made(SMALL_ELLIPSE * SMALL_ELLIPSE);   // under the GDI lock
    std::unique_ptr<SmallEllipse>& slot = made[static_cast<size_t>((w - 1) * SMALL_ELLIPSE + (h - 1))];
    if (!slot) {
        const RegionData figure = EllipseShape(0, 0, w, h).ToRegion();
        slot = std::make_unique<SmallEllipse>();
        slot->outline = OutlineOf(figure);
        slot->inside = RegionData::Combine(figure, slot->outline, Op::Diff);
    }
    RegionData inside = slot->inside, outline = slot->outline;
    inside.Offset(box.left, box.top);
    outline.Offset(box.left, box.top);
    FillWithBrush(c, inside);
    PaintWithPen(c, outline);
    return true;
}

} // namespace

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom)
{
    return WithCanvas(hdc, [&](Canvas& c) {
        const RECT box = NormalizedDeviceRect(c.dc, left, top, right, bottom);
        if (DrawSmallEllipse(c, box)) return;
        DrawBoxFigure(c, box, [](const RECT& b, int, int lo, int hi) {
            return EllipseShape(b.left, b.top, b.right, b.bottom, lo, hi).ToRegion();
        });
    });
}

BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height)
{
    return WithCanvas(hdc, [&](Canvas& c) {
        DrawBoxFigure(c, NormalizedDeviceRect(c.dc, left, top, right, bottom), [&](const RECT& b, int inset, int lo, int hi) {
            return RoundRectShape(b.left, b.top, b.right, b.bottom, std::max(0, width - 2 * inset),
                                  std::max(0, height - 2 * inset), lo, hi).ToRegion();
        });
    });
}

BOOL PolyPolygon(HDC hdc, const POINT* pts, const INT* counts, int polygons)
{
    if (!pts || !counts || polygons <= 0) return FALSE;
    return WithCanvas(hdc, [&](Canvas& c) {
        std::vector<FixPoint> fix;
        std::vector<int> sizes;
        int total = 0;
        for (int i = 0; i < polygons; ++i) {
            if (counts[i] < 2) return;
            sizes.push_back(counts[i]);
            total += counts[i];
        }
        const std::vector<POINT> dev = ToDevicePoints(c.dc, pts, total);
        for (const POINT& p : dev) fix.push_back(ToFix(p));
        Paint paint;
        if (BrushPaint(c.dc, c.dc.st.brush.get(), c.v, c.dc.st.rop2, &paint)) {
            const RECT box = c.clip->Box();
            SpanPainter painter(c.v, *c.clip);
            ScanPolygons(fix, sizes, c.dc.st.polyFillMode == WINDING, box.top, box.bottom,
                         [&](int y, const std::vector<int>& xs) {
                             for (size_t i = 0; i < xs.size(); i += 2) painter.Span(y, xs[i], xs[i + 1], paint);
                         });
        }
        size_t first = 0;
        for (int n : sizes) {
            c.dc.styleStep = 0;
            Stroke(c, std::vector<POINT>(dev.begin() + first, dev.begin() + first + n), true);
            first += static_cast<size_t>(n);
        }
    });
}

BOOL Polygon(HDC hdc, const POINT* pts, int count)
{
    const INT n = count;
    return PolyPolygon(hdc, pts, &n, 1);
}

BOOL Arc(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye)
{
    return DrawArcFigure(hdc, l, t, r, b, xs, ys, xe, ye, ArcKind::Arc);
}
BOOL Pie(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye)
{
    return DrawArcFigure(hdc, l, t, r, b, xs, ys, xe, ye, ArcKind::Pie);
}
BOOL Chord(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye)
{
    return DrawArcFigure(hdc, l, t, r, b, xs, ys, xe, ye, ArcKind::Chord);
}

// ---- Rectangles and regions with a given brush ----------------------------------------

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush)
{
    if (!rect) return FALSE;
    return PaintWithBrush(hdc, brush, [&](Canvas& c) { return ToDeviceRegion(c.dc, RegionData::FromRect(*rect)); });
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush)
{
    if (!rect || rect->right <= rect->left || rect->bottom <= rect->top) return FALSE;
    return PaintWithBrush(hdc, brush, [&](Canvas& c) {
        const RegionData ring = RegionData::Combine(RegionData::FromRect(*rect), RegionData::FromRect(Deflated(*rect, 1)), Op::Diff);
        return ToDeviceRegion(c.dc, ring);
    });
}

BOOL InvertRect(HDC hdc, const RECT* rect)
{
    if (!rect) return FALSE;
    return WithCanvas(hdc, [&](Canvas& c) {
        RECT r = *rect;
        OffsetRect(&r, c.dc.OffsetX(), c.dc.OffsetY());
        FillDeviceRect(c.v, *c.clip, r, SolidPaint(c.v, 0, R2_NOT));
    });
}

BOOL FillRgn(HDC hdc, HRGN rgn, HBRUSH brush)
{
    GDI_LOCK;
    RegionObj* r = FindRegion(rgn);
    if (!r) return FALSE;
    return PaintWithBrush(hdc, brush, [&](Canvas& c) { return ToDeviceRegion(c.dc, r->data); });
}

BOOL PaintRgn(HDC hdc, HRGN rgn)
{
    GDI_LOCK;
    RegionObj* r = FindRegion(rgn);
    if (!r) return FALSE;
    return WithCanvas(hdc, [&](Canvas& c) {
        Paint paint;
        if (BrushPaint(c.dc, c.dc.st.brush.get(), c.v, c.dc.st.rop2, &paint))
            FillRegion(c.v, *c.clip, ToDeviceRegion(c.dc, r->data), paint);
    });
}

BOOL FrameRgn(HDC hdc, HRGN rgn, HBRUSH brush, int width, int height)
{
    GDI_LOCK;
    RegionObj* r = FindRegion(rgn);
    if (!r || width < 1 || height < 1) return FALSE;
    return PaintWithBrush(hdc, brush, [&](Canvas& c) {
        return ToDeviceRegion(c.dc, RegionData::Combine(r->data, Eroded(r->data, width, height), Op::Diff));
    });
}

BOOL InvertRgn(HDC hdc, HRGN rgn)
{
    GDI_LOCK;
    RegionObj* r = FindRegion(rgn);
    if (!r) return FALSE;
    return WithCanvas(hdc, [&](Canvas& c) {
        FillRegion(c.v, *c.clip, ToDeviceRegion(c.dc, r->data), SolidPaint(c.v, 0, R2_NOT));
    });
}

// ---- Pixels ----------------------------------------------------------------------------

namespace {

// Runs f(view, device x, device y) for a logical pixel inside the clip, or gives
// CLR_INVALID.
template <class F> COLORREF AtPixel(HDC hdc, int x, int y, F&& f)
{
    GDI_LOCK;
    DcObj* dc = FindDc(hdc);
    if (!dc) return CLR_INVALID;
    Canvas c(*dc);
    const POINT p = dc->ToDevice(x, y);
    if (!c.Ok() || !c.clip->Contains(p.x, p.y)) return CLR_INVALID;
    return f(c.v, p.x, p.y);
}

}  // namespace

COLORREF GetPixel(HDC hdc, int x, int y)
{
    return AtPixel(hdc, x, y, [](const PixelView& v, int dx, int dy) { return ValueToColor(v, GetValue(v, dx, dy)); });
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color)
{
    // SetPixel writes whatever the mixing mode; it gives the colour it could set.
    return AtPixel(hdc, x, y, [color](const PixelView& v, int dx, int dy) {
        const uint32_t value = ColorToValue(v, color);
        WriteRow(v, dy, dx, 1, &value);
        return ValueToColor(v, value);
    });
}

BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color) { return SetPixel(hdc, x, y, color) != CLR_INVALID; }
