// The inclined reference plane tool in the plan view: the marker's points, the
// drags of the plane point and the direction handle (Shift keeps the height,
// outside the TIN the height stays), the target click, and a horizontal
// reference or a scheme without ranges that draws nothing and ignores clicks.
// Plan view of 400 x 300 pixels at 1 pixel per metre over a planar two-triangle
// TIN, z = 100 + (X - 900) / 10; a 3D pick given by the test.

#include "contour/ColorMapPlane.h"

#include "app/DataStore.h"
#include "app/StartValues.h"
#include "contour/ElevColorParams.h"
#include "platform/afx/Afx.h"
#include "render/ElevColorTable.h"
#include "render/RenderTarget.h"
#include "render/ViewProjection.h"
#include "render/ViewState.h"
#include "tests/support/DocumentArrays.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// Mouse messages go to the tool through Mouse(), and the checks read the results from the global
// g_ElevColorParams, the tool's drag state and the shown counter. SetUp rebuilds the shared
// globals (parameters, TIN, view) for each test, because the tool works on these and not on values
// passed to it. X runs north, up the screen, and Y runs east, to the right, so At() swaps the
// axes: At(1010, 2020) is client pixel (220, 140). Tests that need a TIN height compare it with
// SiteZ, the formula the corner heights come from.
constexpr int W = 400, H = 300;
constexpr double CX = 1000.0, CY = 2000.0;

double SiteZ(double x) { return 100.0 + (x - 900.0) / 10.0; }

class ColorMapPlaneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_ElevColorParams = stElevColorParams{};
        ResetDocumentArrays(100, 100, 10);
        const double corners[4][2] = {{900, 1900}, {900, 2100}, {1100, 2100}, {1100, 1900}};
        // Points are numbered from 1, and the lines below refer to them by these numbers. X 900
        // gives height 100 and X 1100 gives 120.
        for (int i = 0; i < 4; ++i) {
            stRndPoint& p = g_RndPoints[i + 1];
            p = {};
            p.X = corners[i][0];
            p.Y = corners[i][1];
            p.Z = SiteZ(p.X);
        }
        g_RndCount = 4;
        // The edge 1-2 has a triangle on one side only, with point 3 as its apex; the diagonal 1-3
        // has apexes 2 and 4. Together they describe the triangles 1-2-3 and 1-3-4.
        g_TriLines[1] = {1, 2, TRI_NO_SIDE, 3, 0};
        g_TriLines[2] = {1, 3, 2, 4, 0};
        g_TriLineCount = 2;
        g_TriValid = -1;

        ASSERT_EQ(CreateRenderTarget(W, H, &g_RenderTarget, &g_ViewProj), TARGET_OK);
        g_ViewWidth = W;
        g_ViewHeight = H;
        g_View3D = 0;
        // At() relies on this scale and on the centre below: one pixel is one metre and (CX, CY)
        // falls on pixel (200, 150). Change them and the clicks land elsewhere.
        g_ViewScale = 1.0;
        g_ViewCenterX = CX;
        g_ViewCenterY = CY;
        g_ViewAzimuth = 0.0;
        g_ViewElevation = -0.5;
        LoadViewIntoProjection();

        stElevColorParams& p = g_ElevColorParams;
        p.InclinedReference = 1;
        p.ColorScheme = ELEV_SCHEME_STRIPES;
        p.PlaneX = CX;
        p.PlaneY = CY;
        // Differs on purpose from the TIN height at this spot, SiteZ(1000) = 110, so that a height
        // taken from the TIN can be told from one left alone.
        p.PlaneH = 50.0;
        p.PlaneDirection = 90.0;   // rising to the east: P1 lies 150 pixels right of P0
        p.PlaneSlope = 0.0;
        tool.m_ShowValues = [this] { ++shown; };
    }
    void TearDown() override { ReleaseRenderTarget(&g_RenderTarget); }

    // Client position of a plan point.
    static POINT At(double x, double y) { return {W / 2 + static_cast<int>(y - CY), H / 2 - static_cast<int>(x - CX)}; }
    bool Mouse(UINT msg, UINT flags, POINT at, bool target = false) { return tool.OnMouse(msg, flags, at, target); }

    CColorMapPlaneTool tool;
    int shown = 0;
};

} // namespace

// At direction 90 and slope 45 with size 100, P1 lies 100 to the east. P4 is at nine tenths of
// that, and P2 stands over it at 90 * tan 45 = 90. The tolerance is needed because the cosine of
// 90 degrees is not exactly zero in floating point.
TEST(PlaneMarkerGeometry, PointsOfTheMarker)
{
    stElevColorParams p{};
    p.PlaneDirection = 90.0;
    p.PlaneSlope = 45.0;
    double m[PLANE_MARKER_POINTS][3];
    PlaneMarkerGeometry(p, 100.0, m);
    const double expected[PLANE_MARKER_POINTS][3] = {
        {0, 0, 0}, {0, 100, 0}, {0, 90, 90}, {0, 90, 9}, {0, 90, 0}, {0, 0, 100}, {100, 0, 0}, {-100, 0, 0},
    };
    const char* names[PLANE_MARKER_POINTS] = {"P0", "P1", "P2", "P3", "P4", "A", "B", "C"};
    for (int i = 0; i < PLANE_MARKER_POINTS; ++i)
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(m[i][k], expected[i][k], 1e-9) << names[i] << " axis " << k;
}

TEST_F(ColorMapPlaneTest, MarkerPointsLieOnTheScreenAroundThePlanePoint)
{
    tool.ProjectMarker();
    // Screen points count from the view centre with sy upwards, so a plane point at the centre
    // gives 0, 0; a client position is W / 2 + sx, H / 2 - sy.
    EXPECT_EQ(tool.m_Points[PLANE_P0].sx, 0);
    EXPECT_EQ(tool.m_Points[PLANE_P0].sy, 0);
    EXPECT_EQ(tool.m_Points[PLANE_P1].sx, 150);
    EXPECT_EQ(tool.m_Points[PLANE_P1].sy, 0);
    EXPECT_EQ(tool.m_Points[PLANE_B].sy, 150) << "the strike line runs north-south";
    EXPECT_EQ(tool.m_Points[PLANE_P0].hidden, 0);
}

TEST_F(ColorMapPlaneTest, DraggingThePlanePointTakesTheTinHeightUnlessShiftIsHeld)
{
    stElevColorParams& p = g_ElevColorParams;
    const POINT p0 = At(CX, CY);
    // The press is 5 pixels off the point (3 across, 4 up) and still catches it. The next move
    // gives exactly the cursor's position, so this offset is not carried along.
    Mouse(WM_LBUTTONDOWN, MK_LBUTTON, {p0.x + 3, p0.y - 4});
    EXPECT_EQ(tool.m_DragMode, PLANE_DRAG_POINT);
    Mouse(WM_MOUSEMOVE, MK_LBUTTON, At(1010, 2020));
    EXPECT_DOUBLE_EQ(p.PlaneX, 1010);
    EXPECT_DOUBLE_EQ(p.PlaneY, 2020);
    EXPECT_DOUBLE_EQ(p.PlaneH, SiteZ(1010));
    EXPECT_EQ(shown, 1);

    // The TIN has 115 at X 1050, so the 111 taken at X 1010 shows that the height was kept.
    Mouse(WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, At(1050, 2020));
    EXPECT_DOUBLE_EQ(p.PlaneX, 1050);
    EXPECT_DOUBLE_EQ(p.PlaneH, SiteZ(1010)) << "Shift moves the point in plan only";
    Mouse(WM_MOUSEMOVE, MK_LBUTTON, At(1120, 2020));
    EXPECT_DOUBLE_EQ(p.PlaneX, 1120);
    EXPECT_DOUBLE_EQ(p.PlaneH, SiteZ(1010)) << "outside the TIN the height stays";
    // Cleared here so that the -1 below can only come from the button release, not from the moves
    // before it.
    g_RedrawFlags = 0;
    Mouse(WM_LBUTTONUP, 0, At(1120, 2020));
    EXPECT_EQ(g_RedrawFlags, -1) << "a drag ends with a full redraw";
    EXPECT_EQ(tool.m_DragMode, PLANE_DRAG_NONE);
}

TEST_F(ColorMapPlaneTest, TheDirectionHandleTurnsThePlane)
{
    stElevColorParams& p = g_ElevColorParams;
    const POINT p1 = At(CX, CY + 150);
    // The test does not call ProjectMarker first: the press has to find the handle from the
    // current parameters by itself.
    Mouse(WM_LBUTTONDOWN, MK_LBUTTON, p1);
    ASSERT_EQ(tool.m_DragMode, PLANE_DRAG_DIRECTION);
    Mouse(WM_MOUSEMOVE, MK_LBUTTON, At(CX + 60, CY));
    EXPECT_NEAR(p.PlaneDirection, 0.0, 1e-9) << "the cursor north of the point";
    // Equal offsets to south and west give an arctangent of -135 degrees, which becomes 225 after
    // adding a full turn.
    Mouse(WM_MOUSEMOVE, MK_LBUTTON, At(CX - 40, CY - 40));
    EXPECT_NEAR(p.PlaneDirection, 225.0, 1e-9) << "south-west, kept in [0, 360)";
    // This position would give direction 90 if it were still taken as a drag; the 225 below shows
    // that the move only ends the drag.
    Mouse(WM_MOUSEMOVE, 0, At(CX, CY + 80));
    EXPECT_EQ(tool.m_DragMode, PLANE_DRAG_NONE) << "a move without the button ends the drag";
    EXPECT_NEAR(p.PlaneDirection, 225.0, 1e-9);
}

TEST_F(ColorMapPlaneTest, ATargetClickSetsDirectionAndSlope)
{
    stElevColorParams& p = g_ElevColorParams;
    // The slope is measured from the plane point's height to the TIN at the click. With 110 here
    // and 115 at X 1050, the rise is 5 over 50 metres, about 5.7 degrees.
    p.PlaneH = SiteZ(CX);
    Mouse(WM_LBUTTONUP, 0, At(CX + 50, CY), false);
    EXPECT_DOUBLE_EQ(p.PlaneDirection, 90.0) << "without the target switch a click changes nothing";

    Mouse(WM_LBUTTONUP, 0, At(CX + 50, CY), true);
    EXPECT_EQ(tool.m_TargetValid, 255);
    EXPECT_NEAR(p.PlaneDirection, 0.0, 1e-9);
    EXPECT_NEAR(p.PlaneSlope, std::atan(5.0 / 50.0) * 180.0 / std::numbers::pi, 1e-9);
    EXPECT_EQ(shown, 1);

    // A value no click here would produce, so an overwrite shows. With no horizontal distance
    // there is neither a direction nor a slope to work out, and both must stay.
    p.PlaneSlope = 3.0;
    Mouse(WM_LBUTTONUP, 0, At(CX, CY), true);
    EXPECT_EQ(tool.m_TargetValid, 0) << "a click on the plane point's plan position";
    EXPECT_NEAR(p.PlaneDirection, 0.0, 1e-9);
    EXPECT_DOUBLE_EQ(p.PlaneSlope, 3.0);
}

TEST_F(ColorMapPlaneTest, DoubleClickPutsThePlanePointThere)
{
    stElevColorParams& p = g_ElevColorParams;
    Mouse(WM_LBUTTONDBLCLK, MK_LBUTTON | MK_SHIFT, At(950, 1950));
    EXPECT_DOUBLE_EQ(p.PlaneX, 950);
    EXPECT_DOUBLE_EQ(p.PlaneY, 1950);
    EXPECT_DOUBLE_EQ(p.PlaneH, 50.0) << "Shift keeps the height";
    EXPECT_EQ(tool.m_DragMode, PLANE_DRAG_NONE);
}

TEST_F(ColorMapPlaneTest, TheSlopeHandleAndThe3DPickWorkOnlyIn3D)
{
    stElevColorParams& p = g_ElevColorParams;
    tool.ProjectMarker();
    const stPlaneScreenPoint p2 = tool.m_Points[PLANE_P2];
    // With slope 0, P2 lies flat at nine tenths of the arm, 135 pixels out. That is 15 short of
    // P1, far enough that the direction handle is not caught instead.
    Mouse(WM_LBUTTONDOWN, MK_LBUTTON, {W / 2 + p2.sx, H / 2 - p2.sy});
    EXPECT_EQ(tool.m_DragMode, PLANE_DRAG_NONE) << "no slope handle in the plan view";

    g_View3D = 1;
    Mouse(WM_LBUTTONDBLCLK, MK_LBUTTON, At(CX, CY));
    EXPECT_DOUBLE_EQ(p.PlaneX, CX) << "no 3D pick given: no hit";
    // Returning 1 reports a hit. The height 77 is far from the TIN's 110.1 at X 1001, so it shows
    // that in 3D the height comes from the pick.
    tool.m_Pick3D = [](int32_t, int32_t, double* X, double* Y, double* Z) -> int32_t {
        *X = 1001;
        *Y = 2002;
        *Z = 77;
        return 1;
    };
    Mouse(WM_LBUTTONDBLCLK, MK_LBUTTON, At(CX, CY));
    EXPECT_DOUBLE_EQ(p.PlaneX, 1001);
    EXPECT_DOUBLE_EQ(p.PlaneH, 77);
}

TEST_F(ColorMapPlaneTest, WithoutAnInclinedPlaneInARangeSchemeNothingIsDrawnOrChanged)
{
    HDC hdc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(W, H, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(hdc, bitmap);
    CDC* dc = CDC::FromHandle(hdc);
    // A new bitmap's pixels are not defined, so it is filled white before inked() counts every
    // pixel that is not white.
    dc->FillSolidRect(0, 0, W, H, RGB(255, 255, 255));
    auto inked = [&] {
        int n = 0;
        for (int y = 0; y < H; y += 1)
            for (int x = 0; x < W; x += 1) n += GetPixel(hdc, x, y) != RGB(255, 255, 255);
        return n;
    };
    tool.Draw(dc, false);
    EXPECT_GT(inked(), 0) << "the marker of an inclined plane";
    EXPECT_EQ(GetPixel(hdc, W / 2, H / 2), RGB(255, 0, 0)) << "the plane point's square";

    stElevColorParams& p = g_ElevColorParams;
    struct Case {
        const char* name;
        uint32_t reference, scheme;
    };
    const Case cases[] = {
        {"horizontal reference", 0, ELEV_SCHEME_STRIPES},
        {"bird's-eye scheme", 1, ELEV_SCHEME_CLASSES},
        {"slope scheme", 1, ELEV_SCHEME_SLOPE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        p.InclinedReference = c.reference;
        p.ColorScheme = c.scheme;
        dc->FillSolidRect(0, 0, W, H, RGB(255, 255, 255));
        tool.Draw(dc, true);
        EXPECT_EQ(inked(), 0);
        // A drag from the plane point and then a target click: with an inclined plane in a range
        // scheme these would move PlaneX to 1010 and turn the direction away from 90.
        Mouse(WM_LBUTTONDOWN, MK_LBUTTON, At(CX, CY));
        Mouse(WM_MOUSEMOVE, MK_LBUTTON, At(1010, 2020));
        Mouse(WM_LBUTTONUP, 0, At(1050, 2000), true);
        EXPECT_DOUBLE_EQ(p.PlaneX, CX);
        EXPECT_DOUBLE_EQ(p.PlaneDirection, 90.0);
    }
    // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
    // back first.
    SelectObject(hdc, old);
    DeleteObject(bitmap);
    DeleteDC(hdc);
}
