// Slope arrows: an arrow down the fall line of every TIN triangle steeper than
// the first slope threshold, over the middle 80 % of the line through the
// centroid, coloured by the second threshold and labelled with the slope.

#include "SceneLayers.h"

#include "ColorTable.h"
#include "ProjectionInline.h"
#include "RenderTarget.h"
#include "StrokeFont.h"
#include "app/DataStore.h"
#include "app/StartValues.h"
#include "app/TextHelpers.h"
#include "background/BackImage.h"
#include "contour/ElevColorParams.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

using namespace projection_detail;

namespace {

constexpr uint32_t SLOPE_SHOW = 0x01;
constexpr uint32_t SLOPE_LABEL = 0x02;
constexpr uint32_t SLOPE_PERCENT = 0x04;
constexpr uint32_t SLOPE_PERCENT_SIGN = 0x08;
// Squared tangent of slope up to which a triangle is flat: relative to its own
// normal, so that a triangle of a centimetre (scanned ground) gets its arrow.
constexpr double FLAT_TAN2 = 1e-20;
// The length compared is the plan length in world units times g_ViewScale, before anything is
// projected. The head takes up 9.4 pixels of the shaft (10 * cos 20 degrees), so a plan arrow is
// always longer than its head.
constexpr double PLAN_MIN_PIXELS = 12.0;     // shorter arrows are left out
constexpr int64_t MIN_3D_PIXELS2 = 64;
constexpr double HEAD_PIXELS = 10.0;
constexpr double HEAD_ANGLE = 20.0 * std::numbers::pi / 180.0;
constexpr double VISIBLE_SPAN = 10.0;        // a vertex within ten half-screens of the centre
constexpr float DEPTH_SLACK = 0.99f;
constexpr double RAD_TO_DEG = 57.29577951;

struct V3 {
    double X, Y, Z;
};

// The fall line of triangle a-b-c: uphill and downhill ends on its edges (or
// the centroid where a side has none) and the slope; false when the triangle
// is flat, gentler than minSlope, or two edges run along the fall line.
bool FallLine(const V3& a, const V3& b, const V3& c, double minSlope, V3* up, V3* down, double* slope)
{
    // The normal is w x u. Its plan part points downhill only while nZ is positive, which depends
    // on the order of the corners; the reverse order makes s negative, and a minSlope of 0 or more
    // rejects it. Example: a (0,0,0), b (0,1,0), c (1,0,-0.5) give the normal (0.5, 0, 1), so the
    // slope is 0.5 and downhill is +X.
    const V3 u{b.X - a.X, b.Y - a.Y, b.Z - a.Z}, w{c.X - a.X, c.Y - a.Y, c.Z - a.Z};
    const double nX = w.Y * u.Z - w.Z * u.Y, nY = w.Z * u.X - w.X * u.Z, nZ = w.X * u.Y - w.Y * u.X;
    const double h2 = nX * nX + nY * nY;
    // Compared without dividing by nZ, so corners that coincide or lie on one line, whose normal
    // is all zero, also end here instead of giving 0/0.
    if (h2 <= FLAT_TAN2 * nZ * nZ) return false;
    const double s = std::sqrt(h2) / nZ;
    // The negated form also refuses a slope that is not a number.
    if (!(s >= minSlope)) return false;
    const double hl = std::sqrt(h2);
    const double dX = nX / hl, dY = nY / hl;          // downhill in plan
    const V3 g{(a.X + b.X + c.X) / 3.0, (a.Y + b.Y + c.Y) / 3.0, (a.Z + b.Z + c.Z) / 3.0};
    double tUp = 0.0, tDown = 0.0;
    bool haveUp = false, haveDown = false;
    int parallel = 0;
    const V3* corner[3] = {&a, &b, &c};
    for (int k = 0; k < 3; ++k) {
        const V3 &p = *corner[k], &q = *corner[(k + 1) % 3];
        const double eX = q.X - p.X, eY = q.Y - p.Y;
        const double den = dX * eY - dY * eX;
        if (den == 0.0) {
            ++parallel;
            continue;
        }
        // t is the signed plan distance from the centroid, positive downhill, to the line of this
        // edge. The nearest crossing on each side is where the fall line leaves the triangle. In
        // the example above a-b gives -1/3, b-c gives 1/3 and c-a is parallel, so the ends are (0,
        // 1/3, 0) and (2/3, 1/3, -1/3).
        const double t = ((p.X - g.X) * eY - (p.Y - g.Y) * eX) / den;
        if (t > 0.0 && (!haveDown || t < tDown)) tDown = t, haveDown = true;
        if (t < 0.0 && (!haveUp || t > tUp)) tUp = t, haveUp = true;
    }
    if (parallel >= 2) return false;
    // Along the plan direction the plane falls s metres per metre.
    *up = {g.X + tUp * dX, g.Y + tUp * dY, g.Z - s * tUp};
    *down = {g.X + tDown * dX, g.Y + tDown * dY, g.Z - s * tDown};
    *slope = s;
    return true;
}

// ta is the weight of a: 1 gives a, 0 gives b.
V3 Mix(const V3& a, const V3& b, double ta)
{
    const double tb = 1.0 - ta;
    return {ta * a.X + tb * b.X, ta * a.Y + tb * b.Y, ta * a.Z + tb * b.Z};
}

}  // namespace

// A slope of 0.5 becomes 50 in percent, or 26.57 in degrees with two digits. SLOPE_PERCENT_SIGN
// has no effect without SLOPE_PERCENT.
void FormatSlopeLabel(double s, uint32_t flags, int digits, char* out)
{
    digits = std::clamp(digits, 0, 6);
    if (flags & SLOPE_PERCENT) {
        const int n = FormatDecimalFast(out, digits, s * 100.0);
        if (flags & SLOPE_PERCENT_SIGN) std::strcpy(out + n, "%");
    } else {
        FormatDecimalFast(out, digits, std::atan(s) * RAD_TO_DEG);
    }
}

namespace {

// The shaft P-Q (screen) and two head strokes at Q.
void DrawArrow(double px, double py, double qx, double qy, uint32_t color)
{
    stFrameLine shaft{static_cast<int32_t>(px), static_cast<int32_t>(py), static_cast<int32_t>(qx),
                      static_cast<int32_t>(qy), color};
    DrawTargetLine(&g_RenderTarget, &shaft);
    const double len = std::hypot(qx - px, qy - py);
    // Without a length there is no direction to divide out, so only the shaft is drawn.
    if (len <= 0.0) return;
    const double dx = (qx - px) / len, dy = (qy - py) / len;
    // Each head stroke runs back from Q, turned 20 degrees to either side. For a shaft pointing
    // right the strokes end 9.4 pixels left of Q and 3.4 pixels above or below it, before
    // rounding.
    const double c = HEAD_PIXELS * std::cos(HEAD_ANGLE), s = HEAD_PIXELS * std::sin(HEAD_ANGLE);
    for (int side : {1, -1}) {
        const stFrameLine head{shaft.x2, shaft.y2, static_cast<int32_t>(std::lround(qx - (c * dx - side * s * dy))),
                               static_cast<int32_t>(std::lround(qy - (c * dy + side * s * dx))), color};
        DrawTargetLine(&g_RenderTarget, &head);
    }
}

}  // namespace

void DrawSlopeArrows(const uint8_t* owners)
{
    const stElevColorParams& prm = g_ElevColorParams;
    const uint32_t flags = prm.SlopeLineFlags;
    if (!g_TriLines || !g_RndPoints || g_TriLineCount < 1) return;
    // FallLine works with tangents, so the angles are converted once here; 45 degrees becomes 1.0.
    const double t1 = std::tan(prm.GentleSlopeAngle * std::numbers::pi / 180.0);
    const double t2 = std::tan(prm.SteepSlopeAngle * std::numbers::pi / 180.0);
    const bool depthTest = (g_ShowElevColor || g_ShowBackImage) && g_RenderTarget.depth;
    stViewProj* vp = &g_ViewProj;
    SetupViewProjection(vp, VIEW_MODE_SCREEN);
    // The percent flag alone is enough to turn the labels on.
    const bool labels = (flags & (SLOPE_LABEL | SLOPE_PERCENT)) != 0;
    stStrokeTextStyle style{};
    // The text grows with the marker size but has a lower limit: size 12 gives h = 60 and a text
    // of 20, 10, 12 units, while size 5 gives h / 3 = 8 and falls back to 10, 6, 8.
    const int h = 5 * vp->markerSizes[2];
    if (h / 3 >= 10)
        InitStrokeTextStyle(&style, h / 3, h / 6, h / 6 + 2);
    else
        InitStrokeTextStyle(&style, 10, 6, 8);
    style.alignX = -0.5f;
    style.alignY = 0.3f;
    const uint32_t* pal = g_DisplayPixelColors;
    const double spanX = VISIBLE_SPAN * vp->screenCenterX, spanY = VISIBLE_SPAN * vp->screenCenterY;
    const stRndPoint* pts = g_RndPoints;
    const int32_t count = g_RndCount;
    char text[FORMAT_DECIMAL_MAX_BYTES + 2];

    for (int32_t i = 1; i <= g_TriLineCount; ++i) {
        if (owners && !owners[i]) continue;
        const stTriLine& line = g_TriLines[i];
        const int32_t ia = TriPoint(line.start), ib = TriPoint(line.end), ic = TriPoint(line.right);
        // Point numbers start at 1; a line whose triangle has a corner outside 1..g_RndCount is
        // skipped before g_RndPoints is read.
        if (ia < 1 || ib < 1 || ic < 1 || ia > count || ib > count || ic > count) continue;
        const V3 v[3] = {{pts[ia].X, pts[ia].Y, pts[ia].Z}, {pts[ib].X, pts[ib].Y, pts[ib].Z},
                         {pts[ic].X, pts[ic].Y, pts[ic].Z}};
        bool near = false;
        for (const V3& p : v) {
            int32_t x = 0, y = 0;
            const int code = vp->is3D ? Project3D(vp, p.X, p.Y, p.Z, &x, &y, nullptr) : ProjectPlan(vp, p.X, p.Y, &x, &y);
            // One vertex in range is enough. The wide range keeps large triangles that cross the
            // picture while their corners lie off it.
            if (code == 0 && x >= -spanX && x <= spanX && y >= -spanY && y <= spanY) near = true;
        }
        if (!near) continue;
        V3 up, down;
        double s = 0.0;
        if (!FallLine(v[0], v[1], v[2], t1, &up, &down, &s)) continue;
        // The arrow runs from P, a tenth of the way down, to Q, nine tenths down, so it points
        // downhill.
        const V3 P = Mix(up, down, 0.9), Q = Mix(up, down, 0.1);
        // A slope exactly at the second threshold keeps the first colour. With thresholds of 30
        // and 45 degrees (0.577 and 1.0), 0.8 takes PAL_SIMPLE_CONTOUR and 1.2 takes
        // PAL_SIMPLE_CONTOUR_INDEX.
        const uint32_t color = pal[s > t2 ? PAL_SIMPLE_CONTOUR_INDEX : PAL_SIMPLE_CONTOUR];
        int32_t px = 0, py = 0, qx = 0, qy = 0;
        if (!vp->is3D) {
            if (std::hypot(Q.X - P.X, Q.Y - P.Y) * g_ViewScale <= PLAN_MIN_PIXELS) continue;
            ProjectPlan(vp, P.X, P.Y, &px, &py);
            ProjectPlan(vp, Q.X, Q.Y, &qx, &qy);
        } else {
            float dp = 0.0f, dq = 0.0f;
            // Only OUT_DEPTH drops the arrow; an end that is merely off the side of the picture is
            // kept.
            if (ProjectXYZDepth(vp, P.X, P.Y, P.Z, &px, &py, &dp) == OUT_DEPTH) continue;
            if (ProjectXYZDepth(vp, Q.X, Q.Y, Q.Z, &qx, &qy, &dq) == OUT_DEPTH) continue;
            // The arrow lies in the surface itself, so its depth is scaled by 0.99 to keep it from
            // losing against its own triangle. It is dropped only when both ends fail; the shaft
            // between them is not tested.
            if (depthTest && TestTargetDepth(&g_RenderTarget, px, py, dp * DEPTH_SLACK) != POINT_DRAWN &&
                TestTargetDepth(&g_RenderTarget, qx, qy, dq * DEPTH_SLACK) != POINT_DRAWN)
                continue;
            // The squares are taken in 64 bits because a distance of 50000 pixels squared no
            // longer fits in 32.
            const int64_t ex = qx - px, ey = qy - py;
            if (ex * ex + ey * ey <= MIN_3D_PIXELS2) continue;
        }
        DrawArrow(px, py, qx, qy, color);
        if (!labels) continue;
        FormatSlopeLabel(s, flags, prm.SlopeLineDigits, text);
        // The direction is flipped when the arrow points left, so the label still reads from left
        // to right.
        SetStrokeTextDirection(&style, qx - px, qy - py);
        const float mx = 0.5f * static_cast<float>(px + qx), my = 0.5f * static_cast<float>(py + qy);
        if (vp->is3D)
            DrawStrokeTextAscii(&style, color, text, mx, my);
        else
            DrawStrokeTextStyled(&style, color, text, mx, my);
    }
}
