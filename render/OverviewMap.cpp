/*
 * Paints the whole data set in plan into an off-screen target, copies it to the window, and turns
 * a rectangle picked there back into a centre and scale for the main view. Painting fills an
 * Overview with projection and target, then lays down the image, TIN lines, points, alignment and
 * view frame in that order, later layers covering earlier ones. The two public functions share
 * g_OverviewScale: painting stores it and picking divides by it, so a pick matches the last paint.
 * World Y runs to the right on screen and world X upwards.
 */
#include "OverviewMap.h"

#include "ColorTable.h"
#include "DataExtents.h"
#include "LayerDraw.h"
#include "render/BackImageDraw.h"
#include "ProjectionInline.h"
#include "RenderTarget.h"
#include "ViewProjection.h"
#include "ViewState.h"
#include "alignment/AlignmentRecords.h"
#include "alignment/IpPoints.h"
#include "app/DataStore.h"
#include "app/StartValues.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/WinUser.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace projection_detail;

double g_OverviewScale = 1.0;

namespace {

constexpr double OVERVIEW_FILL = 0.95;      // of the client width per data size
constexpr int PAL_OVERVIEW_TIN = 4;
constexpr int PAL_OVERVIEW_MARKED = 249;
constexpr int PAL_OVERVIEW_POINT = 255;
constexpr int PAL_OVERVIEW_FRAME = 251;
constexpr double FRAME_MIN_SINE = 0.3;
constexpr int DRAG_SCALES_FROM = 3;         // pixels: a larger rectangle side also sets the scale

struct Overview {
    stViewProj vp{};
    stRenderTarget target{};
    const uint32_t* pal = g_DisplayPixelColors;

    // Writes the pixel to x and y even when the result is false. The bounds test is what lets
    // DrawTinAndPoints index the pixel memory directly.
    bool Inside(double X, double Y, int32_t* x, int32_t* y) const
    {
        ProjectPlan(&vp, X, Y, x, y);
        return *x >= 0 && *y >= 0 && *x < target.width && *y < target.height;
    }
    // A segment drawn only when both its ends lie inside: nothing is clipped.
    void Segment(double X1, double Y1, double X2, double Y2, uint32_t color)
    {
        int32_t x1, y1, x2, y2;
        if (!Inside(X1, Y1, &x1, &y1) || !Inside(X2, Y2, &x2, &y2)) return;
        const stFrameLine line{x1, y1, x2, y2, color};
        DrawTargetLine(&target, &line);
    }
};

void DrawTinAndPoints(Overview& o)
{
    if (g_TriValid && g_TriLines && g_RndPoints) {
        for (int32_t i = 1; i <= g_TriLineCount; ++i) {
            // TriPoint takes hole marks as their absolute value, so hole lines are drawn like the
            // others. Points count from 1; 0 names none.
            const int32_t s = TriPoint(g_TriLines[i].start), e = TriPoint(g_TriLines[i].end);
            if (s < 1 || e < 1 || s > g_RndCount || e > g_RndCount) continue;
            o.Segment(g_RndPoints[s].X, g_RndPoints[s].Y, g_RndPoints[e].X, g_RndPoints[e].Y, o.pal[PAL_OVERVIEW_TIN]);
        }
    }
    if (!g_RndPoints) return;
    for (int32_t i = 1; i <= g_RndCount && g_RndPoints[i].clipCode != RND_END_MARK; ++i) {
        const stRndPoint& p = g_RndPoints[i];
        int32_t x, y;
        if (!o.Inside(p.X, p.Y, &x, &y)) continue;
        // The cast widens the row offset before the multiplication, which could otherwise overflow
        // 32 bits.
        o.target.pixels[static_cast<size_t>(y) * o.target.stride + x] =
            o.pal[p.state ? PAL_OVERVIEW_MARKED : PAL_OVERVIEW_POINT];
    }
}

void DrawAlignment(Overview& o)
{
    const stRsnStation* st = g_RsnStations;
    for (int32_t i = 1; st && i <= g_RsnStationCount; ++i) {
        const uint32_t c = o.pal[StationColorEntry(st[i].kind)];
        o.Segment(st[i].x, st[i].y, st[i].leftX, st[i].leftY, c);
        o.Segment(st[i].x, st[i].y, st[i].rightX, st[i].rightY, c);
        // Station 1 has no predecessor to join to.
        if (i > 1) o.Segment(st[i - 1].x, st[i - 1].y, st[i].x, st[i].y, o.pal[PAL_ALIGNMENT]);
    }
    for (int32_t i = 2; i <= std::min<int32_t>(g_IpCount, IP_TABLE_SIZE); ++i)
        o.Segment(g_IpPoints[i - 1].x, g_IpPoints[i - 1].y, g_IpPoints[i].x, g_IpPoints[i].y, o.pal[PAL_IP]);
}

// The ground the main view shows: its own size in the plan view; in 3D the far
// side widened by 1 / |sin elevation| (at most 1 / 0.3) and turned by the azimuth.
void DrawViewFrame(Overview& o, double s)
{
    const double m = g_ViewProj.scale > 0.0 ? g_ViewProj.scale : g_ViewScale;
    // Half the view in world units: 800 pixels at 2 pixels per metre give hw = 200.
    const double hw = g_ViewWidth * 0.5 / m, hh = g_ViewHeight * 0.5 / m;
    double u = 0.0, v = hw, w = hh;
    if (g_View3D) {
        u = -g_ViewAzimuth;
        // Near the horizon the sine approaches 0 and the far side would run to infinity; at 10
        // degrees the sine 0.17 is raised to 0.3.
        const double f = std::max(std::fabs(std::sin(g_ViewElevation)), FRAME_MIN_SINE);
        v = hw / f;
        w = hh / f;
    }
    const double c = std::cos(u), sn = std::sin(u);
    const double dE = g_ViewCenterY - g_DataCenterY, dN = g_ViewCenterX - g_DataCenterX;
    const int cx = o.target.centreX, cy = o.target.centreY;
    // The offsets are subtracted, so in plan (hw, hh) is the lower left corner and (-v, -w) the
    // upper right.
    auto corner = [&](double a, double b) {
        return POINT{cx + static_cast<LONG>(std::trunc((dE - (c * a + sn * b)) * s)),
                     cy - static_cast<LONG>(std::trunc((dN - (c * b - sn * a)) * s))};
    };
    const POINT p1 = corner(hw, hh), p2 = corner(-hw, hh), p3 = corner(-v, -w), p4 = corner(v, -w);
    const uint32_t color = o.pal[PAL_OVERVIEW_FRAME];
    for (auto [a, b] : {std::pair{p1, p2}, std::pair{p3, p2}, std::pair{p3, p4}, std::pair{p1, p4}}) {
        const stFrameLine line{a.x, a.y, b.x, b.y, color};
        DrawTargetLine(&o.target, &line);
    }
}

}  // namespace

void DrawOverviewMap(HWND hwnd, HDC hdc)
{
    RECT rc{};
    GetClientRect(hwnd, &rc);
    if (!g_RndValid) {
        FillRect(hdc, &rc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        return;
    }
    const int w = rc.right - rc.left, h = rc.bottom - rc.top;
    Overview o;
    InitViewProjection(&o.vp);
    if (CreateRenderTarget(w, h, &o.target, &o.vp) != TARGET_OK || !o.target.pixels) {
        ReleaseRenderTarget(&o.target);
        return;
    }
    // Only the width counts: with rc.right = 399 and a data size of 1900, 400 * 0.95 / 1900 gives
    // 0.2 pixels per metre.
    const double s = g_DataSize > 0.0 ? (rc.right + 1) * OVERVIEW_FILL / g_DataSize : 1.0;
    g_OverviewScale = s;
    o.vp.centerY = g_DataCenterY;
    o.vp.centerX = g_DataCenterX;
    o.vp.centerZ = g_DataCenterZ;
    o.vp.scale = s;
    o.vp.dataSize = g_DataSize;
    o.vp.heightScale = 1.0;
    o.vp.is3D = 0;
    // Cleared row by row, since stride may differ from width.
    for (int y = 0; y < o.target.height; ++y)
        std::fill_n(o.target.pixels + static_cast<size_t>(y) * o.target.stride, o.target.width, 0u);
    DrawMainImagePlan(&o.target, o.vp);
    // Must follow the fields set above and precede the layers, whose Inside calls project through
    // o.vp.
    SetupViewProjection(&o.vp, VIEW_MODE_SCREEN);
    DrawTinAndPoints(o);
    DrawAlignment(o);
    DrawViewFrame(o, s);
    BitBlt(hdc, 0, 0, w + 1, h + 1, o.target.hdc, 0, 0, SRCCOPY);
    ReleaseRenderTarget(&o.target);
}

// Changes only the main view's globals and draws nothing. A plain click is a rectangle with equal
// corners, which moves the centre and keeps the scale.
int CenterViewFromOverview(const RECT* rect, int width, int height)
{
    const double s = g_OverviewScale;
    // Also refuses NaN; the view then stays as it was.
    if (!(s > 0.0)) return -1;
    // At 0.2 pixels per metre in a client 400 wide, a click at x = 300 lies 100 pixels right of
    // the middle, hence 500 m.
    g_ViewCenterY = g_DataCenterY + ((rect->left + rect->right - width) / 2) / s;
    g_ViewCenterX = g_DataCenterX - ((rect->top + rect->bottom - height) / 2) / s;
    const int k = std::max(std::abs(rect->bottom - rect->top), std::abs(rect->right - rect->left));
    // The threshold also keeps k from being 0. A 50 pixel side at 0.2 with a 1000 pixel view gives
    // a scale of 4.
    if (k >= DRAG_SCALES_FROM) g_ViewScale = s * std::max(g_ViewWidth, g_ViewHeight) / k;
    return -1;
}
