// The view state: the angles normalised when the view is loaded, panning and
// the arrow keys in the plan and 3D views, the pivot elevation of the 3D camera,
// the camera set-up with a stored view's request, the projection wrappers and
// the 3 x 3 matrices. Headless: the key state comes from the test host.

#include "SceneFixture.h"

#include "alignment/AlignmentRecords.h"
#include "alignment/IpPoints.h"
#include "app/DocumentFiles.h"
#include "app/StartValues.h"
#include "dxf/DxfStore.h"
#include "platform/kernel/GlobalMemory.h"
#include "platform/testkit/HeadlessUi.h"
#include "points/Matrix3.h"
#include "render/ViewProjection.h"
#include "render/ViewState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double PI = std::numbers::pi;

// Globals hold the view, so each test sets the ones it reads; the fixture gives a common start
// and, through ui, control of the key state.
class ViewStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The one blank record is slot 0; the tests put real points from index 1 on, so this is a
        // store without points.
        LoadPoints({{}});
        ResetSceneState();
        // The size matters to the projection test: 200 x 100 pixels puts the screen centre at
        // (100, 50).
        MakeTarget(200, 100);
    }
    HeadlessUi ui;
};

void ExpectMatrix(const double* m, std::initializer_list<double> expected)
{
    int k = 0;
    // The message is streamed after the comparison has advanced k, so k - 1 names the element just
    // compared.
    for (const double e : expected) EXPECT_NEAR(m[k++], e, 1e-12) << "element " << k - 1;
}

}  // namespace

TEST_F(ViewStateTest, AnglesAreNormalisedWhenTheViewIsLoaded)
{
    struct Case {
        const char* name;
        double azimuth, elevation, roll;
        double wantAzimuth, wantElevation, wantRoll;
    };
    // The tilt is clamped to the range -PI / 2 to 0.5, while azimuth and roll are moved by one
    // full turn. Examples: azimuth 7.0 becomes about 0.717, roll 4.0 becomes about -2.283 and roll
    // -7.0 becomes about -0.717.
    const Case cases[] = {
        {"azimuth below zero", -0.1, -0.2, 0.0, 2 * PI - 0.1, -0.2, 0.0},
        {"azimuth beyond a turn", 7.0, -0.2, 0.0, 7.0 - 2 * PI, -0.2, 0.0},
        {"azimuth of exactly a turn stays", 2 * PI, -0.2, 0.0, 2 * PI, -0.2, 0.0},
        {"tilt above its limit", 0.0, 1.0, 0.0, 0.0, 0.5, 0.0},
        {"tilt below straight down", 0.0, -2.0, 0.0, 0.0, -PI / 2, 0.0},
        {"roll beyond pi", 0.0, -0.2, 4.0, 0.0, -0.2, 4.0 - 2 * PI},
        {"roll far below: one step only", 0.0, -0.2, -7.0, 0.0, -0.2, -7.0 + 2 * PI},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_ViewAzimuth = c.azimuth;
        g_ViewElevation = c.elevation;
        g_ViewRoll = c.roll;
        LoadViewIntoProjection();
        // The view globals themselves are rewritten, not just the copies in g_ViewProj, so later
        // code that reads either sees the same angles.
        EXPECT_NEAR(g_ViewAzimuth, c.wantAzimuth, 1e-12);
        EXPECT_DOUBLE_EQ(g_ViewElevation, c.wantElevation);
        EXPECT_NEAR(g_ViewRoll, c.wantRoll, 1e-12);
        EXPECT_DOUBLE_EQ(g_ViewProj.elevation, c.wantElevation);
        EXPECT_NEAR(g_ViewProj.roll, c.wantRoll, 1e-12);
        EXPECT_EQ(g_ViewProj.setupMode, VIEW_MODE_CENTRED);
        EXPECT_EQ(g_PickCamera.focal, g_ViewProj.focal);
    }
    EXPECT_EQ(g_ViewProj.markerSizes[0], 7);
    EXPECT_EQ(g_ViewProj.markerSizes[4], 10);
}

TEST_F(ViewStateTest, PanningMovesTheCentreWithTheMouse)
{
    struct Case {
        const char* name;
        int view3D, sideView;
        double azimuth;
        int dx, dy;
        double dX, dY, dOffset;   // expected changes of the centre and the side-view elevation
    };
    // At scale 10 a move of 10 pixels is 1 m. Screen x runs along Y and screen up along X, so a
    // drag to the right takes 1 m off Y and a drag down adds 1 m to X, which keeps the ground
    // under the mouse. A quarter turn swaps the axes. In the side view a vertical drag leaves the
    // centre alone and changes the elevation offset by half that distance, 0.5 m.
    const Case cases[] = {
        {"plan, right", 0, 0, 0.0, 10, 0, 0.0, -1.0, 0.0},
        {"plan, down", 0, 0, 0.0, 0, 10, 1.0, 0.0, 0.0},
        {"plan ignores the azimuth", 0, 0, 1.0, 10, 0, 0.0, -1.0, 0.0},
        {"3D turned a quarter", 1, 0, PI / 2, 10, 0, -1.0, 0.0, 0.0},
        {"3D turned a quarter, down", 1, 0, PI / 2, 0, 10, 0.0, -1.0, 0.0},
        {"side view, down raises the offset", 1, 1, 0.0, 0, 10, 0.0, 0.0, 0.5},
        {"side view, right", 1, 1, PI / 2, 10, 0, -1.0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_View3D = c.view3D;
        g_SideView = c.sideView;
        g_ViewAzimuth = c.azimuth;
        g_ViewScale = 10.0;
        // Panning adds to the current centre and offset, so they are set again for each case;
        // otherwise the moves would add up.
        g_ViewCenterX = 100.0;
        g_ViewCenterY = 200.0;
        g_SideViewOffset = 5.0;
        PanViewByPixels(c.dx, c.dy);
        EXPECT_NEAR(g_ViewCenterX - 100.0, c.dX, 1e-12);
        EXPECT_NEAR(g_ViewCenterY - 200.0, c.dY, 1e-12);
        EXPECT_NEAR(g_SideViewOffset - 5.0, c.dOffset, 1e-12);
    }
}

TEST_F(ViewStateTest, ArrowKeysPanOrTurnAndRedraw)
{
    struct Case {
        const char* name;
        int view3D;
        bool shift;
        int dx, dy;
        double dX, dY, dAzimuth, dElevation;
    };
    // 1000 x 500 pixels, scale 2, step ratio 0.2: a step t = 0.1 m a pixel.
    const double step = 0.174533;
    // In the plan a key moves the centre by t times the screen size: 1000 * 0.1 = 100 m sideways,
    // 500 * 0.1 = 50 m upwards. Shift cuts this to a tenth. The 3D view moves half as far, 50 m
    // and 25 m, and there Shift turns by 0.5 or tilts by 0.3 of the rotation step instead.
    const Case cases[] = {
        {"plan, right", 0, false, 1, 0, 0.0, 100.0, 0.0, 0.0},
        {"plan, right with Shift", 0, true, 1, 0, 0.0, 10.0, 0.0, 0.0},
        {"plan, up", 0, false, 0, 1, 50.0, 0.0, 0.0, 0.0},
        {"3D, right", 1, false, 1, 0, 0.0, 50.0, 0.0, 0.0},
        {"3D, down", 1, false, 0, -1, -25.0, 0.0, 0.0, 0.0},
        {"3D, up with Shift tilts", 1, true, 0, 1, 0.0, 0.0, 0.0, 0.3 * step},
        {"3D, left with Shift turns", 1, true, -1, 0, 0.0, 0.0, -0.5 * step, 0.0},
    };
    g_ViewWidth = 1000;
    g_ViewHeight = 500;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // NavigateViewByKey gets no Shift argument; it takes the state from the key state set
        // here.
        ui.SetKeyDown(VK_SHIFT, c.shift);
        g_View3D = c.view3D;
        g_ViewScale = 2.0;
        g_CursorMoveRatio = 0.2;
        g_RotateStep = step;
        g_ViewAzimuth = 0.0;
        // The start tilt lies well inside the limits, so the expected change of about 0.052 is not
        // cut off by the clamp.
        g_ViewElevation = -0.5;
        g_ViewCenterX = g_ViewCenterY = 0.0;
        g_RedrawFlags = 0;
        NavigateViewByKey(c.dx, c.dy);
        EXPECT_NEAR(g_ViewCenterX, c.dX, 1e-9);
        EXPECT_NEAR(g_ViewCenterY, c.dY, 1e-9);
        EXPECT_NEAR(g_ViewAzimuth, c.dAzimuth, 1e-12);
        EXPECT_NEAR(g_ViewElevation, -0.5 + c.dElevation, 1e-12);
        // -1 has all bits set, so a key press asks for every kind of redraw.
        EXPECT_EQ(g_RedrawFlags, -1);
    }
    ui.SetKeyDown(VK_SHIFT, false);
}

TEST_F(ViewStateTest, PivotElevationOfTheDataNearTheCentre)
{
    // Points on the X axis 1 m apart with Z = 100 + X; the view centre at X = 10.3.
    auto line = [](int n) {
        // Slot 0 stays blank, so the point with X = i lands at index i + 1.
        std::vector<stRndPoint> pts(1);
        for (int i = 0; i < n; ++i) pts.push_back(MakePoint(i, 0.0, 100.0 + i));
        return pts;
    };
    struct Case {
        const char* name;
        int points;
        double zMin;           // g_RndZMin: the elevation of empty slots
        int stations;          // one station at the centre, height 7
        int32_t calcMode;
        int32_t ownLines;      // g_ShowOwnOdnLines
        double expected;
    };
    // With 40 points the eight nearest to X = 10.3 are X = 7 to 14, hence 114. With three points
    // all of them count, hence 102. The station lies at distance 0, nearer than the point at 0.3,
    // and gives its own height 7 if the calculation mode or the section lines allow it. Otherwise
    // the result is 139, the highest of all 40 points and not just of the nearest eight.
    const Case cases[] = {
        {"three points: the highest", 3, 100.0, 0, 0, 1, 102.0},
        {"empty slots never lower the pivot", 3, 50.0, 0, 0, 1, 102.0},
        {"the highest of the 8 nearest", 40, 100.0, 0, 0, 1, 114.0},
        {"a nearer station of the IP list", 40, 100.0, 1, RSN_CALC_CROSS_SHAPED, 0, 7.0},
        {"a nearer station with its section lines shown", 40, 100.0, 1, 0, 1, 7.0},
        {"a nearer station otherwise: the highest point", 40, 100.0, 1, 0, 0, 139.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadPoints(line(c.points));
        g_RndZMin = c.zMin;
        g_ViewCenterX = 10.3;
        g_ViewCenterY = 0.0;
        g_RsnCalcMode = c.calcMode;
        g_ShowOwnOdnLines = c.ownLines;
        g_ShowAlignment = 1;
        if (c.stations) {
            // An assertion, because the next lines write to slot 1 and need the array to exist.
            ASSERT_EQ(ResizeRsnArray(4), 0);
            g_RsnStations[1] = stRsnStation{};
            g_RsnStations[1].x = 10.3;
            g_RsnStations[1].profileHeight = 7.0;
        }
        // The count decides whether the station takes part; with 0 the slot filled by an earlier
        // case is not used.
        g_RsnStationCount = c.stations;
        EXPECT_DOUBLE_EQ(FindPivotElevation(), c.expected);
    }
    // These globals outlive the test, so the station and its modes are put back.
    g_RsnCalcMode = 0;
    g_RsnStationCount = 0;
    g_ShowOwnOdnLines = 1;
}

// A point without a height near the centre gives the pivot no 0: ground
// below sea level pivots at the highest of the nearest heights.
TEST_F(ViewStateTest, PivotElevationPassesOverPointsWithoutAHeight)
{
    std::vector<stRndPoint> pts(1);
    for (int i = 0; i < 12; ++i) pts.push_back(MakePoint(i, 0.0, -20.0 + i));
    // Index 11 is the point i = 10 because of the blank slot 0. At 0.3 m it is the nearest to the
    // centre, and its 0 would be the highest value if it counted.
    pts[11].Z = 0.0, pts[11].flag1 = 1;   // X = 10, beside the centre, read without a height
    LoadPoints(pts);
    g_RndZMin = -20.0;
    g_ViewCenterX = 10.3;
    g_ViewCenterY = 0.0;
    g_RsnStationCount = 0;
    // The highest remaining neighbour is X = 11, with -20 + 11 = -9.
    EXPECT_DOUBLE_EQ(FindPivotElevation(), -9.0);
}

TEST_F(ViewStateTest, PivotOfADrawingAloneIsItsNearestVertex)
{
    LoadPoints({{}});
    // Without valid points the search has only the drawing to go by.
    g_RndValid = 0;
    ASSERT_EQ(ResizeDxfVertexArray(4), 0);
    auto* v = static_cast<stDxfVertex*>(GlobalLock(g_DxfVertices));
    // Vertices are counted from 1, like the points, so a count of 2 covers slots 1 and 2.
    v[1] = stDxfVertex{};
    v[1].X = 50.0;
    v[1].Z = 3.0;
    v[2] = stDxfVertex{};
    v[2].X = 5.0;
    v[2].Z = 9.0;
    GlobalUnlock(g_DxfVertices);
    g_DxfVertexCount = 2;
    g_DxfGeoref.dxfLoaded = 1;
    g_ShowBackDxf = 1;
    g_ViewCenterX = g_ViewCenterY = 0.0;
    // The vertex at 5 m wins over the one at 50 m by distance.
    EXPECT_DOUBLE_EQ(FindPivotElevation(), 9.0);
    g_ShowBackDxf = 0;
    // A value that no vertex has shows that the fallback is the highest point elevation.
    g_RndZMax = 77.0;
    EXPECT_DOUBLE_EQ(FindPivotElevation(), 77.0) << "a hidden drawing gives no pivot";
    g_DxfVertexCount = 0;
}

TEST_F(ViewStateTest, CameraSetUpAppliesAStoredViewOnceAndPublishesTheCamera)
{
    LoadPoints({{}, MakePoint(0, 0, 10.0), MakePoint(1, 0, 12.0)});
    g_View3D = 1;
    g_HeightScale = 2.5;
    g_ViewScale = 4.0;
    g_ViewElevation = -0.7;
    g_ViewAzimuth = 0.3;
    // The request overrides the pivot search: the target becomes 33, although the points would
    // give 12. It also switches the rotation centre mode off.
    g_ViewRequestPending = 1;
    g_RequestedTargetZ = 33.0;
    g_RequestedSideViewOffset = 44.0;
    g_RotCenterMode = 1;
    ApplyViewToProjection(0);
    EXPECT_EQ(g_ProjectionLoaded, 1);
    EXPECT_EQ(g_ViewRequestPending, 0);
    EXPECT_EQ(g_RotCenterMode, 0);
    EXPECT_DOUBLE_EQ(g_ViewProj.targetZ, 33.0);
    EXPECT_DOUBLE_EQ(g_SideViewOffset, 44.0);
    // Vectors are ordered Y, Z, X, so column 1 is the height column. Only it carries the height
    // scale of 2.5; column 0 is the plain rotation.
    for (int r = 0; r < 3; ++r) {
        EXPECT_DOUBLE_EQ(g_PickCamera.camMatrix[3 * r + 1], 2.5 * g_PickCamera.rotMatrix[3 * r + 1]);
        EXPECT_DOUBLE_EQ(g_PickCamera.camMatrix[3 * r], g_PickCamera.rotMatrix[3 * r]);
    }
    EXPECT_DOUBLE_EQ(g_PickCamera.eyeX, g_ViewProj.eyeX);
    EXPECT_DOUBLE_EQ(g_PickCamera.eyeZ, g_ViewProj.eyeZ);
    EXPECT_DOUBLE_EQ(g_PickCamera.viewSizeFifth, g_ViewProj.viewSizeFifth);

    // The next set-up chooses the pivot again: the higher of the two points.
    ApplyViewToProjection(0);
    // This works only because the first call cleared the pending request; otherwise the target
    // would be 33 again.
    EXPECT_DOUBLE_EQ(g_ViewProj.targetZ, 12.0);

    // A fixed rotation centre: the view centre goes there and its elevation is the pivot.
    g_RotCenterMode = ROT_CENTER_FIXED;
    g_RotCenterSaved[0] = 7.0;
    g_RotCenterSaved[1] = 8.0;
    g_RotCenterSaved[2] = 9.0;
    ApplyViewToProjection(0);
    EXPECT_DOUBLE_EQ(g_ViewCenterX, 7.0);
    EXPECT_DOUBLE_EQ(g_ViewCenterY, 8.0);
    EXPECT_DOUBLE_EQ(g_ViewProj.targetZ, 9.0);
}

TEST_F(ViewStateTest, WrappersWriteTheProjectedPosition)
{
    g_ViewScale = 2.0;
    g_ViewCenterX = 10.0;
    g_ViewCenterY = 20.0;
    LoadViewIntoProjection();
    // Screen mode is set on purpose, to show that the wrapper does not depend on the mode it
    // finds.
    SetupViewProjection(&g_ViewProj, VIEW_MODE_SCREEN);

    // Plan, centred coordinates (y upwards) whatever the last set-up was.
    const double inside[3] = {13.0, 25.0, 0.0};
    int x = -7, y = -7;
    EXPECT_EQ(ProjectPointOnView(inside, &x, &y), 0);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 6);
    const double far[3] = {1e6, 20.0, 0.0};
    // The outputs are reset to a marker value, since the earlier call has overwritten them.
    x = y = -7;
    EXPECT_NE(ProjectPointOnView(far, &x, &y), 0);
    EXPECT_EQ(x, -7) << "a point outside leaves the outputs";
    EXPECT_EQ(y, -7);

    stRndPoint p = MakePoint(13.0, 25.0, 0.0);
    EXPECT_EQ(ProjectPointRecord(&p, nullptr), 0);
    EXPECT_EQ(p.work[RND_WORK_SCREEN_X], 10);
    EXPECT_EQ(p.work[RND_WORK_SCREEN_Y], 6);
    p.X = 1e6;
    EXPECT_NE(ProjectPointRecord(&p, nullptr), 0);
    EXPECT_EQ(p.clipCode, ProjectPointRecord(&p, nullptr));
    // The value is (1e6 - 10) * 2. It is stored although the point is clipped, so a reader must
    // look at clipCode before using the position.
    EXPECT_EQ(p.work[RND_WORK_SCREEN_Y], 1999980) << "the point wrappers always write";

    // The alignment wrapper gives screen coordinates (y downwards).
    const double ip[3] = {13.0, 25.0, 0.0};
    EXPECT_EQ(ProjectIpRecord(ip, &x, &y), 0);
    EXPECT_EQ(x, 100 + 10);
    EXPECT_EQ(y, 50 - 6);
}

TEST(Matrix3x3, ProductsRotationsAndRepair)
{
    // Neither matrix is symmetric, so a swapped order or a missing transpose changes the result.
    // First element of A * B: 1 * 2 + 2 * 1 + 3 * 0 = 4.
    const double A[9] = {1, 2, 3, 4, 5, 6, 7, 8, 10};
    const double B[9] = {2, 0, 1, 1, 3, 0, 0, 1, 4};

    double m[9];
    std::copy(A, A + 9, m);
    Multiply3x3(m, m, B);   // the output may be the first input
    ExpectMatrix(m, {4, 9, 13, 13, 21, 28, 22, 34, 47});
    std::copy(B, B + 9, m);
    Multiply3x3(m, A, m);   // or the second
    ExpectMatrix(m, {4, 9, 13, 13, 21, 28, 22, 34, 47});
    double bt[9];
    Transpose3x3(B, bt);
    Multiply3x3(m, A, bt);
    ExpectMatrix(m, {5, 7, 14, 14, 19, 29, 24, 31, 48});

    SetMatAxisAngle(m, 0, 0, 1, PI / 2);
    // Column vectors are meant: the quarter turn about z takes (1, 0, 0) to (0, 1, 0).
    ExpectMatrix(m, {0, -1, 0, 1, 0, 0, 0, 0, 1});

    // M * R and R * M against the axis-angle form of each rotation.
    struct Turn {
        // The flag pre tells on which side the rotation is multiplied: R * M if set, M * R if not.
        const char* name;
        void (*apply)(double, double*);
        double axis[3];
        bool pre;
    };
    const Turn turns[] = {
        {"RotateMatX", RotateMatX, {1, 0, 0}, false},
        {"RotateMatY", RotateMatY, {0, 1, 0}, false},
        {"RotateMatZ", RotateMatZ, {0, 0, 1}, false},
        {"PreRotateMatX", PreRotateMatX, {1, 0, 0}, true},
        {"PreRotateMatY", PreRotateMatY, {0, 1, 0}, true},
    };
    for (const Turn& t : turns) {
        SCOPED_TRACE(t.name);
        double r[9], want[9];
        SetMatAxisAngle(r, t.axis[0], t.axis[1], t.axis[2], 0.7);
        if (t.pre)
            Multiply3x3(want, r, A);
        else
            Multiply3x3(want, A, r);
        // A fresh copy for each turn, because the rotation functions change the matrix in place.
        std::copy(A, A + 9, m);
        t.apply(0.7, m);
        for (int k = 0; k < 9; ++k) EXPECT_NEAR(m[k], want[k], 1e-12);
    }

    // A rotation with errors becomes orthonormal again; row 1 keeps its direction.
    SetMatAxisAngle(m, 0.6, 0.0, 0.8, 1.1);
    m[0] += 0.01;
    m[4] *= 1.02;
    m[8] -= 0.02;
    // Saved after the errors and before the repair, which overwrites m: the direction to keep is
    // that of the disturbed row.
    const double row1[3] = {m[3], m[4], m[5]};
    OrthonormalizeMat(m);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const double dot = m[3 * i] * m[3 * j] + m[3 * i + 1] * m[3 * j + 1] + m[3 * i + 2] * m[3 * j + 2];
            EXPECT_NEAR(dot, i == j ? 1.0 : 0.0, 1e-12) << i << "," << j;
        }
    const double n = std::hypot(row1[0], row1[1], row1[2]);
    // Row 1 is only scaled to unit length, so the other two rows take up the correction.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(m[3 + k], row1[k] / n, 1e-12);
}
