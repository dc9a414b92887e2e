/*
 * Keeps one shared request for a terrain profile and draws it over the plan view at the next
 * paint. The drawing clears the request, draws the line, then samples heights along it from the
 * TIN, or from random points when the TIN gives no profile. The extremes are found before the
 * curve, because the lowest drawn value fixes the base that the curve stands on. Labels and
 * markers follow, unless the request asks for none.
 */
#include "sections/ProfileOverlay.h"

#include "app/DataStore.h"
#include "app/StartValues.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/WinUser.h"
#include "render/StrokeFont.h"
#include "sections/SectionCanvas.h"
#include "sections/SectionState.h"
#include "app/ViewRequests.h"
#include "ui/DisplayPreferences.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

stProfileOverlay g_ProfileOverlay{};

// ---- Overlay --------------------------------------------------------------------------

namespace {

constexpr int BASE_GAP_PIXELS = 5;
constexpr double LABEL_SPACING_UNITS = 1.0;  // character spacing of the labels, icon units
constexpr COLORREF OUTLINE = RGB(0, 0, 0);
constexpr COLORREF LABEL_OUTLINE = RGB(15, 15, 15);
constexpr COLORREF LOW_MARK = RGB(255, 130, 71);
constexpr COLORREF HIGH_MARK = RGB(245, 245, 245);
constexpr COLORREF PROFILE_COLOR = RGB(245, 245, 220);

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

// Selects a solid pen for the length of a block. The old object goes back before the pen is
// deleted, because GDI does not delete an object that is still selected. Copying is barred, since
// two owners would delete the same pen.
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
    // FillRect leaves out the right and bottom edges, so -2 and +3 give 5 by 5 pixels: x = 100
    // fills 98 to 102.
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
        // The wide dark strokes go first, so that the thin ones on top leave them showing as a
        // rim.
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
    // Repainting comes last, so that the paint finds the whole request filled in.
    RedrawMainView();
}

void DrawSectionProfileOverlay(HDC dc)
{
    if (!dc || !g_ProfileOverlay.pending) return;
    // Cleared before the tests below, so a request that cannot be drawn is dropped and not tried
    // again at a later paint.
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
    // One sample for each pixel across and down, plus one, up to the limit: a drag of 30 right and
    // 10 down asks for 41.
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
    // World X grows up the screen and world Y to the right, so screen x gives Y and screen y gives
    // X.
    const auto worldY = [&](int px) { return (px - g_ViewWidth / 2) / s + g_ViewCenterY; };
    const auto worldX = [&](int py) { return (g_ViewHeight / 2) / s + g_ViewCenterX - py / s; };
    const double X1 = worldX(r.start.y), Y1 = worldY(r.start.x), X2 = worldX(r.end.y), Y2 = worldY(r.end.x);

    stLineProfile profile(n);
    double halfWidth = 0.0;
    bool fromRnd = false;
    if (CalcTinLineProfile(X1, Y1, X2, Y2, g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount, &profile, 0,
                           ProfileOverlaySeriesGrid()) == 0) {
        // Reached only when the TIN gave no profile: random points within this half width of the
        // line are used, and fromRnd later has the strip drawn.
        halfWidth = OverlayStripHalfWidth(g_ExtractWidth);
        if (CalcRndLineProfile(X1, Y1, X2, Y2, g_RndPoints, g_RndCount, halfWidth, &profile) == 0) return;
        fromRnd = true;
    }
    Extreme highLo, highHi, lowLo, lowHi;
    FindExtremes(profile.high, PROFILE_NO_HIGH, &highLo, &highHi);
    FindExtremes(profile.low, PROFILE_NO_LOW, &lowLo, &lowHi);
    if (highHi.index < 0 && lowLo.index < 0) return;

    // 0 draws the high values only, 2 draws both, and other values draw the low ones only.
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
    // The base lies under the lowest value, which keeps the curve off the line: at 2 pixels per
    // metre it is 5 / 2 = 2.5 m lower.
    const double base = lowest.value - BASE_GAP_PIXELS / s;
    // The curve stands on the screen-upper side of the line.
    const double qx = Y1 > Y2 ? -pdy : pdy, qy = Y1 > Y2 ? pdx : -pdx;
    // Sample j lies j / n along the line, with its height set off at right angles. For pdx = 100,
    // pdy = 0, n = 101, s = 2 and a value 3 m above the base, the offset is 3 * 2 / 101 * 100,
    // about 5.9 pixels up.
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
                // A missing neighbour breaks the curve; the sample before the gap is kept as a
                // single pixel.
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
    // The text direction is turned to the right, so labels are not upside down on a line dragged
    // leftwards.
    const bool reversed = tx < 0.0;
    if (reversed) {
        tx = -tx;
        ty = -ty;
    }
    const double lx = r.start.x + static_cast<double>(lowest.index) / n * pdx;
    const double ly = r.start.y + static_cast<double>(lowest.index) / n * pdy;
    const std::string low = OverlayHeightLabel("LOW", lowest.value);
    OutlinedText(dc, low.c_str(), lx, ly, tx, ty, size, spacing, 0.5, 1.8);
    Square(dc, lx, ly, LOW_MARK);

    double hx, hy;
    curvePoint(highest.index, highest.value, &hx, &hy);
    const double bx = r.start.x + static_cast<double>(highest.index) / n * pdx;
    const double by = r.start.y + static_cast<double>(highest.index) / n * pdy;
    {
        CPenScope pen(dc, 1, r.profileColor);
        Line(dc, hx, hy, bx, by);
    }
    const std::string high = OverlayHeightLabel("HIGH", highest.value);
    OutlinedText(dc, high.c_str(), hx, hy, tx, ty, size, spacing, 0.5, -0.2);
    const double tl = std::hypot(tx, ty);
    // Takes a character to be size wide: 10 characters at size 12 on a level line give a half
    // width of 60. tl is not 0, since three samples need two different end points.
    const double half = 0.5 * static_cast<double>(high.size()) * size * std::fabs(tx) / tl;
    // A label that would cross the left, right or top edge is drawn once more at the foot of its
    // marker line.
    if (hx - half < 0 || hx + half > g_ViewWidth || hy - size < 0)
        OutlinedText(dc, high.c_str(), bx, by, tx, ty, size, spacing, 0.5, -0.2);
    Square(dc, hx, hy, HIGH_MARK);

    if (fromRnd) {
        // The strip of points used: two short lines either side of the start.
        const double off = halfWidth * s / n;
        // The strip lines run from beside the start, away from the end of the drag.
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
