/*
 * Prepares a scene with a pixel target for tests of single drawing layers and reads the result
 * back. A test resets the scene, chooses a plan or 3D view, lets a layer draw and then checks
 * pixels by colour. The helpers work on the global view state and render target, so the plan
 * mapping follows the centre and scale last set, and the target must be made by the reset before
 * it is filled or read.
 */
#include "LayerFixture.h"

#include "SceneFixture.h"

#include "app/StartValues.h"
#include "render/ColorTable.h"
#include "render/ViewState.h"

#include <algorithm>
#include <cmath>

void ResetLayerScene()
{
    ResetSceneState();
    MakeTarget(LAYER_W, LAYER_H);
    LayerPlanView(0.0, 0.0, 1.0);
    FillLayerTarget();
}

void FillLayerTarget()
{
    for (int y = 0; y < LAYER_H; ++y)
        std::fill_n(g_RenderTarget.pixels + static_cast<size_t>(y) * g_RenderTarget.stride, LAYER_W, LAYER_EMPTY);
}

void LayerPlanView(double X, double Y, double scale)
{
    g_View3D = g_SideView = 0;
    g_ViewCenterX = X;
    g_ViewCenterY = Y;
    g_ViewScale = scale;
    LoadViewIntoProjection();
    SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN);   // as the scene sets it before its layers
}

// Sets neither azimuth nor scale, so both come from the scene's earlier state.
void LayerView3D(double elevation)
{
    g_View3D = 1;
    g_SideView = 0;
    g_ViewCenterX = g_ViewCenterY = 0.0;
    g_ViewElevation = elevation;
    g_ViewRequestPending = 1;
    g_RequestedTargetZ = g_RequestedSideViewOffset = 0.0;
    SetupViewCamera();
    SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN);
}

// Drops the top byte, so colours compare as 0xRRGGBB. The coordinates are not checked and must lie
// inside the target.
uint32_t LayerPixel(int x, int y)
{
    return g_RenderTarget.pixels[static_cast<size_t>(y) * g_RenderTarget.stride + x] & 0xFFFFFFu;
}

uint32_t PalColor(int entry)
{
    return g_DisplayPixelColors[entry] & 0xFFFFFFu;
}

// The northing X runs up and the easting Y runs right: centred on (0, 0) at scale 1, the point
// (40, -100) is 100 columns left of the middle and 40 rows above it.
POINT LayerPlanPixel(double X, double Y)
{
    return {static_cast<LONG>(std::lround(LAYER_W / 2 + (Y - g_ViewCenterY) * g_ViewScale)),
            static_cast<LONG>(std::lround(LAYER_H / 2 - (X - g_ViewCenterX) * g_ViewScale))};
}

bool LayerViewPixel(double X, double Y, double Z, POINT* p)
{
    // Works on a copy, so setting it up again leaves the global projection as it was.
    stViewProj vp = g_ViewProj;
    SetupViewProjection(&vp, VIEW_MODE_SCREEN);
    const double w[3] = {X, Y, Z};
    int x = 0, y = 0;
    if (ProjectPointXY(&vp, w, &x, &y) != 0) return false;
    *p = {x, y};
    return true;
}

bool ColorNear(int x, int y, uint32_t color, int radius)
{
    // The clamped bounds keep LayerPixel inside the target; a centre farther outside than the
    // radius leaves no pixel to test and gives false.
    for (int yy = std::max(0, y - radius); yy <= std::min(LAYER_H - 1, y + radius); ++yy)
        for (int xx = std::max(0, x - radius); xx <= std::min(LAYER_W - 1, x + radius); ++xx)
            if (LayerPixel(xx, yy) == color) return true;
    return false;
}

int CountColor(uint32_t color, RECT* box)
{
    int n = 0;
    // Starts inverted, so without a match the box comes back with right below left. Otherwise all
    // four edges are inclusive.
    RECT b{LAYER_W, LAYER_H, -1, -1};
    for (int y = 0; y < LAYER_H; ++y)
        for (int x = 0; x < LAYER_W; ++x)
            if (LayerPixel(x, y) == color) {
                ++n;
                b = {std::min<LONG>(b.left, x), std::min<LONG>(b.top, y), std::max<LONG>(b.right, x),
                     std::max<LONG>(b.bottom, y)};
            }
    if (box) *box = b;
    return n;
}

bool SegmentHasColor(double X1, double Y1, double X2, double Y2, uint32_t color)
{
    // Three points inside the segment, away from its ends.
    for (double t : {0.3, 0.5, 0.7}) {
        const POINT p = LayerPlanPixel(X1 + t * (X2 - X1), Y1 + t * (Y2 - Y1));
        if (!ColorNear(p.x, p.y, color)) return false;
    }
    return true;
}
