#include "sections/ProfileOverlay.h"

#include "app/DataStore.h"
#include "app/StartValues.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/WinUser.h"
#include "render/StrokeFont.h"
#include "sections/LineProfile.h"
#include "sections/SectionCanvas.h"
#include "sections/SectionState.h"
#include "sections/TrianglePoint.h"
#include "app/ViewRequests.h"
#include "ui/DisplayPreferences.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

stProfileOverlay g_ProfileOverlay{};

namespace {

constexpr int64_t PARALLEL_MIN_LINES = 50000; // by default fewer lines to read take one thread
constexpr double PARALLEL_EDGE = 1e-8;       // |b - a| below this: the segment runs along the edge
constexpr double TIN_SAMPLE_STRETCH = 0.1;   // sample = trunc(along / L (n + 0.1))
constexpr double RND_SAMPLE_STRETCH = 0.125;
constexpr double MIN_EXTRACT_WIDTH = 0.001;
constexpr double FALLBACK_HALF_WIDTH = 1.0;
constexpr int BASE_GAP_PIXELS = 5;
constexpr double LABEL_SPACING_UNITS = 1.0;  // character spacing of the labels, icon units
constexpr COLORREF OUTLINE = RGB(0, 0, 0);
constexpr COLORREF LABEL_OUTLINE = RGB(15, 15, 15);
constexpr COLORREF LOW_MARK = RGB(255, 130, 71);
constexpr COLORREF HIGH_MARK = RGB(245, 245, 245);
constexpr COLORREF PROFILE_COLOR = RGB(245, 245, 220);

struct Segment {
    double x1, y1, x2, y2;
    double length, ux, uy;
    int n;
    int SampleAt(double x, double y, double stretch) const
    {
        const double along = (x - x1) * ux + (y - y1) * uy;
        const int s = static_cast<int>(std::trunc(along / length * (n + stretch)));
        return std::clamp(s, 0, n);
    }
};

struct Crossing {
    int sample;
    double z;
};

void Record(std::vector<double>& high, std::vector<double>& low, int s, double z)
{
    high[static_cast<size_t>(s)] = std::max(high[static_cast<size_t>(s)], z);
    low[static_cast<size_t>(s)] = std::min(low[static_cast<size_t>(s)], z);
}

// Crossings of the segment with the edge a -> b, appended to out.
void CrossEdge(const Segment& g, const stRndPoint& a, const stRndPoint& b, Crossing* out, int* count)
{
    const double ex = b.X - a.X, ey = b.Y - a.Y;
    const double sa = ex * (g.y1 - a.Y) - ey * (g.x1 - a.X);
    const double sb = ex * (g.y2 - a.Y) - ey * (g.x2 - a.X);
    if (sa * sb > 0.0) return;
    const double len2 = ex * ex + ey * ey;
    if (len2 <= 0.0) return;
    if (std::fabs(sb - sa) < PARALLEL_EDGE) {
        // Along the edge: a segment end strictly between the edge's ends crosses there.
        const double ends[2][3] = {{g.x1, g.y1, 0.0}, {g.x2, g.y2, static_cast<double>(g.n)}};
        for (const auto& e : ends) {
            const double t = ((e[0] - a.X) * ex + (e[1] - a.Y) * ey) / len2;
            if (t > 0.0 && t < 1.0 && *count < 8) out[(*count)++] = {static_cast<int>(e[2]), a.Z + t * (b.Z - a.Z)};
        }
        return;
    }
    const double t = sa / (sa - sb);
    const double px = g.x1 + t * (g.x2 - g.x1), py = g.y1 + t * (g.y2 - g.y1);
    const double proj = (px - a.X) * ex + (py - a.Y) * ey;
    if (proj < 0.0 || proj > len2) return;
    if (*count < 8) out[(*count)++] = {g.SampleAt(px, py, TIN_SAMPLE_STRETCH), a.Z + proj / len2 * (b.Z - a.Z)};
}

int ThreadCount(int threads) { return threads > 0 ? threads : omp_get_max_threads(); }

// Per-thread arrays merged into out by maximum and minimum.
struct ThreadArrays {
    std::vector<std::vector<double>> high, low;
    ThreadArrays(int threads, const stLineProfile& p)
        : high(static_cast<size_t>(threads), p.high), low(static_cast<size_t>(threads), p.low)
    {
    }
    void MergeInto(stLineProfile* out) const
    {
        for (size_t t = 0; t < high.size(); ++t) {
            for (size_t s = 0; s < out->high.size(); ++s) {
                out->high[s] = std::max(out->high[s], high[t][s]);
                out->low[s] = std::min(out->low[s], low[t][s]);
            }
        }
    }
};

} // namespace

// ---- Profiles -------------------------------------------------------------------------

int CalcTinLineProfile(double x1, double y1, double x2, double y2, const stRndPoint* points, int32_t pointCount,
                       const stTriLine* lines, int32_t lineCount, stLineProfile* out, int threads,
                       const CTinLineGrid* grid)
{
    const int n = out->Samples();
    const double dx = x2 - x1, dy = y2 - y1, length = std::hypot(dx, dy);
    if (!points || !lines || lineCount < 1 || n < 1 || length <= 0.0) return 0;
    const Segment g{x1, y1, x2, y2, length, dx / length, dy / length, n};
    const double bx0 = std::min(x1, x2), bx1 = std::max(x1, x2), by0 = std::min(y1, y2), by1 = std::max(y1, y2);
    std::vector<int32_t> candidates;
    const bool gridded = grid && grid->IsBuilt();
    if (gridded) grid->CandidateLines(x1, y1, x2, y2, &candidates);
    const int64_t work = gridded ? static_cast<int64_t>(candidates.size()) : lineCount;
    const int T = threads == 0 && work < PARALLEL_MIN_LINES ? 1 : ThreadCount(threads);
    ThreadArrays arrays(T, *out);
    // The triangle on the right of line i: its piece of the segment into the
    // calling thread's arrays; true when it has one.
    const auto visit = [&](int32_t i) {
        const stTriLine& line = lines[i];
        if (line.right == TRI_NO_SIDE || line.right == 0) return false;
        const int32_t ia = TriPoint(line.start), ib = TriPoint(line.end), ic = TriPoint(line.right);
        if (ia < 1 || ib < 1 || ic < 1 || ia > pointCount || ib > pointCount || ic > pointCount) return false;
        const stRndPoint &a = points[ia], &b = points[ib], &c = points[ic];
        if (std::max({a.X, b.X, c.X}) < bx0 || std::min({a.X, b.X, c.X}) > bx1 ||
            std::max({a.Y, b.Y, c.Y}) < by0 || std::min({a.Y, b.Y, c.Y}) > by1)
            return false;
        Crossing found[8];
        int count = 0;
        CrossEdge(g, a, b, found, &count);
        CrossEdge(g, b, c, found, &count);
        CrossEdge(g, c, a, found, &count);
        double z = 0.0;
        if (PointInTriangleZ(&a, &b, &c, x1, y1, &z) > TRI_POINT_OUTSIDE && count < 8) found[count++] = {0, z};
        if (PointInTriangleZ(&a, &b, &c, x2, y2, &z) > TRI_POINT_OUTSIDE && count < 8) found[count++] = {n, z};
        if (count < 2) return false;
        // The two outermost crossings bound the piece inside the triangle.
        const Crossing* lo = std::min_element(found, found + count, [](const Crossing& p, const Crossing& q) { return p.sample < q.sample; });
        const Crossing* hi = std::max_element(found, found + count, [](const Crossing& p, const Crossing& q) { return p.sample < q.sample; });
        const int t = omp_get_thread_num();
        std::vector<double>& high = arrays.high[static_cast<size_t>(t)];
        std::vector<double>& low = arrays.low[static_cast<size_t>(t)];
        if (hi->sample == lo->sample) {
            for (int k = 0; k < count; ++k) Record(high, low, found[k].sample, found[k].z);
        } else {
            for (int s = lo->sample; s <= hi->sample; ++s) {
                const double f = static_cast<double>(s - lo->sample) / (hi->sample - lo->sample);
                Record(high, low, s, lo->z + f * (hi->z - lo->z));
            }
        }
        return true;
    };
    int crossed = 0;
    if (gridded) {
#pragma omp parallel for num_threads(T) schedule(static) reduction(+ : crossed)
        for (int64_t k = 0; k < work; ++k) {
            const int32_t i = candidates[static_cast<size_t>(k)];
            if (i >= 1 && i <= lineCount && visit(i)) ++crossed;
        }
    } else {
#pragma omp parallel for num_threads(T) schedule(static) reduction(+ : crossed)
        for (int32_t i = 1; i <= lineCount; ++i)
            if (visit(i)) ++crossed;
    }
    arrays.MergeInto(out);
    return crossed;
}

// ---- Overlay series -------------------------------------------------------------------

namespace {

// The grid of the running series and the arrays it was built on.
struct OverlaySeries {
    bool open = false;
    bool tried = false;            // a build was attempted for these arrays
    const stRndPoint* points = nullptr;
    int32_t pointCount = 0;
    const stTriLine* lines = nullptr;
    int32_t lineCount = 0;
    CTinLineGrid grid;
};

OverlaySeries& Series()
{
    static OverlaySeries series;
    return series;
}

// The series' grid of the document's TIN, built at its first use; null outside
// a series or without the memory for it (every line is read then).
const CTinLineGrid* SeriesGrid()
{
    OverlaySeries& s = Series();
    if (!s.open || !g_RndPoints || !g_TriLines || g_TriLineCount < 1) return nullptr;
    if (s.points != g_RndPoints || s.pointCount != g_RndCount || s.lines != g_TriLines ||
        s.lineCount != g_TriLineCount) {
        s.grid.Release();
        s.tried = false;
    }
    if (!s.tried) {
        s.tried = true;
        s.points = g_RndPoints;
        s.pointCount = g_RndCount;
        s.lines = g_TriLines;
        s.lineCount = g_TriLineCount;
        s.grid.Build(g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount);
    }
    return s.grid.IsBuilt() ? &s.grid : nullptr;
}

} // namespace

void BeginProfileOverlaySeries()
{
    EndProfileOverlaySeries();
    Series().open = true;
}

void EndProfileOverlaySeries()
{
    OverlaySeries& s = Series();
    s.grid.Release();
    s.open = s.tried = false;
    s.points = nullptr;
    s.lines = nullptr;
    s.pointCount = s.lineCount = 0;
}

// ---- Random-point profile -------------------------------------------------------------

int CalcRndLineProfile(double x1, double y1, double x2, double y2, const stRndPoint* points, int32_t count,
                       double halfWidth, stLineProfile* out, int threads)
{
    const int n = out->Samples();
    const double dx = x2 - x1, dy = y2 - y1, length = std::hypot(dx, dy);
    if (!points || count < 1 || n < 2 || length <= 0.0) return 0;
    const Segment g{x1, y1, x2, y2, length, dx / length, dy / length, n};
    const int T = ThreadCount(threads);
    ThreadArrays arrays(T, *out);
#pragma omp parallel for num_threads(T) schedule(static)
    for (int32_t i = 1; i <= count; ++i) {
        const stRndPoint& p = points[i];
        const double along = (p.X - x1) * g.ux + (p.Y - y1) * g.uy;
        const double across = std::fabs((p.Y - y1) * g.ux - (p.X - x1) * g.uy);
        if (across > halfWidth || along < 0.0 || along > length) continue;
        const int s = std::clamp(static_cast<int>(std::trunc((n + RND_SAMPLE_STRETCH) / length * along)), 0, n);
        const int t = omp_get_thread_num();
        Record(arrays.high[static_cast<size_t>(t)], arrays.low[static_cast<size_t>(t)], s, p.Z);
    }
    arrays.MergeInto(out);

    std::vector<double>& high = out->high;
    std::vector<double>& low = out->low;
    std::vector<int> valid;
    for (int s = 0; s <= n; ++s)
        if (high[static_cast<size_t>(s)] != PROFILE_NO_HIGH) valid.push_back(s);
    if (valid.empty()) return 0;
    const int k = 5.0 * halfWidth < 3.0 ? 3 : static_cast<int>(std::trunc(5.0 * halfWidth / (length / n))) + 1;
    const auto copy = [&](int to, int from) {
        high[static_cast<size_t>(to)] = high[static_cast<size_t>(from)];
        low[static_cast<size_t>(to)] = low[static_cast<size_t>(from)];
    };
    if (valid.front() < k)
        for (int s = 0; s < valid.front(); ++s) copy(s, valid.front());
    if (n - valid.back() < k)
        for (int s = valid.back() + 1; s <= n; ++s) copy(s, valid.back());
    for (size_t v = 1; v < valid.size(); ++v) {
        const int a = valid[v - 1], b = valid[v], d = b - a;
        if (d < 2 || d > k) continue;
        for (int s = a + 1; s < b; ++s) {
            const double f = static_cast<double>(s - a) / d;
            for (std::vector<double>* arr : {&high, &low}) {
                std::vector<double>& x = *arr;
                x[static_cast<size_t>(s)] = x[static_cast<size_t>(a)] + f * (x[static_cast<size_t>(b)] - x[static_cast<size_t>(a)]);
            }
        }
    }
    return static_cast<int>(valid.size());
}

// ---- Overlay --------------------------------------------------------------------------

namespace {

struct Extreme {
    double value;
    int index;
};

// Highest and lowest valid values of one array; index -1 when none.
void FindExtremes(const std::vector<double>& a, double none, Extreme* lo, Extreme* hi)
{
    *lo = {0.0, -1};
    *hi = {0.0, -1};
    for (size_t s = 0; s < a.size(); ++s) {
        if (a[s] == none) continue;
        if (lo->index < 0 || a[s] < lo->value) *lo = {a[s], static_cast<int>(s)};
        if (hi->index < 0 || a[s] > hi->value) *hi = {a[s], static_cast<int>(s)};
    }
}

class CPenScope {
public:
    CPenScope(HDC dc, int width, COLORREF color) : m_Dc(dc), m_Pen(CreatePen(PS_SOLID, width, color))
    {
        m_Old = SelectObject(dc, m_Pen);
    }
    ~CPenScope()
    {
        SelectObject(m_Dc, m_Old);
        DeleteObject(m_Pen);
    }
    CPenScope(const CPenScope&) = delete;
    CPenScope& operator=(const CPenScope&) = delete;

private:
    HDC m_Dc;
    HPEN m_Pen;
    HGDIOBJ m_Old;
};

void Line(HDC dc, double x1, double y1, double x2, double y2)
{
    MoveToEx(dc, static_cast<int>(std::lround(x1)), static_cast<int>(std::lround(y1)), nullptr);
    LineTo(dc, static_cast<int>(std::lround(x2)), static_cast<int>(std::lround(y2)));
}

void Square(HDC dc, double x, double y, COLORREF color)
{
    const RECT r{static_cast<LONG>(std::lround(x)) - 2, static_cast<LONG>(std::lround(y)) - 2,
                 static_cast<LONG>(std::lround(x)) + 3, static_cast<LONG>(std::lround(y)) + 3};
    HBRUSH b = CreateSolidBrush(color);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

void OutlinedText(HDC dc, const char* text, double x, double y, double tx, double ty, double size, double spacing,
                  double along, double across)
{
    {
        CPenScope pen(dc, 3, LABEL_OUTLINE);
        DrawStrokeTextRotated(dc, text, x, y, tx, ty, size, spacing, along, across);
    }
    CPenScope pen(dc, 1, g_ProfileLabelColor);
    DrawStrokeTextRotated(dc, text, x, y, tx, ty, size, spacing, along, across);
}

} // namespace

void RequestProfileOverlay(POINT start, POINT end, COLORREF lineColor, COLORREF labelColor, double length)
{
    g_ProfileOverlay.pending = 1;
    g_ProfileOverlay.start = start;
    g_ProfileOverlay.end = end;
    g_ProfileOverlay.lineColor = lineColor;
    g_ProfileOverlay.profileColor = PROFILE_COLOR;
    g_ProfileOverlay.labelColor = labelColor;
    g_ProfileOverlay.length = length;
    RedrawMainView();
}

double OverlayStripHalfWidth(double extractWidth)
{
    const double half = extractWidth * 0.5;
    return half < MIN_EXTRACT_WIDTH ? FALLBACK_HALF_WIDTH : half;
}

std::string OverlayStripLabel(double halfWidth)
{
    char text[64];
    std::snprintf(text, sizeof text, "%s: %4.2fm", "抽出幅", 2.0 * halfWidth);
    return text;
}

void DrawSectionProfileOverlay(HDC dc)
{
    if (!dc || !g_ProfileOverlay.pending) return;
    g_ProfileOverlay.pending = 0;
    if (g_View3D) return;
    const stProfileOverlay& r = g_ProfileOverlay;
    const int savedMode = SetBkMode(dc, OPAQUE);
    if (r.length > 0.0) {
        char text[64];
        std::snprintf(text, sizeof text, "L : %10.3f  ", r.length);
        const COLORREF t = SetTextColor(dc, RGB(255, 255, 255)), b = SetBkColor(dc, RGB(0, 0, 0));
        TextOut(dc, 20, 10, text, static_cast<int>(std::strlen(text)));
        SetTextColor(dc, t);
        SetBkColor(dc, b);
    }
    SetBkMode(dc, savedMode);
    const int pdx = r.end.x - r.start.x, pdy = r.end.y - r.start.y;
    const int n = std::min(std::abs(pdx) + std::abs(pdy) + 1, PROFILE_MAX_SAMPLES);
    if (n < 3) return;
    {
        CPenScope pen(dc, 3, OUTLINE);
        Line(dc, r.start.x, r.start.y, r.end.x, r.end.y);
    }
    {
        CPenScope pen(dc, 1, r.lineColor);
        Line(dc, r.start.x, r.start.y, r.end.x, r.end.y);
    }
    const double s = g_ViewScale;
    if (!(s > 0.0)) return;
    const auto worldY = [&](int px) { return (px - g_ViewWidth / 2) / s + g_ViewCenterY; };
    const auto worldX = [&](int py) { return (g_ViewHeight / 2) / s + g_ViewCenterX - py / s; };
    const double X1 = worldX(r.start.y), Y1 = worldY(r.start.x), X2 = worldX(r.end.y), Y2 = worldY(r.end.x);

    stLineProfile profile(n);
    double halfWidth = 0.0;
    bool fromRnd = false;
    if (CalcTinLineProfile(X1, Y1, X2, Y2, g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount, &profile, 0,
                           SeriesGrid()) == 0) {
        halfWidth = OverlayStripHalfWidth(g_ExtractWidth);
        if (CalcRndLineProfile(X1, Y1, X2, Y2, g_RndPoints, g_RndCount, halfWidth, &profile) == 0) return;
        fromRnd = true;
    }
    Extreme highLo, highHi, lowLo, lowHi;
    FindExtremes(profile.high, PROFILE_NO_HIGH, &highLo, &highHi);
    FindExtremes(profile.low, PROFILE_NO_LOW, &lowLo, &lowHi);
    if (highHi.index < 0 && lowLo.index < 0) return;

    const bool drawHigh = g_SamplingPoint == 0 || g_SamplingPoint == 2;
    const bool drawLow = g_SamplingPoint != 0;
    Extreme lowest{0.0, -1}, highest{0.0, -1};
    const auto take = [&](const Extreme& lo, const Extreme& hi) {
        if (lo.index >= 0 && (lowest.index < 0 || lo.value < lowest.value)) lowest = lo;
        if (hi.index >= 0 && (highest.index < 0 || hi.value > highest.value)) highest = hi;
    };
    if (drawHigh) take(highLo, highHi);
    if (drawLow) take(lowLo, lowHi);
    if (lowest.index < 0) return;
    const double base = lowest.value - BASE_GAP_PIXELS / s;
    // The curve stands on the screen-upper side of the line.
    const double qx = Y1 > Y2 ? -pdy : pdy, qy = Y1 > Y2 ? pdx : -pdx;
    const auto curvePoint = [&](int j, double value, double* x, double* y) {
        *x = r.start.x + static_cast<double>(j) / n * pdx + (value - base) * (s / n) * qx;
        *y = r.start.y + static_cast<double>(j) / n * pdy + (value - base) * (s / n) * qy;
    };
    const auto drawCurve = [&](const std::vector<double>& a, double none) {
        for (int pass = 0; pass < 2; ++pass) {
            CPenScope pen(dc, pass == 0 ? g_SectionLineWidth + 2 : g_SectionLineWidth, pass == 0 ? OUTLINE : r.profileColor);
            for (int j = 0; j <= n - 2; ++j) {
                if (a[static_cast<size_t>(j)] == none) continue;
                double x0, y0;
                curvePoint(j, a[static_cast<size_t>(j)], &x0, &y0);
                if (a[static_cast<size_t>(j) + 1] != none) {
                    double x1, y1;
                    curvePoint(j + 1, a[static_cast<size_t>(j) + 1], &x1, &y1);
                    Line(dc, x0, y0, x1, y1);
                } else {
                    SetPixel(dc, static_cast<int>(std::lround(x0)), static_cast<int>(std::lround(y0)), r.profileColor);
                }
            }
        }
    };
    if (drawHigh) drawCurve(profile.high, PROFILE_NO_HIGH);
    if (drawLow) drawCurve(profile.low, PROFILE_NO_LOW);

    if (r.labelColor == PROFILE_NO_LABELS) return;
    const double unit = SectionIconUnit();
    const double size = unit * g_LabelTextSize, spacing = unit * LABEL_SPACING_UNITS;
    double tx = pdx, ty = pdy;
    const bool reversed = tx < 0.0;
    if (reversed) {
        tx = -tx;
        ty = -ty;
    }
    char text[64];
    const double lx = r.start.x + static_cast<double>(lowest.index) / n * pdx;
    const double ly = r.start.y + static_cast<double>(lowest.index) / n * pdy;
    std::snprintf(text, sizeof text, "LOW: %3.1fm", lowest.value);
    OutlinedText(dc, text, lx, ly, tx, ty, size, spacing, 0.5, 1.8);
    Square(dc, lx, ly, LOW_MARK);

    double hx, hy;
    curvePoint(highest.index, highest.value, &hx, &hy);
    const double bx = r.start.x + static_cast<double>(highest.index) / n * pdx;
    const double by = r.start.y + static_cast<double>(highest.index) / n * pdy;
    {
        CPenScope pen(dc, 1, r.profileColor);
        Line(dc, hx, hy, bx, by);
    }
    std::snprintf(text, sizeof text, "HIGH: %3.1fm", highest.value);
    OutlinedText(dc, text, hx, hy, tx, ty, size, spacing, 0.5, -0.2);
    const double tl = std::hypot(tx, ty);
    const double half = 0.5 * static_cast<double>(std::strlen(text)) * size * std::fabs(tx) / tl;
    if (hx - half < 0 || hx + half > g_ViewWidth || hy - size < 0)
        OutlinedText(dc, text, bx, by, tx, ty, size, spacing, 0.5, -0.2);
    Square(dc, hx, hy, HIGH_MARK);

    if (fromRnd) {
        // The strip of points used: two short lines either side of the start.
        const double off = halfWidth * s / n;
        const double backX = -24.0 / n * pdx, backY = -24.0 / n * pdy;
        {
            CPenScope pen(dc, 1, r.lineColor);
            for (double side : {1.0, -1.0}) {
                const double ox = r.start.x + side * off * qx, oy = r.start.y + side * off * qy;
                Line(dc, ox, oy, ox + backX, oy + backY);
            }
        }
        OutlinedText(dc, OverlayStripLabel(halfWidth).c_str(), r.start.x + backX, r.start.y + backY, tx, ty, size,
                     spacing, reversed ? -0.1 : 1.1, 0.5);
    }
}
