// Flow paths on the back buffer: each traced piece projected and drawn thick,
// arrow heads at a fixed plan spacing carried across piece ends, and a dot at
// every seed whose path showed.

#include "render/FlowDraw.h"

#include "tools/FlowLines.h"
#include "render/RenderTarget.h"
#include "render/ViewProjection.h"

#include <cmath>
#include <vector>

namespace {

constexpr double ARROW_COS = 0.9397;   // cos 20 degrees
constexpr double ARROW_SIN = 0.342;    // sin 20 degrees

// Screen position of a world point; true when its outcode is 0.
bool Screen(const stFlowPoint& p, POINT* out)
{
    const double w[3] = {p.X, p.Y, p.Z};
    int x = 0, y = 0;
    if (ProjectPointXY(&g_ViewProj, w, &x, &y) != 0) return false;
    out->x = x;
    out->y = y;
    return true;
}

void Stroke(int x1, int y1, int x2, int y2, uint32_t color)
{
    stFrameLine l{x1, y1, x2, y2, color};
    DrawTargetLine(&g_RenderTarget, &l);
}

}  // namespace

void DrawFlowLines(const CFlowTin& tin, const stFlowPoint* seeds, int32_t count, int options)
{
    if (!seeds || count < 1 || !g_RenderTarget.pixels)
        return;
    SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN);
    const uint32_t lineColor = static_cast<uint32_t>(g_FlowSettings.mainColor) & 0xFFFFFFu;
    const uint32_t arrowColor = static_cast<uint32_t>(g_FlowSettings.arrowColor) & 0xFFFFFFu;
    const double interval = g_FlowSettings.arrowInterval;
    const bool arrows = (options & FLOW_DRAW_ARROWS) && interval > 0.0;
    std::vector<char> shown(static_cast<size_t>(count), 0);
    int32_t lastSeed = -1;
    double carried = 0.0;
    TraceFlowPaths(tin, seeds, count, [&](int32_t seed, const stFlowPoint& from, const stFlowPoint& to) {
        const bool first = seed != lastSeed;
        if (first) {
            lastSeed = seed;
            carried = 0.0;
        }
        POINT a, b;
        const bool drawn = Screen(from, &a) && Screen(to, &b);
        if (drawn) {
            stFrameLine l{a.x, a.y, b.x, b.y, lineColor};
            DrawFrameLineThick(&l);
            if (first) shown[seed] = 1;   // the dot needs the seed's own first piece
        }
        if (!arrows) return;
        const double sx = drawn ? double(b.x - a.x) : 0.0, sy = drawn ? double(a.y - b.y) : 0.0;   // y upwards
        const bool longEnough = drawn && sx * sx + sy * sy > 2.0;
        const std::vector<double> at = FlowArrowFractions(from, to, &carried, interval, longEnough);
        if (at.empty()) return;
        const double len = std::sqrt(sx * sx + sy * sy);
        const double ux = sx / len, uy = sy / len;
        // The two stroke offsets, turned by +-20 degrees, in whole pixels (y upwards).
        const int ox1 = static_cast<int>(FLOW_ARROW_LENGTH * (ux * ARROW_COS - uy * ARROW_SIN));
        const int oy1 = static_cast<int>(FLOW_ARROW_LENGTH * (ux * ARROW_SIN + uy * ARROW_COS));
        const int ox2 = static_cast<int>(FLOW_ARROW_LENGTH * (ux * ARROW_COS + uy * ARROW_SIN));
        const int oy2 = static_cast<int>(FLOW_ARROW_LENGTH * (-ux * ARROW_SIN + uy * ARROW_COS));
        for (double f : at) {
            const stFlowPoint p{from.X + f * (to.X - from.X), from.Y + f * (to.Y - from.Y),
                                from.Z + f * (to.Z - from.Z)};
            POINT s;
            if (!Screen(p, &s)) continue;
            Stroke(s.x, s.y, s.x - ox1, s.y + oy1, arrowColor);
            Stroke(s.x, s.y, s.x - ox2, s.y + oy2, arrowColor);
        }
    });
    if (!(options & FLOW_DRAW_DOTS)) return;
    for (int32_t i = 0; i < count; ++i) {
        POINT s;
        if (!shown[i] || !Screen(seeds[i], &s)) continue;
        for (int x = s.x - 1; x <= s.x; ++x)
            if (x >= 0 && x < g_RenderTarget.width && s.y >= 0 && s.y < g_RenderTarget.height)
                g_RenderTarget.pixels[static_cast<size_t>(s.y) * g_RenderTarget.stride + x] = FLOW_DOT_COLOR;
    }
}
