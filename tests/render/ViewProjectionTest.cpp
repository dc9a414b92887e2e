// View projection: plan and 3D point projection with outcodes and marker sizes,
// the camera set-up, the pick ray, plan and 3D segment clipping and the plane
// pick, on records built in the test. No render target.

#include "render/ViewProjection.h"

#include "app/DataStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// A projection record for a screen of w x h pixels, as the render target sets it.
stViewProj MakeProj(int w, int h, double scale, double centerX, double centerY)
{
    stViewProj vp{};
    vp.screenWidth = w;
    vp.screenHeight = h;
    vp.screenCenterX = w / 2;
    vp.screenCenterY = h / 2;
    vp.scale = scale;
    vp.centerX = centerX;
    vp.centerY = centerY;
    vp.heightScale = 1.0;
    vp.markerSize = 7;
    return vp;
}

// A 3D view of a w x w screen at scale 1 looking at (X 1000, Y 2000, Z 50).
stViewProj Make3D(int w, double elevation, int mode = VIEW_MODE_SCREEN)
{
    stViewProj vp = MakeProj(w, w, 1.0, 1000.0, 2000.0);
    vp.is3D = 1;
    vp.targetZ = 50.0;
    vp.elevation = elevation;
    SetupCameraProjection(&vp);
    SetupViewProjection(&vp, mode);
    return vp;
}

}  // namespace

TEST(ViewProjection, PlanPoints)
{
    struct Case {
        const char* name;
        int mode;
        double X, Y;
        int x, y;
    };
    const Case cases[] = {
        {"screen mode, east of the centre", VIEW_MODE_SCREEN, 100, 60, 220, 150},
        {"screen mode, north of the centre", VIEW_MODE_SCREEN, 110, 50, 200, 130},
        {"centred mode, north is up", VIEW_MODE_CENTRED, 110, 50, 0, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stViewProj vp = MakeProj(400, 300, 2.0, 100.0, 50.0);
        SetupViewProjection(&vp, c.mode);
        const double world[3] = {c.X, c.Y, 0.0};
        POINT p{-1, -1};
        EXPECT_EQ(ProjectPoint(&vp, world, &p), 0);
        EXPECT_EQ(p.x, c.x);
        EXPECT_EQ(p.y, c.y);
    }
}

TEST(ViewProjection, Outcodes)
{
    // Screen mode at scale 2 centred on (X 100, Y 50): x = 2Y + 100 on row 150.
    struct Case {
        const char* name;
        bool clip;
        double Y;
        int x, code;
    };
    const Case cases[] = {
        {"left column is inside", true, -50.0, 0, 0},
        {"one left of the rectangle", true, -50.5, -1, OUT_LEFT},
        {"one right of the rectangle", true, 150.0, 400, OUT_RIGHT},
        {"default rectangle edge", false, -16050.0, -32000, OUT_LEFT},
        {"inside the default rectangle", false, -16049.5, -31999, 0},
    };
    const RECT rect = {0, 0, 399, 299};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stViewProj vp = MakeProj(400, 300, 2.0, 100.0, 50.0);
        SetupViewProjection(&vp, VIEW_MODE_SCREEN, c.clip ? &rect : nullptr);
        const double world[3] = {100.0, c.Y, 0.0};
        int x = 0, y = 0;
        EXPECT_EQ(ProjectPointXY(&vp, world, &x, &y), c.code);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, 150);
    }
}

TEST(ViewProjection, MarkerSizeRaisedAtSetup)
{
    stViewProj vp = MakeProj(400, 300, 2.0, 0.0, 0.0);
    vp.markerSize = 3;
    SetupViewProjection(&vp, VIEW_MODE_SCREEN);
    EXPECT_EQ(vp.markerSize, 7);
    EXPECT_EQ(vp.markerSizeCap, 14);
}

TEST(ViewProjection, CameraLooksNorthFromTheLookAtDistance)
{
    const stViewProj vp = Make3D(500, 0.0);
    EXPECT_NEAR(vp.fovDeg, 2.0 * std::atan(1.0 / 3.0) * 180.0 / std::numbers::pi, 1e-9);
    EXPECT_NEAR(vp.fovDeg, 36.87, 0.005);
    // The eye lies 500 m south of the look-at point at its elevation.
    EXPECT_NEAR(vp.eyeX, 500.0, 1e-9);
    EXPECT_NEAR(vp.eyeY, 2000.0, 1e-9);
    EXPECT_NEAR(vp.eyeZ, 50.0, 1e-9);
    int x = 0, y = 0;
    float depth = 0.0f;
    EXPECT_EQ(ProjectXYZDepth(&vp, 1000.0, 2000.0, 50.0, &x, &y, &depth), 0);
    EXPECT_EQ(x, 250);
    EXPECT_EQ(y, 250);
    EXPECT_FLOAT_EQ(depth, 500.0f);
    // A point 100 m east and 50 m up at the look-at depth: K = 499 * 1.5 pixels per unit depth ratio.
    EXPECT_EQ(ProjectXYZ(&vp, 1000.0, 2100.0, 100.0, &x, &y), 0);
    EXPECT_EQ(x, 250 + static_cast<int>(std::nearbyint(748.5 * 100.0 / 500.0)));
    EXPECT_EQ(y, 250 - static_cast<int>(std::nearbyint(748.5 * 50.0 / 500.0)));
}

TEST(ViewProjection, PointsBehindTheEye)
{
    struct Case {
        const char* name;
        double X;
        bool side;
        int code;
    };
    const Case cases[] = {
        {"at the eye", 500.0, false, OUT_DEPTH},
        {"behind the eye", 400.0, false, OUT_DEPTH},
        {"behind the eye, side view", 400.0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stViewProj vp = MakeProj(500, 500, 1.0, 1000.0, 2000.0);
        vp.is3D = 1;
        vp.targetZ = 50.0;
        vp.sideView = c.side;
        SetupCameraProjection(&vp);
        SetupViewProjection(&vp, VIEW_MODE_SCREEN);
        POINT p{-7, -7};
        const double world[3] = {c.X, 2000.0, 50.0};
        EXPECT_EQ(ProjectPoint(&vp, world, &p), c.code);
        if (c.code == OUT_DEPTH) {
            EXPECT_EQ(p.x, -7);
            EXPECT_EQ(p.y, -7);
        } else {
            EXPECT_EQ(p.x, 250);
            EXPECT_EQ(p.y, 250);
        }
    }
}

TEST(ViewProjection, PerspectiveMarkerSizes)
{
    const stViewProj vp = Make3D(500, 0.0);
    struct Case {
        const char* name;
        double X;  // the eye is at X 500, the look-at point at X 1000
        int size;
    };
    const Case cases[] = {
        {"at the look-at depth", 1000.0, 7},
        {"at half the distance", 750.0, 14},
        {"at a quarter: capped", 625.0, 14},
        {"twice as far", 1500.0, 4},  // 3.5 rounds to even
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int x, y, size = -1;
        EXPECT_EQ(ProjectXYZ(&vp, c.X, 2000.0, 50.0, &x, &y, &size), 0);
        EXPECT_EQ(size, c.size);
    }
}

TEST(ViewProjection, PickRayFollowsTheViewingAxis)
{
    for (int side = 0; side <= 1; ++side) {
        SCOPED_TRACE(side ? "side view" : "perspective");
        stViewProj vp = MakeProj(500, 500, 1.0, 1000.0, 2000.0);
        vp.is3D = 1;
        vp.sideView = side;
        vp.elevation = -0.4;
        vp.azimuth = 0.7;
        SetupCameraProjection(&vp);
        SetupViewProjection(&vp, VIEW_MODE_CENTRED);
        const double* R = vp.rotMatrix;  // the viewing axis is R^T (0, 0, 1), the third row
        double dY, dZ, dX;
        CalcPickRayDirection(&vp, 0, 0, &dY, &dZ, &dX);
        EXPECT_NEAR(dY, R[6], 1e-12);
        EXPECT_NEAR(dZ, R[7], 1e-12);
        EXPECT_NEAR(dX, R[8], 1e-12);
        CalcPickRayDirection(&vp, 120, -80, &dY, &dZ, &dX);
        if (side) {
            EXPECT_NEAR(dY, R[6], 1e-12);
            EXPECT_NEAR(dX, R[8], 1e-12);
        } else {
            EXPECT_GT(std::fabs(dY - R[6]) + std::fabs(dX - R[8]), 0.05);
            EXPECT_NEAR(dY * dY + dZ * dZ + dX * dX, 1.0, 1e-12);
        }
    }
}

TEST(ViewProjection, PickRayThroughAPixelHitsWhatProjectsThere)
{
    stViewProj vp = MakeProj(640, 480, 2.0, 1000.0, 2000.0);
    vp.is3D = 1;
    vp.elevation = -0.6;
    vp.azimuth = -0.3;
    vp.heightScale = 2.5;
    SetupCameraProjection(&vp);
    SetupViewProjection(&vp, VIEW_MODE_CENTRED);
    // Along the ray the exaggerated coordinates stay on one screen pixel.
    double dY, dZ, dX;
    CalcPickRayDirection(&vp, 100, 60, &dY, &dZ, &dX);
    for (double t : {50.0, 200.0, 900.0}) {
        int x, y;
        ASSERT_EQ(ProjectXYZ(&vp, vp.eyeX + t * dX, vp.eyeY + t * dY, vp.eyeZ + t * dZ, &x, &y) & OUT_DEPTH, 0);
        EXPECT_EQ(x, 100);
        EXPECT_EQ(y, 60);
    }
}

TEST(ViewProjection, ClipSegment2D)
{
    stViewProj vp = MakeProj(400, 300, 2.0, 100.0, 50.0);
    SetupViewProjection(&vp, VIEW_MODE_SCREEN);
    // Window: Y from -50 to 150, X from 25 to 175.
    POINT a{-9, -9}, b{-9, -9};
    const double l1[2] = {100.0, -60.0}, l2[2] = {120.0, -55.0};
    EXPECT_EQ(ClipProjectSegment2D(&vp, l1, l2, &a, &b), SEGMENT_OUTSIDE_2D);
    EXPECT_EQ(a.x, -9);

    // From the centre to 50 m beyond the top edge: that end moves onto winXMax.
    const double p1[2] = {100.0, 50.0}, p2[2] = {225.0, 100.0};
    ASSERT_EQ(ClipProjectSegment2D(&vp, p1, p2, &a, &b), 0);
    EXPECT_EQ(a.x, 200);
    EXPECT_EQ(a.y, 150);
    EXPECT_EQ(b.y, 0);
    EXPECT_EQ(b.x, static_cast<int>(std::nearbyint(2.0 * (50.0 + 50.0 * 75.0 / 125.0) + 100.0)));
}

TEST(ViewProjection, ClipSegment3DAtTheNearLimit)
{
    const stViewProj vp = Make3D(500, 0.0);
    POINT a{-9, -9}, b{-9, -9};
    // Both ends behind the eye (X 500).
    EXPECT_EQ(ClipProjectSegment3D(&vp, 300.0, 2000.0, 50.0, 450.0, 2000.0, 50.0, &a, &b), SEGMENT_OUTSIDE_3D);
    EXPECT_EQ(a.x, -9);
    // From the look-at point along the axis to behind the eye: shortened on the axis.
    const int code = ClipProjectSegment3D(&vp, 1000.0, 2000.0, 50.0, 300.0, 2000.0, 50.0, &a, &b);
    EXPECT_EQ(code & ~OUT_DEPTH, 0);
    EXPECT_EQ(a.x, 250);
    EXPECT_EQ(a.y, 250);
    // A segment crossing the screen sideways is cut at the side planes.
    const double p1[3] = {1000.0, 1000.0, 50.0}, p2[3] = {1000.0, 3000.0, 50.0};
    EXPECT_EQ(ClipProjectSegment3DPts(&vp, p1, p2, &a, &b), 0);
    EXPECT_LE(std::abs(a.x - 0), 1);
    EXPECT_LE(std::abs(b.x - 499), 1);
    EXPECT_EQ(a.y, 250);
}

TEST(ViewProjection, ClipSegment3DSideView)
{
    stViewProj vp = MakeProj(500, 500, 1.0, 1000.0, 2000.0);
    vp.is3D = 1;
    vp.targetZ = 50.0;
    vp.sideView = 1;
    vp.sideExtraDist = 200.0;
    SetupCameraProjection(&vp);
    SetupViewProjection(&vp, VIEW_MODE_SCREEN);
    POINT a, b;
    // Wholly right of the visible area.
    EXPECT_EQ(ClipProjectSegment3D(&vp, 900.0, 2300.0, 50.0, 1100.0, 2400.0, 50.0, &a, &b), SEGMENT_OUTSIDE_3D);
    // Across it: cut at both sides; the parallel projection keeps the row of
    // 10 m above the look-at point (focal 748.5 pixels over the 500 m view size).
    EXPECT_EQ(ClipProjectSegment3D(&vp, 800.0, 1000.0, 60.0, 1200.0, 3000.0, 60.0, &a, &b), 0);
    EXPECT_LE(std::abs(a.x - 0), 1);
    EXPECT_LE(std::abs(b.x - 500), 1);
    EXPECT_EQ(a.y, 250 - 15);
    EXPECT_EQ(b.y, 250 - 15);
}

TEST(ViewProjection, ProjectPointSizedReadsThePointRecord)
{
    const stViewProj vp = Make3D(500, 0.0);
    stRndPoint pt{};
    pt.X = 750.0;
    pt.Y = 2000.0;
    pt.Z = 50.0;
    POINT p;
    int size = 0;
    EXPECT_EQ(ProjectPointSized3D(&vp, &pt, &p, &size), 0);
    EXPECT_EQ(p.x, 250);
    EXPECT_EQ(size, 14);
}

TEST(InitMarkerSizes, SevenThirtySecondsOfTheIcon)
{
    stViewProj vp{};
    EXPECT_EQ(InitMarkerSizes(&vp), &vp);
    for (int s : vp.iconMarkerSizes) EXPECT_EQ(s, 7);
}

TEST(PickPointOnPlaneZ, Cases)
{
    struct Case {
        const char* name;
        double elevation;
        double h;
        int result;
    };
    const Case cases[] = {
        {"tilted down onto the look-at elevation", -0.5, 50.0, PLANE_PICK_HIT},
        {"looking horizontally", 0.0, 20.0, 0},
        {"eye on the plane", 0.0, 50.0, 0},
        {"plane above a downward view", -0.5, 10000.0, 0},
    };
    const stViewProj saved = g_ViewProj;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_ViewProj = Make3D(500, c.elevation, VIEW_MODE_SCREEN);
        double X = -1.0, Y = -1.0;
        EXPECT_EQ(PickPointOnPlaneZ(250, 250, c.h, &X, &Y), c.result);
        if (c.result == PLANE_PICK_HIT) {
            EXPECT_NEAR(X, 1000.0, 1e-6);
            EXPECT_NEAR(Y, 2000.0, 1e-6);
        }
        EXPECT_EQ(g_ViewProj.setupMode, VIEW_MODE_CENTRED);
    }
    g_ViewProj = saved;
}
