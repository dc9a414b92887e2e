// Solar panel tables on the main view: outlines and posts through the main
// projection, a table or post with a point behind the eye left out.

#include "render/SolarPanelDraw.h"

#include "render/ViewProjection.h"
#include "tools/SolarPanel.h"

namespace {

constexpr COLORREF PANEL_COLOR = 0x00A5FF;      // orange
constexpr COLORREF HIGHLIGHT_COLOR = 0x0000FF;  // red

} // namespace

void DrawSolarPanelTables(CDC* dc, int32_t highlighted)
{
    if (!dc || g_SolarPanelCount < 1) return;
    SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN);
    CPen normal(PS_SOLID, 1, PANEL_COLOR), marked(PS_SOLID, 1, HIGHLIGHT_COLOR);
    CPen* old = dc->SelectObject(&normal);
    bool seen = true;   // false once a point lies behind the eye
    const auto pixel = [&seen](double X, double Y, double Z) {
        const double w[3] = {X, Y, Z};
        int x = 0, y = 0;
        if (ProjectPointXY(&g_ViewProj, w, &x, &y) == OUT_DEPTH) seen = false;
        return POINT{x, y};
    };
    for (int32_t i = 1; i <= g_SolarPanelCount && i <= SOLAR_PANEL_LIMIT; ++i) {
        const stSolarPanel& p = g_SolarPanels[i];
        dc->SelectObject(i == highlighted ? &marked : &normal);
        seen = true;
        POINT c[SOLAR_CORNERS + 1];
        for (int k = 0; k < SOLAR_CORNERS; ++k) c[k] = pixel(p.corners[k].X, p.corners[k].Y, p.corners[k].Z);
        c[SOLAR_CORNERS] = c[0];
        if (seen) {
            dc->MoveTo(c[0]);
            for (int k = 1; k <= SOLAR_CORNERS; ++k) dc->LineTo(c[k]);
        }
        for (const stSolarPost& post : p.posts) {
            seen = true;
            const POINT foot = pixel(post.X, post.Y, post.groundZ), top = pixel(post.X, post.Y, post.topZ);
            if (!seen) continue;
            dc->MoveTo(foot);
            dc->LineTo(top);
        }
    }
    dc->SelectObject(old);
}
