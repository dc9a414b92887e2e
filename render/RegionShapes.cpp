// The valid/invalid region editor's shapes drawn over the main view; see RegionShapes.h.

#include "render/RegionShapes.h"

#include "app/DataStore.h"
#include "app/StartValues.h"
#include "points/RegionRange.h"
#include "render/ViewProjection.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double DEG = PI / 180.0;
constexpr double TICK_PIXELS = 8.0;
constexpr double A_SQUARE = 0.33, MID_SQUARE = 0.25;
constexpr double COLLAPSED_WIDTH = 1e-5;
constexpr int MARKER_HALF = 5;
constexpr double TILT_MIN_RUN2 = 1e-12;   // C on the line A-B: the band is not tilted

// World point c + k (row), the row in the camera convention (E, U, N).
void Along(const double* c, double k, const double* row, double* out)
{
    out[0] = c[0] + k * row[2];
    out[1] = c[1] + k * row[0];
    out[2] = c[2] + k * row[1];
}

class Painter {
public:
    explicit Painter(CDC* dc) : m_dc(dc) {}
    // A shape line: both ends must be in view.
    void Shape(const double* a, const double* b)
    {
        POINT pa, pb;
        if (ProjectPoint(&g_ViewProj, a, &pa) != 0 || ProjectPoint(&g_ViewProj, b, &pb) != 0) return;
        Line(pa, pb);
    }
    // A range line: clipped to the view.
    void Range(const double* a, const double* b)
    {
        POINT pa, pb;
        if (g_ViewProj.is3D) {
            if (ClipProjectSegment3DPts(&g_ViewProj, a, b, &pa, &pb) == SEGMENT_OUTSIDE_3D) return;
        } else if (ClipProjectSegment2D(&g_ViewProj, a, b, &pa, &pb) != 0) {
            return;
        }
        Line(pa, pb);
    }
    void Handle(const double* p)
    {
        POINT at;
        if (ProjectPoint(&g_ViewProj, p, &at) != 0) return;
        CRect outer(at.x - 2, at.y - 2, at.x + 3, at.y + 3), inner(at.x - 1, at.y - 1, at.x + 2, at.y + 2);
        m_dc->FillSolidRect(&outer, RGB(255, 0, 0));
        m_dc->FillSolidRect(&inner, RGB(255, 255, 255));
    }

private:
    void Line(POINT a, POINT b)
    {
        m_dc->MoveTo(a.x, a.y);
        m_dc->LineTo(b.x, b.y);
    }
    CDC* m_dc;
};

// Row r of Ry(a) x m (rows of m in the camera convention).
void TurnedRow(const double* m, double a, int r, double* out)
{
    const double c = std::cos(a), s = std::sin(a);
    for (int j = 0; j < 3; ++j) {
        if (r == 0) out[j] = c * m[j] + s * m[6 + j];
        else if (r == 1) out[j] = m[3 + j];
        else out[j] = -s * m[j] + c * m[6 + j];
    }
}

void DrawSphere(Painter& p, const double* c, double r)
{
    static const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    double previous[3] = {0, 0, 0};
    for (int k = 0; k <= 8; ++k) {
        double row[3], at[3];
        TurnedRow(identity, k * 45.0 * DEG, 0, row);
        Along(c, r, row, at);
        if (k > 0) p.Shape(previous, at);
        for (int j = 0; j < 3; ++j) previous[j] = at[j];
    }
    for (int k = 0; k < 8; ++k) {
        const double a = k * 45.0 * DEG, s = std::sin(a), cs = std::cos(a);
        double last[3] = {0, 0, 0};
        for (int j = 0; j <= 8; ++j) {
            const double b = j * 22.5 * DEG;
            // Row 1 of Rx(b) Ry(a): from the top through the equator at azimuth a to the bottom.
            const double row[3] = {std::sin(b) * s, std::cos(b), -std::sin(b) * cs};
            double at[3];
            Along(c, r, row, at);
            if (j > 0) p.Shape(last, at);
            for (int m = 0; m < 3; ++m) last[m] = at[m];
        }
    }
}

void DrawCone(Painter& p, const stRegionShape& s, const double* f, double width)
{
    const double e = s.sphere ? s.radius : 0.0;
    const double t = REGION_CONE_LENGTH_SHARE * width;
    const double u = std::tan(s.coneAngle * DEG) * t + e;
    double rimPrev[3] = {0, 0, 0}, basePrev[3] = {0, 0, 0};
    for (int v = 0; v <= 16; ++v) {
        double row0[3], row1[3], rim[3], base[3], tip[3];
        TurnedRow(f, v * 22.5 * DEG, 0, row0);
        TurnedRow(f, v * 22.5 * DEG, 1, row1);
        Along(s.centre, t, row1, tip);
        Along(tip, u, row0, rim);
        Along(s.centre, e, row0, base);
        if (v > 0) {
            p.Shape(rimPrev, rim);
            p.Shape(basePrev, base);
        } else {
            p.Shape(s.centre, base);
        }
        if (v < 16) p.Shape(base, rim);
        for (int j = 0; j < 3; ++j) {
            rimPrev[j] = rim[j];
            basePrev[j] = base[j];
        }
    }
    double tip[3], h[3];
    Along(s.centre, t, f + 3, tip);
    p.Handle(tip);
    for (int k : {1, -1}) {
        Along(tip, k * u, f, h);
        p.Handle(h);
        Along(tip, k * u, f + 6, h);
        p.Handle(h);
    }
    p.Handle(s.centre);
}

void PointPosition(int32_t i, double* out)
{
    out[0] = g_RndPoints[i].X;
    out[1] = g_RndPoints[i].Y;
    out[2] = g_RndPoints[i].Z;
}

// out = q + k n.
void Offset(const double* q, const double* n, double k, double* out)
{
    for (int j = 0; j < 3; ++j) out[j] = q[j] + k * n[j];
}

// With C off the line A-B the band's cross direction n leans towards C in 3D,
// turned to the left of A -> B as the plain one is (the sign rule of the
// slope read-out), so that the drawn band lies in the reference plane of the
// mask. Returns whether C's foot on the line lies strictly between A and B,
// with the foot in foot.
bool TiltBandNormal(const double* pa, const double* pb, const double* pc, double* n, double* foot)
{
    double u[3] = {pb[0] - pa[0], pb[1] - pa[1], pb[2] - pa[2]};
    const double length = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    if (length <= 0) return false;
    for (double& c : u) c /= length;
    const double w[3] = {pc[0] - pa[0], pc[1] - pa[1], pc[2] - pa[2]};
    const double along = w[0] * u[0] + w[1] * u[1] + w[2] * u[2];
    const double wp[3] = {w[0] - along * u[0], w[1] - along * u[1], w[2] - along * u[2]};
    const double r = std::sqrt(wp[0] * wp[0] + wp[1] * wp[1] + wp[2] * wp[2]);
    if (wp[0] * wp[0] + wp[1] * wp[1] > TILT_MIN_RUN2) {
        const double sign = wp[1] * u[0] - wp[0] * u[1] > 0 ? -1.0 : 1.0;
        for (int j = 0; j < 3; ++j) n[j] = sign * wp[j] / r;
    }
    for (int j = 0; j < 3; ++j) foot[j] = pa[j] + along * u[j];
    return along > 0 && along < length;
}

// A plan square of half side h centred on c, sides along d and across it.
void Square(Painter& p, const double* c, const double* d, double h)
{
    const double corners[4][2] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
    for (int k = 0; k < 4; ++k) {
        const double* a = corners[k];
        const double* b = corners[(k + 1) % 4];
        const double pa[3] = {c[0] + h * (a[0] * d[0] + a[1] * d[1]), c[1] + h * (a[0] * d[1] - a[1] * d[0]), c[2]};
        const double pb[3] = {c[0] + h * (b[0] * d[0] + b[1] * d[1]), c[1] + h * (b[0] * d[1] - b[1] * d[0]), c[2]};
        p.Range(pa, pb);
    }
}

// The end cross at q: across the band by the two half widths (a collapsed side
// is given the tick length), and along it by the tick length.
void EndCross(Painter& p, const double* q, const double* n, const double* d, double nSide, double other, double tick)
{
    const double up = nSide > 0 ? nSide : tick, down = other > 0 ? other : tick;
    double a[3], b[3];
    Offset(q, n, up, a);
    Offset(q, n, -down, b);
    p.Range(a, b);
    const double c[3] = {q[0] + d[0] * tick, q[1] + d[1] * tick, q[2]}, e[3] = {q[0] - d[0] * tick, q[1] - d[1] * tick, q[2]};
    p.Range(c, e);
}

void DrawRange(CDC* dc, Painter& p, double width)
{
    double pa[3];
    if (g_RangePointA > 0) {
        PointPosition(g_RangePointA, pa);
        for (int j = 0; j < 3; ++j) g_RangePosA[j] = pa[j];
    } else {
        for (int j = 0; j < 3; ++j) pa[j] = g_RangeCentrePos[j];
    }
    const double w = g_RangeHorzDist < REGION_RANGE_MIN_DRAWN ? 1.0 : g_RangeHorzDist;
    const double tick = g_ViewProj.screenCenterX > 0 ? TICK_PIXELS * width / g_ViewProj.screenCenterX : width * 0.01;
    double marker[3] = {pa[0], pa[1], pa[2]};
    if (g_RangePointB != 0) {
        double pb[3];
        if (g_RangePointB > 0) {
            PointPosition(g_RangePointB, pb);
            for (int j = 0; j < 3; ++j) g_RangePosB[j] = pb[j];
        } else {
            for (int j = 0; j < 3; ++j) pb[j] = g_RangePosB[j];
        }
        double d[2] = {pb[0] - pa[0], pb[1] - pa[1]};
        const double len2 = d[0] * d[0] + d[1] * d[1];
        if (len2 > 1e-6) {
            d[0] /= std::sqrt(len2);
            d[1] /= std::sqrt(len2);
        } else {
            d[0] = 1;
            d[1] = 0;
        }
        double n[3] = {d[1], -d[0], 0};
        bool footBetween = false;
        double foot[3] = {0, 0, 0}, pc[3] = {0, 0, 0};
        if (g_RangePointC > 0 && g_RangePointC <= g_RndCount) {
            PointPosition(g_RangePointC, pc);
            footBetween = TiltBandNormal(pa, pb, pc, n, foot);
        }
        double nSide = w, other = w;
        const bool collapsed = g_RangeHorzDist < COLLAPSED_WIDTH;
        if (collapsed) nSide = other = 0.5 * width;
        if (g_RangeSide == RANGE_RIGHT_SIDE) nSide = 0;
        if (g_RangeSide == RANGE_LEFT_SIDE) other = 0;
        p.Range(pa, pb);
        if (!collapsed) {
            double a1[3], a2[3], b1[3], b2[3];
            Offset(pb, n, nSide, a1);
            Offset(pa, n, nSide, a2);
            Offset(pb, n, -other, b1);
            Offset(pa, n, -other, b2);
            p.Range(a1, a2);
            p.Range(b1, b2);
        }
        Square(p, pa, d, A_SQUARE * tick);
        double mid[3] = {(pa[0] + pb[0]) / 2, (pa[1] + pb[1]) / 2, (pa[2] + pb[2]) / 2};
        if (g_RangePointC > 0 && g_RangePointC <= g_RndCount) std::copy_n(pc, 3, mid);
        Square(p, mid, d, MID_SQUARE * tick);
        if (footBetween) p.Shape(mid, foot);
        EndCross(p, pa, n, d, nSide, other, tick);
        EndCross(p, pb, n, d, nSide, other, tick);
        for (int j = 0; j < 3; ++j) marker[j] = pb[j];
    } else {
        // The circle: a cross of arms w along X and Y marks the radius.
        const double a[3] = {pa[0] + w, pa[1], pa[2]}, b[3] = {pa[0] - w, pa[1], pa[2]};
        const double c[3] = {pa[0], pa[1] + w, pa[2]}, e[3] = {pa[0], pa[1] - w, pa[2]};
        p.Range(a, b);
        p.Range(c, e);
    }
    POINT at;
    if (ProjectPoint(&g_ViewProj, marker, &at) != 0) return;
    CGdiObject* oldBrush = dc->SelectStockObject(HOLLOW_BRUSH);
    dc->RoundRect(at.x - MARKER_HALF, at.y - MARKER_HALF, at.x + MARKER_HALF, at.y + MARKER_HALF, 5, 5);
    if (oldBrush) dc->SelectObject(oldBrush);
}

} // namespace

void DrawRegionShapes(CDC* dc, const stRegionShape& s, int32_t* shownPoint)
{
    if (!dc || !g_RndPoints) return;
    const bool circleHeld = g_RangeCircleMode && g_RangeCentreHeld;
    if (!s.shown && *shownPoint <= 0 && !circleHeld && g_RangePointA == 0) return;
    SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN);
    const double width = g_ViewScale > 0 ? g_ViewWidth / g_ViewScale : 1.0;
    CPen pen(PS_SOLID, 1, REGION_OVERLAY_PEN);
    CPen* old = dc->SelectObject(&pen);
    Painter p(dc);
    if (s.shown) {
        static const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        const double* f = s.frameSet ? s.frame : identity;
        if (s.cone) DrawCone(p, s, f, width);
        else if (s.sphere) DrawSphere(p, s.centre, s.radius);
    }
    if (g_RangePointA > g_RndCount || g_RangePointB > g_RndCount) {
        g_RangePointA = g_RangePointB = 0;
        *shownPoint = 0;
    }
    if (g_RangePointA != 0 || circleHeld) DrawRange(dc, p, width);
    dc->SelectObject(old);
}
