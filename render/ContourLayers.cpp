// The contour layer: the contours of the contour work file, index contours in
// their own colour, in plan or in 3D at their level. A segment is drawn only
// when both its ends are visible; segments crossing the view edge are left
// out, not clipped.

#include "SceneLayers.h"

#include "ColorTable.h"
#include "ProjectionInline.h"
#include "RenderTarget.h"
#include "contour/ContourFiles.h"
#include "contour/ContourState.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace projection_detail;

namespace {

// The main projection in full, clipped to the view: the point tests of these
// layers leave out every segment with an end beyond the view's edge.
stViewProj* SetupViewClipped()
{
    const RECT clip{0, 0, g_RenderTarget.width - 1, g_RenderTarget.height - 1};
    SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN, &clip);
    return &g_ViewProj;
}

// Draws the polyline of n points at elevation z; point(i) gives X, Y of point i.
template <typename PointAt>
void DrawLevelPolyline(const stViewProj* vp, int64_t n, double z, uint32_t color, PointAt point)
{
    bool prevShown = false;
    int32_t px = 0, py = 0;
    for (int64_t i = 0; i < n; ++i) {
        double X, Y;
        point(i, &X, &Y);
        int32_t x = 0, y = 0;
        const bool shown = (vp->is3D ? Project3D(vp, X, Y, z, &x, &y, nullptr) : ProjectPlan(vp, X, Y, &x, &y)) == 0;
        if (shown && prevShown) DrawFrameLine(px, py, x, y, color);
        prevShown = shown;
        px = x, py = y;
    }
}

}  // namespace

int DrawContourFileLines()
{
    CContourPartReader reader;
    if (!reader.Open(g_ContourTempPath1)) return -1;
    const stViewProj* vp = SetupViewClipped();
    const uint32_t* pal = g_DisplayPixelColors;
    const double interval = g_ContourIndexInterval;
    double level = 0.0;
    std::vector<double> xs, ys;
    // Each part is read whole into vectors that keep their room, so a contour of
    // any length is drawn whole.
    while (reader.Next(&level, xs, ys)) {
        const bool index = IsIndexContourLevel(level, interval);
        DrawLevelPolyline(vp, static_cast<int64_t>(xs.size()), level, pal[index ? PAL_CONTOUR_INDEX : PAL_CONTOUR],
                          [&](int64_t i, double* X, double* Y) {
                              *X = xs[static_cast<size_t>(i)];
                              *Y = ys[static_cast<size_t>(i)];
                          });
    }
    return 0;
}
