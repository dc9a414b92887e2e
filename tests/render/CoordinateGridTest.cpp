// The coordinate grid: minor lines in the plan view only while five intervals
// span ten pixels or more, majors on the multiples of five intervals, a line on
// the top edge still drawn; in the perspective view only the walls the eye
// stands in front of, and elevation labels kept inside the view.

#include "LayerFixture.h"
#include "PngImage.h"

#include "app/StartValues.h"
#include "render/ColorTable.h"
#include "render/DataExtents.h"
#include "render/SceneLayers.h"
#include "render/ViewState.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Columns of the target's row y holding color.
int RowCount(int y, uint32_t color)
{
    int n = 0;
    for (int x = 0; x < LAYER_W; ++x) n += LayerPixel(x, y) == color;
    return n;
}

}  // namespace

TEST(CoordinateGrid, PlanMinorLinesMajorLinesAndTheTopEdge)
{
    ResetLayerScene();
    g_GridInterval = 10.0;
    const uint32_t minor = PalColor(PAL_GRID), major = PalColor(PAL_GRID + 1);
    ASSERT_NE(minor, major);
    struct Case {
        const char* name;
        double scale;
        bool minors;
    } cases[] = {{"50 px per five intervals", 1.0, true}, {"10 px", 0.2, true}, {"9 px", 0.18, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayerPlanView(0, 0, c.scale);
        FillLayerTarget();
        DrawCoordinateGrid(0);
        EXPECT_EQ(CountColor(minor) > 0, c.minors);
        // The northing 0 and the easting 0 are major lines.
        const POINT o = LayerPlanPixel(0, 0);
        EXPECT_EQ(RowCount(o.y, major) + RowCount(o.y, minor), LAYER_W);   // minor columns cross it
        EXPECT_GT(RowCount(o.y, major), LAYER_W / 2);
        EXPECT_EQ(LayerPixel(o.x, 3), major);
        if (c.minors) {
            const POINT m = LayerPlanPixel(10, 10);
            EXPECT_EQ(LayerPixel(m.x, m.y + 5), minor);                 // easting 10
            EXPECT_EQ(LayerPixel(m.x + 5, m.y), minor);                 // northing 10
        }
    }
    // Scale 1 on (0, 0): the top row is the northing 120, a minor line.
    LayerPlanView(0, 0, 1.0);
    FillLayerTarget();
    DrawCoordinateGrid(0);
    EXPECT_GT(RowCount(0, minor), LAYER_W / 2);
}

TEST(CoordinateGrid, PerspectiveWallsFacingTheEye)
{
    ResetLayerScene();
    g_GridInterval = 10.0;
    g_DataCenterX = g_DataCenterY = 0.0;
    g_DataCenterZ = 25.0;
    g_DataSize = 80.0;                      // box -50..50 in X and Y
    g_DataZRange[0] = 0.0, g_DataZRange[1] = 50.0;
    g_View3D = 1;
    g_SideView = 0;
    g_ViewCenterX = g_ViewCenterY = 0.0;
    g_ViewScale = 1.0;
    g_ViewAzimuth = 0.0;
    g_ViewElevation = -0.35;
    g_ViewRequestPending = 1;
    g_RequestedTargetZ = g_RequestedSideViewOffset = 25.0;
    SetupViewCamera();
    SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN);
    const double eyeX = g_ViewProj.eyeX, eyeY = g_ViewProj.eyeY;
    ASSERT_TRUE(eyeX < -50.0 || eyeX > 50.0) << eyeX;
    ASSERT_LT(std::fabs(eyeY), 50.0);
    const double nearX = eyeX < 0 ? -50.0 : 50.0, farX = -nearX;
    FillLayerTarget();
    DrawCoordinateGrid(1);
    WritePng(RenderOutputPath("grid_perspective.png"),
             CopyImage(g_RenderTarget.pixels, LAYER_W, LAYER_H, g_RenderTarget.stride));   // for inspection
    const uint32_t major = PalColor(PAL_GRID + 1), minor = PalColor(PAL_GRID);
    // A vertical line of each of the two walls across the eye's line of sight,
    // between two horizontal lines.
    auto drawnAt = [&](double X, double Y, double Z) {
        const double w[3] = {X, Y, Z};
        int x, y;
        if (ProjectPointXY(&g_ViewProj, w, &x, &y) != 0) return false;
        return ColorNear(x, y, major) || ColorNear(x, y, minor);
    };
    // Share of the points of a wall's horizontal line at z = 40 that lie on a
    // drawn pixel; a line of a wall left out only meets other lines now and then.
    auto drawnShare = [&](double X1, double Y1, double X2, double Y2) {
        int drawn = 0;
        for (int k = 1; k < 100; ++k) drawn += drawnAt(X1 + (X2 - X1) * k / 100, Y1 + (Y2 - Y1) * k / 100, 40.0);
        return drawn / 99.0;
    };
    EXPECT_GT(drawnShare(farX, -50, farX, 50), 0.9);
    EXPECT_LT(drawnShare(nearX, -50, nearX, 50), 0.5);
    EXPECT_GT(drawnShare(-50, -50, 50, -50), 0.9);      // the side walls
    EXPECT_GT(drawnShare(-50, 50, 50, 50), 0.9);
}
