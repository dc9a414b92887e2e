// The data extents: the box over each kind of loaded data, its size and centre,
// the view fitted to it, the elevation range the TIN narrows, the colouring
// defaults and the water level, and the refit after one edited point.

#include "SceneFixture.h"

#include "alignment/IpPoints.h"
#include "app/DocumentFiles.h"
#include "app/StartValues.h"
#include "background/BackImage.h"
#include "contour/ElevColorParams.h"
#include "dxf/DxfStore.h"
#include "mesh/MeshModel.h"
#include "platform/kernel/GlobalMemory.h"
#include "render/DataExtents.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

std::vector<stRndPoint> Points(std::initializer_list<std::array<double, 3>> xyz)
{
    std::vector<stRndPoint> pts(1);
    for (const auto& p : xyz) pts.push_back(MakePoint(p[0], p[1], p[2]));
    return pts;
}

// The point as read without a height: Z 0 and the first flag.
stRndPoint MakeWithoutHeight(stRndPoint p)
{
    p.Z = 0.0;
    p.flag1 = 1;
    return p;
}

void PlaceImage(double x0, double y0, double x1, double y1)
{
    // Corners as (easting, northing).
    g_MainImage.cornerNW[0] = g_MainImage.cornerSW[0] = y0;
    g_MainImage.cornerNE[0] = g_MainImage.cornerSE[0] = y1;
    g_MainImage.cornerNW[1] = g_MainImage.cornerNE[1] = x1;
    g_MainImage.cornerSW[1] = g_MainImage.cornerSE[1] = x0;
    g_MainImage.placeState = BACK_IMAGE_PLACED;
}

void LoadDxfVertices(std::initializer_list<std::array<double, 2>> xy)
{
    ASSERT_EQ(ResizeDxfVertexArray(static_cast<int32_t>(xy.size()) + 2), 0);
    auto* v = static_cast<stDxfVertex*>(GlobalLock(g_DxfVertices));
    int32_t i = 0;
    for (const auto& p : xy) {
        v[++i] = stDxfVertex{};
        v[i].X = p[0];
        v[i].Y = p[1];
        v[i].Z = 1000.0;   // drawing elevations never enter the range
    }
    GlobalUnlock(g_DxfVertices);
    g_DxfVertexCount = i;
}

// The colour scale's ends: the data range and the colouring reset to it.
void ExpectColourEnds(double low, double high)
{
    const stElevColorParams& p = g_ElevColorParams;
    EXPECT_EQ(p.DataMinZ, low);
    EXPECT_EQ(p.DataMaxZ, high);
    EXPECT_EQ(p.LowElev, low);
    EXPECT_EQ(p.HighElev, high);
}

class DataExtentsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LoadPoints({{}});
        ResetSceneState();
        g_MainImage.placeState = BACK_IMAGE_UNPLACED;
        g_MeshValid = 0;
    }
    void TearDown() override
    {
        g_MainImage.placeState = BACK_IMAGE_UNPLACED;
        g_MeshValid = 0;
        g_DxfVertexCount = 0;
        g_IpCount = 0;
    }
};

}  // namespace

TEST_F(DataExtentsTest, BoxSizeAndFitForEachKindOfData)
{
    struct Case {
        const char* name;
        std::function<void()> load;
        double size, centreX, centreY, centreZ;
    };
    const Case cases[] = {
        {"one point", [] { LoadPoints(Points({{100, 200, 5}})); }, 1.0, 100, 200, 5},
        {"points span 100 x 50 x 10", [] { LoadPoints(Points({{0, 50, 10}, {100, 0, 20}})); }, 120.0, 50, 25, 15},
        {"outline range with one entry takes all points",
         [] {
             LoadPoints(Points({{0, 0, 0}, {10, 0, 0}, {40, 0, 0}}));
             g_FitRange = 2;
             g_BndList[0] = 1;
             g_BndList[1] = 2;
         },
         48.0, 20, 0, 0},
        {"outline range takes the outline's points",
         [] {
             LoadPoints(Points({{0, 0, 0}, {10, 0, 0}, {40, 0, 0}}));
             g_FitRange = 2;
             g_BndList[0] = 2;
             g_BndList[1] = 1;
             g_BndList[2] = 2;
         },
         12.0, 5, 0, 0},
        {"calculation range without usable points: zeros",
         [] {
             auto pts = Points({{10, 10, 10}, {20, 20, 20}});
             pts[1].flag1 = 1;
             pts[2].flag2 = 1;
             LoadPoints(pts);
             g_FitRange = 1;
         },
         1.0, 0, 0, 0},
        {"a placed image under points: the points' box",
         [] {
             LoadPoints(Points({{10, 10, 1}, {20, 30, 3}}));
             PlaceImage(-500, -500, 500, 500);
         },
         24.0, 15, 20, 2},
        {"an image alone: its corners, elevations 0",
         [] { PlaceImage(0, 0, 100, 40); }, 120.0, 50, 20, 0},
        {"a drawing alone: its plan box, elevations 0",
         [] { LoadDxfVertices({{0, 0}, {30, 80}}); }, 96.0, 15, 40, 0},
        {"IPs widen the points' box",
         [] {
             LoadPoints(Points({{0, 0, 0}, {10, 10, 0}}));
             g_IpPoints[1] = stIpPoint{};
             g_IpPoints[1].x = 50;
             g_IpPoints[1].y = 10;
             g_IpCount = 1;
         },
         60.0, 25, 5, 0},
        {"a mesh frame turned 90 degrees with cell elevations",
         [] {
             g_MeshValid = 1;
             g_MeshOriginX = 100;
             g_MeshOriginY = 0;
             g_MeshRotation = 90;
             g_MeshLength = 20;
             g_MeshWidth = 10;
             g_MeshElevValid = 1;
             g_MeshCellCount = 2;
             ASSERT_EQ(ResizeMeshCellArray(4), 0);
             auto* cells = static_cast<stMeshCell*>(GlobalLock(g_MeshCellsMem));
             cells[1].Z = 4;
             cells[2].Z = 9;
             GlobalUnlock(g_MeshCellsMem);
         },
         24.0, 105, -10, 6.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.load();
        CalcDataExtents(0);
        EXPECT_NEAR(g_DataSize, c.size, 1e-9);
        EXPECT_NEAR(g_DataCenterX, c.centreX, 1e-9);
        EXPECT_NEAR(g_DataCenterY, c.centreY, 1e-9);
        EXPECT_NEAR(g_DataCenterZ, c.centreZ, 1e-9);
        EXPECT_DOUBLE_EQ(g_ViewCenterX, g_DataCenterX);
        EXPECT_DOUBLE_EQ(g_ViewCenterY, g_DataCenterY);
        EXPECT_DOUBLE_EQ(g_ViewScale, FIT_SCALE_PIXELS / c.size);
        EXPECT_EQ(g_View3D, 0);
        TearDown();
    }
}

TEST_F(DataExtentsTest, NothingLoadedChangesNothing)
{
    g_DataSize = 33.0;
    g_ViewScale = 7.0;
    g_DataZRange[0] = g_DataZRange[1] = 5.0;
    CalcDataExtents(0);
    EXPECT_EQ(g_DataSize, 33.0);
    EXPECT_EQ(g_ViewScale, 7.0);
    EXPECT_EQ(g_DataZRange[1], 0.0);
}

TEST_F(DataExtentsTest, TinNarrowsTheElevationRangeAndColouringDefaultsFollow)
{
    // Points 0..10 m high; the TIN's lines start only at the points of 3 and 9 m.
    LoadPoints(Points({{0, 0, 0}, {100, 0, 3}, {0, 100, 9}, {100, 100, 10}}));
    g_TriLines[1] = {2, 3, TRI_NO_SIDE, 1, 0};
    g_TriLines[2] = {3, 2, TRI_NO_SIDE, 4, 0};
    g_TriLines[3] = {2, 1, TRI_NO_SIDE, 3, 0};
    g_TriLineCount = 3;
    g_ElevColorParams.WaterMode = 1;
    CalcDataExtents(0);
    ExpectColourEnds(3.0, 9.0);
    const stElevColorParams& p = g_ElevColorParams;
    EXPECT_EQ(p.CentreElev, 6.0);
    EXPECT_EQ(p.WaterLevel, 6.0);
    EXPECT_EQ(p.WaterMode, 0);
    EXPECT_EQ(p.PlaneX, 50.0);
    EXPECT_EQ(p.PlaneH, 6.0);
    EXPECT_EQ(g_ElevColorParamsSaved.HighElev, 9.0);
    EXPECT_EQ(g_DataZRange[0], 3.0);
    EXPECT_EQ(g_DataZRange[1], 9.0);
    EXPECT_NEAR(g_DataCenterZ, 5.0, 1e-12) << "centre and size keep the points' range";
    EXPECT_NEAR(g_DataSize, 120.0, 1e-12);
    EXPECT_EQ(g_ViewCenterZ, 0.0);

    // Keeping the view: only a water level outside the range moves, to its middle.
    g_ElevColorParams.WaterLevel = 100.0;
    g_ElevColorParams.HighElev = 55.0;
    g_ViewScale = 3.0;
    CalcDataExtents(1);
    EXPECT_EQ(g_ElevColorParams.WaterLevel, 6.0);
    EXPECT_EQ(g_ElevColorParams.HighElev, 55.0);
    EXPECT_EQ(g_ViewScale, 3.0);
}

TEST_F(DataExtentsTest, EditedPointRefitsOnlyBeyondTheCentralSquare)
{
    LoadPoints(Points({{0, 0, 5}, {100, 100, 6}}));
    CalcDataExtents(0);   // size 120, centre (50, 50): half extent h = 50
    struct Case {
        const char* name;
        double X, Z;
        bool refit;
    };
    const Case cases[] = {
        {"at the centre + h exactly", 100.0, 7.0, false},
        {"beyond it", 100.5, 2.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_RndPoints[2].X = c.X;
        g_RndPoints[2].Z = c.Z;
        g_FitRange = 1;
        g_RedrawFlags = 0;
        const double before = g_DataSize;
        UpdateExtentsForPoint(2);
        EXPECT_EQ(g_FitRange, c.refit ? 0 : 1);
        EXPECT_EQ(g_RedrawFlags, c.refit ? -1 : 0);
        EXPECT_EQ(g_DataSize != before, c.refit);
        EXPECT_LE(g_RndZMin, c.Z);
        EXPECT_GE(g_RndZMax, c.Z);
    }
}

TEST_F(DataExtentsTest, PointsWithoutHeightStayOutOfTheElevationRange)
{
    // Survey ground 100.250..101.75 m far from the origin, and a point that holds
    // no height (first flag, Z 0) among them; no TIN. Its 0 is no elevation: the
    // colour scale's ends, the box's height and its centre are those of the ground.
    auto pts = Points({{4000000.0, 500000.0, 100.25},
                       {4000010.0, 500000.0, 0.0},
                       {4000010.0, 500010.0, 101.75},
                       {4000000.0, 500010.0, 100.5}});
    pts[2].flag1 = 1;
    LoadPoints(pts);
    CalcDataExtents(0);
    ExpectColourEnds(100.25, 101.75);
    EXPECT_EQ(g_DataZRange[0], 100.25);
    EXPECT_EQ(g_DataCenterZ, 101.0);
    EXPECT_EQ(g_ViewCenterZ, 100.25);
    EXPECT_NEAR(g_DataSize, 12.0, 1e-9) << "the plan box keeps every point";
    EXPECT_EQ(g_DataCenterX, 4000005.0);

    // Every point kept out of the TIN with its measured height: the heights are
    // the points' own (the first flag alone says nothing of the height).
    auto kept = pts;
    kept[1].flag1 = kept[3].flag1 = kept[4].flag1 = 1;
    LoadPoints(kept);
    CalcDataExtents(0);
    ExpectColourEnds(100.25, 101.75);
    EXPECT_EQ(g_DataCenterZ, 101.0);

    // Only points without height: the elevations are 0, and the plan box is theirs.
    for (int i = 1; i <= 4; ++i) pts[i] = MakeWithoutHeight(pts[i]);
    LoadPoints(pts);
    CalcDataExtents(0);
    EXPECT_EQ(g_ElevColorParams.DataMinZ, 0.0);
    EXPECT_EQ(g_ElevColorParams.DataMaxZ, 0.0);
    EXPECT_NEAR(g_DataSize, 12.0, 1e-9);
    EXPECT_EQ(g_DataCenterY, 500005.0);
}

TEST_F(DataExtentsTest, EditedPointWithoutHeightKeepsTheElevationRange)
{
    LoadPoints(Points({{4000000.0, 500000.0, 100.25}, {4000010.0, 500010.0, 101.75}}));
    SetElevationRangeAndContourDefaults();
    CalcDataExtents(0);
    // A point entered without a height (first flag, Z 0) inside the box.
    g_RndPoints[2] = MakePoint(4000005.0, 500005.0, 0.0);
    g_RndPoints[2].flag1 = 1;
    UpdateExtentsForPoint(2);
    EXPECT_EQ(g_RndZMin, 100.25);
    EXPECT_EQ(g_RndZMax, 101.75);
}

// The elevation range is that of the points in use: a point added out of the
// TIN (one pasted without a height, held at Z 0, or one kept out) leaves it as
// it was; a point in use widens it.
TEST_F(DataExtentsTest, APointOutOfTheTinLeavesTheElevationRange)
{
    struct Case {
        const char* name;
        double Z;
        int16_t flag1;
        double low, high;
    };
    const Case cases[] = {
        {"without a height", 0.0, 1, 100.0, 110.0},
        {"kept out with a height", 200.0, 1, 100.0, 110.0},
        {"in use", 90.0, 0, 90.0, 110.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<stRndPoint> pts = Points({{0, 0, 100}, {100, 100, 110}, {50, 50, c.Z}});
        pts[3].flag1 = c.flag1;
        LoadPoints(pts);
        CalcDataExtents(0);
        g_RndZMin = 100.0;
        g_RndZMax = 110.0;
        UpdateExtentsForPoint(3);
        EXPECT_EQ(g_RndZMin, c.low);
        EXPECT_EQ(g_RndZMax, c.high);
    }
}

// Data whose points are all kept out of the TIN has no range (0 and 0): the first
// point in use entered is the range, not 0 up to it. Data at 0 m keeps 0.
TEST_F(DataExtentsTest, TheFirstPointInUseIsTheRange)
{
    std::vector<stRndPoint> pts = Points({{0, 0, 300}, {100, 100, 310}, {50, 50, 320}});
    pts[1].flag1 = pts[2].flag1 = pts[3].flag1 = 1;
    LoadPoints(pts);
    SetElevationRangeAndContourDefaults();
    ASSERT_EQ(g_RndZMin, 0.0);
    ASSERT_EQ(g_RndZMax, 0.0);
    g_RndPoints[3].flag1 = 0;
    UpdateExtentsForPoint(3);
    EXPECT_EQ(g_RndZMin, 320.0);
    EXPECT_EQ(g_RndZMax, 320.0);

    LoadPoints(Points({{0, 0, 0}, {100, 100, 0}, {50, 50, 0}}));
    SetElevationRangeAndContourDefaults();
    g_RndPoints[3].Z = 5;
    UpdateExtentsForPoint(3);
    EXPECT_EQ(g_RndZMin, 0.0);
    EXPECT_EQ(g_RndZMax, 5.0);
}
