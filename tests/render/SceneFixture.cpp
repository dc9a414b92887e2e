/*
 * Builds a terrain document in the global arrays, has CalcTin triangulate it, and hands out copies
 * of the result. The first call of SharedTerrain does this work and keeps the points and lines;
 * later loads only copy them back through LoadArrays, so edits by one test don't reach the next.
 * The tests load a document first, then reset the view and switches, then create the render
 * target.
 */
#include "SceneFixture.h"

#include "alignment/IpPoints.h"
#include "app/DocumentFiles.h"
#include "app/EditState.h"
#include "app/StartValues.h"
#include "background/BackImage.h"
#include "contour/ContourState.h"
#include "contour/ElevColorParams.h"
#include "dxf/DxfStore.h"
#include "mesh/MeshModel.h"
#include "app/PickLists.h"
#include "points/VisiblePoints.h"
#include "render/ColorTable.h"
#include "render/ElevColorTable.h"
#include "render/Scene.h"
#include "render/ViewHistory.h"
#include "render/ViewProjection.h"
#include "render/ViewState.h"
#include "sections/SectionState.h"
#include "tin/Tin.h"
#include "tools/TextFlags.h"
#include "viewer/SilentRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

namespace {

constexpr int OUTLINE_POINTS = 4;

// Element 0 of both vectors is the unused record, so points must hold at least that one; it alone
// gives an empty document. Null lines leave the TIN empty and marked invalid.
void LoadArrays(const std::vector<stRndPoint>& points, const std::vector<stTriLine>* lines)
{
    FreeDocumentArrays();
    const auto n = static_cast<int32_t>(points.size()) - 1;
    const int32_t m = lines ? static_cast<int32_t>(lines->size()) - 1 : 0;
    // Without lines the line array still gets 4n + 16 records, as room for the TIN that CalcTin
    // builds in place.
    g_RndCapacity = n + 2;
    g_TriLineCapacity = std::max(4 * n + 16, m + 2);
    InitDocumentData();
    ASSERT_TRUE(g_RndPoints && g_TriLines);
    std::memcpy(g_RndPoints, points.data(), points.size() * sizeof(stRndPoint));
    WriteRndEndRecord(g_RndPoints, n);
    g_RndCount = n;
    g_TriLineCount = m;
    if (lines) {
        std::memcpy(g_TriLines, lines->data(), lines->size() * sizeof(stTriLine));
        WriteTriLineEndRecord(g_TriLines, m);
    }
    g_RndValid = n > 0 ? -1 : 0;
    g_TriValid = m > 0 ? -1 : 0;
    SetElevationRangeAndContourDefaults();
}

SavedTerrain MakeTerrain()
{
    SavedTerrain t;
    // The step is 1 m, so jitter of 0.3 keeps every point in its own cell: for i = 0, X lies
    // between 0.2 and 0.8. The fixed seed repeats the same terrain in each run.
    const double step = TERRAIN_EXTENT / TERRAIN_SIDE;
    std::mt19937 rng(2024);
    std::uniform_real_distribution<double> jitter(-0.3, 0.3);
    t.points.resize(1);
    const double corners[OUTLINE_POINTS][2] = {{0, 0}, {0, TERRAIN_EXTENT}, {TERRAIN_EXTENT, TERRAIN_EXTENT},
                                               {TERRAIN_EXTENT, 0}};
    for (const auto& c : corners) {
        t.points.push_back(MakePoint(c[0], c[1], TerrainHeight(c[0], c[1])));
        t.points.back().state = RND_STATE_OUTLINE;
    }
    for (int i = 0; i < TERRAIN_SIDE; ++i)
        for (int j = 0; j < TERRAIN_SIDE; ++j) {
            const double X = (i + 0.5 + jitter(rng)) * step, Y = (j + 0.5 + jitter(rng)) * step;
            t.points.push_back(MakePoint(X, Y, TerrainHeight(X, Y)));
        }
    LoadArrays(t.points, nullptr);
    // Count, entries, then the first entry again to close the ring: 4, 1, 2, 3, 4, 1.
    g_BndList[0] = OUTLINE_POINTS;
    for (int k = 1; k <= OUTLINE_POINTS; ++k) g_BndList[k] = k;
    g_BndList[OUTLINE_POINTS + 1] = 1;
    OrientPolygonCcw(g_BndList);
    MarkPointsOutsideOutline();
    g_TriEditMode = TRI_EDIT_QUIET;
    g_SilentRun = 1;
    CalcTin();
    g_SilentRun = 0;
    g_TriEditMode = 0;
    // EXPECT, because ASSERT can't be used in a function that returns a value.
    EXPECT_NE(g_TriValid, 0);
    // Copied back after CalcTin to keep the point states set on the way; the + 1 takes in record
    // 0. End records are written anew on loading.
    t.points.assign(g_RndPoints, g_RndPoints + g_RndCount + 1);
    t.lines.assign(g_TriLines, g_TriLines + g_TriLineCount + 1);
    return t;
}

}  // namespace

double TerrainHeight(double X, double Y)
{
    return 30.0 + 12.0 * std::sin(X / 55.0) * std::cos(Y / 40.0) + 0.04 * X + 0.02 * Y;
}

stRndPoint MakePoint(double X, double Y, double Z, const char* name)
{
    stRndPoint p;
    ClearRndPoint(&p);
    p.X = X;
    p.Y = Y;
    p.Z = Z;
    // Longer names are cut, and the last byte stays as ClearRndPoint left it.
    std::strncpy(p.name, name, RND_NAME_BYTES - 1);
    return p;
}

const SavedTerrain& SharedTerrain()
{
    // The first call replaces whatever document is loaded, so LoadTerrain fetches the terrain
    // before filling the arrays.
    static const SavedTerrain terrain = MakeTerrain();
    return terrain;
}

void LoadTerrain()
{
    const SavedTerrain& t = SharedTerrain();
    LoadArrays(t.points, &t.lines);
    g_BndList[0] = OUTLINE_POINTS;
    for (int k = 1; k <= OUTLINE_POINTS; ++k) g_BndList[k] = k;
    g_BndList[OUTLINE_POINTS + 1] = 1;
}

void LoadPoints(const std::vector<stRndPoint>& points)
{
    LoadArrays(points, nullptr);
}

void ResetSceneState()
{
    g_ShowRnd = g_ShowTri = -1;
    g_ShowElevColor = g_ShowGrid = g_ShowPointNames = g_ShowElevations = g_ShowSimpleContours = 0;
    g_RndDepthSort = g_RndIntensityMode = g_FitRange = 0;
    g_ShowContours = g_ShowSliceContours = g_ShowMesh = g_ShowSections = g_ShowTextFlags = g_ShowBackDxf = 0;
    g_ShowBackImage = g_TileShown = g_TileGridShown = g_HideInvalidPoints = 0;
    g_VisiblePointCount = 0;
    g_RndDotSize = POINT_SIZE_1;
    g_ColorNameMarker = '#';
    g_IpCount = g_OtherIpCount = 0;
    g_RsnStationCount = g_OtherRsnStationCount = 0;
    g_DxfVertexCount = 0;
    // Entry 0 is the count, so zero empties a list.
    g_PickList[0] = g_PickList2[0] = 0;
    g_DataModified = 0;
    g_View3D = g_SideView = 0;
    g_ViewAzimuth = g_ViewRoll = 0.0;
    g_ViewElevation = VIEW_START_ELEVATION;
    g_HeightScale = 1.0;
    g_ViewCenterX = g_ViewCenterY = TERRAIN_EXTENT / 2.0;
    g_ViewScale = 1.0;
    g_RotCenterMode = 0;
    g_ViewRequestPending = 0;
    g_SideViewPrev = 0;
    g_SimpleContourInterval = 1.0;
    g_SimpleContourIndex = 5.0;
    g_RedrawFlags = REDRAW_ALL;
    InitDisplayColors();
    PackDisplayColors();
    ClearViewHistory();
}

void MakeTarget(int w, int h)
{
    // On failure this returns at once, leaving the view size unchanged.
    ASSERT_EQ(CreateRenderTarget(w, h, &g_RenderTarget, &g_ViewProj), TARGET_OK);
    g_ViewWidth = w;
    g_ViewHeight = h;
}
