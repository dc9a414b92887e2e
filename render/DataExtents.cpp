// The data extents: the box over everything loaded, its centre and size, the
// view fit and the elevation-colouring defaults.

#include "DataExtents.h"

#include "alignment/AlignmentRecords.h"
#include "alignment/IpPoints.h"
#include "app/DataStore.h"
#include "app/DocumentFiles.h"
#include "app/PointHeight.h"
#include "app/StartValues.h"
#include "background/BackImage.h"
#include "contour/ElevColorParams.h"
#include "dxf/DxfStore.h"
#include "mesh/MeshModel.h"
#include "platform/kernel/GlobalMemory.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The running box. Until a data point has entered it counts as empty, and the
// first point that enters replaces whatever it held. Its heights come only from
// what holds one: until the first height enters they are 0.
struct Box {
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0, zMin = 0, zMax = 0;
    bool empty = true;
    bool noHeight = true;

    void AddPlan(double X, double Y)
    {
        if (empty) {
            xMin = xMax = X;
            yMin = yMax = Y;
            empty = false;
            return;
        }
        xMin = std::min(xMin, X);
        xMax = std::max(xMax, X);
        yMin = std::min(yMin, Y);
        yMax = std::max(yMax, Y);
    }
    void AddHeight(double Z)
    {
        zMin = noHeight ? Z : std::min(zMin, Z);
        zMax = noHeight ? Z : std::max(zMax, Z);
        noHeight = false;
    }
    // A point read without a height holds a placeholder 0: its place counts, its
    // Z does not. A point kept out of the TIN with a measured height counts whole.
    void AddPoint(const stRndPoint& p)
    {
        AddPlan(p.X, p.Y);
        if (!RndPointWithoutHeight(p)) AddHeight(p.Z);
    }
};

// Whether a point other than i takes part in the TIN (both flags 0); stops at
// the first.
bool OtherPointInUse(int32_t i)
{
    for (int32_t j = 1; j <= g_RndCount && g_RndPoints[j].clipCode != RND_END_MARK; ++j)
        if (j != i && g_RndPoints[j].flag1 == 0 && g_RndPoints[j].flag2 == 0) return true;
    return false;
}

bool PointsLoaded()
{
    return g_RndValid && g_RndCount > 0 && g_RndPoints;
}

bool AnythingLoaded()
{
    return PointsLoaded() || g_IpCount > 0 || g_RsnStationCount > 0 || g_OtherRsnStationCount > 0 ||
           g_OtherIpCount > 0 || g_DxfVertexCount > 0 || g_MeshValid || g_MainImage.placeState != BACK_IMAGE_UNPLACED;
}

// Plan range of the image corners, kept only while nothing else enters.
void AddImage(Box* box)
{
    const double* c[4] = {g_MainImage.cornerNW, g_MainImage.cornerNE, g_MainImage.cornerSW, g_MainImage.cornerSE};
    box->xMin = box->xMax = c[0][1];
    box->yMin = box->yMax = c[0][0];
    for (const double* p : c) {
        box->xMin = std::min(box->xMin, p[1]);
        box->xMax = std::max(box->xMax, p[1]);
        box->yMin = std::min(box->yMin, p[0]);
        box->yMax = std::max(box->yMax, p[0]);
    }
}

void AddPoints(Box* box)
{
    const int32_t n = g_RndCount;
    const stRndPoint* pts = g_RndPoints;
    const int32_t outline = g_BndList ? g_BndList[0] : 0;
    if (g_FitRange == 2 && outline >= 2) {
        for (int32_t k = 1; k <= outline; ++k) {
            const int32_t i = g_BndList[k];
            if (i >= 1 && i <= n) box->AddPoint(pts[i]);
        }
        return;
    }
    for (int32_t i = 1; i <= n; ++i)
        if (g_FitRange != 1 || (pts[i].flag1 == 0 && pts[i].flag2 == 0)) box->AddPoint(pts[i]);
}

void AddStations(Box* box, const stRsnStation* s, int32_t count)
{
    if (!s) return;
    for (int32_t i = 1; i <= count; ++i) {
        if (s[i].kind == IP_SEPARATOR) continue;
        box->AddPlan(s[i].x, s[i].y);
        box->AddPlan(s[i].leftX, s[i].leftY);
        box->AddPlan(s[i].rightX, s[i].rightY);
    }
}

void AddIps(Box* box, const stIpPoint* ips, int32_t count)
{
    for (int32_t i = 1; i <= std::min(count, IP_TABLE_SIZE); ++i)
        if (ips[i].number != IP_SEPARATOR) box->AddPlan(ips[i].x, ips[i].y);
}

void AddDxf(Box* box)
{
    if (g_DxfVertexCount <= 0) return;
    const auto* v = static_cast<const stDxfVertex*>(GlobalLock(g_DxfVertices));
    if (!v) return;
    for (int32_t i = 1; i <= g_DxfVertexCount; ++i) box->AddPlan(v[i].X, v[i].Y);
    GlobalUnlock(g_DxfVertices);
}

// The frame corners O, O + l a, O + w b, O + l a + w b with a = (cos t, -sin t)
// and b = (sin t, cos t) as (X, Y); the cell elevations when they are computed.
void AddMesh(Box* box)
{
    const double t = g_MeshRotation * std::numbers::pi / 180.0;
    const double aX = std::cos(t), aY = -std::sin(t), bX = std::sin(t), bY = std::cos(t);
    const double oX = g_MeshOriginX, oY = g_MeshOriginY, l = g_MeshLength, w = g_MeshWidth;
    box->AddPlan(oX, oY);
    box->AddPlan(oX + l * aX, oY + l * aY);
    box->AddPlan(oX + w * bX, oY + w * bY);
    box->AddPlan(oX + l * aX + w * bX, oY + l * aY + w * bY);
    if (!g_MeshElevValid || g_MeshCellCount <= 0) return;
    const auto* cells = static_cast<const stMeshCell*>(GlobalLock(g_MeshCellsMem));
    if (!cells) return;
    for (int32_t i = 1; i <= g_MeshCellCount; ++i) box->AddHeight(cells[i].Z);
    GlobalUnlock(g_MeshCellsMem);
}

// Lowest and highest elevation of the TIN lines' start points; false when the
// TIN has no more than 2 lines. Start numbers outside the points are skipped.
bool TinStartRange(double* low, double* high)
{
    if (g_TriLineCount <= 2 || !g_TriLines || !g_RndPoints) return false;
    double u = 0, c = 0;
    bool any = false;
    for (int32_t i = 1; i <= g_TriLineCount; ++i) {
        const int32_t s = std::abs(g_TriLines[i].start);
        if (s < 1 || s > g_RndCount) continue;
        const double z = g_RndPoints[s].Z;
        u = any ? std::min(u, z) : z;
        c = any ? std::max(c, z) : z;
        any = true;
    }
    *low = u;
    *high = c;
    return any;
}

void ResetColoringDefaults(double zMin, double zMax)
{
    stElevColorParams& p = g_ElevColorParams;
    const double mid = (zMin + zMax) / 2.0;
    p.HighElev = zMax;
    p.LowElev = zMin;
    p.CentreElev = mid;
    p.WaterMode = 0;
    p.ElevStep = 0.0;
    p.PlaneX = g_DataCenterX;
    p.PlaneY = g_DataCenterY;
    p.PlaneH = mid;
    p.PlaneDirection = p.PlaneSlope = 0.0;
    g_ElevColorParamsSaved = p;
    p.WaterLevel = mid;
}

}  // namespace

double g_DataCenterX = 0.0, g_DataCenterY = 0.0, g_DataCenterZ = 0.0;
double g_DataZRange[2] = {0.0, 0.0};

void CalcDataExtents(int keepView)
{
    g_DataZRange[0] = g_DataZRange[1] = 0.0;
    if (!AnythingLoaded()) return;

    Box box;
    if (g_MainImage.placeState != BACK_IMAGE_UNPLACED) AddImage(&box);
    if (PointsLoaded()) AddPoints(&box);
    if (g_IpCount > 0) AddIps(&box, g_IpPoints, g_IpCount);
    if (g_RsnStationCount > 0) AddStations(&box, g_RsnStations, g_RsnStationCount);
    if (g_OtherRsnStationCount > 0) AddStations(&box, g_OtherRsnStations, g_OtherRsnStationCount);
    if (g_OtherIpCount > 0) AddIps(&box, g_OtherIpPoints, g_OtherIpCount);
    AddDxf(&box);
    if (g_MeshValid) AddMesh(&box);

    double size = EXTENTS_MARGIN * std::max({box.zMax - box.zMin, box.xMax - box.xMin, box.yMax - box.yMin});
    if (size < EXTENTS_MIN_SIZE) size = 1.0;
    g_DataSize = size;
    g_DataCenterX = (box.xMin + box.xMax) / 2.0;
    g_DataCenterY = (box.yMin + box.yMax) / 2.0;
    g_DataCenterZ = (box.zMin + box.zMax) / 2.0;
    if (!keepView) {
        g_ViewCenterX = g_DataCenterX;
        g_ViewCenterY = g_DataCenterY;
        g_ViewCenterZ = box.zMin;
    }

    double zMin = box.zMin, zMax = box.zMax;
    g_ElevColorParams.DataMaxZ = zMax;
    g_ElevColorParams.DataMinZ = zMin;
    double u, c;
    if (TinStartRange(&u, &c) && u < c) {
        g_ElevColorParams.DataMaxZ = zMax = c;
        g_ElevColorParams.DataMinZ = zMin = u;
    }
    if (!keepView) ResetColoringDefaults(zMin, zMax);
    double& water = g_ElevColorParams.WaterLevel;
    if (water < zMin || water > zMax) water = (zMin + zMax) / 2.0;
    if (!keepView) {
        g_View3D = 0;
        g_ViewScale = FIT_SCALE_PIXELS / size;
    }
    g_DataZRange[0] = zMin;
    g_DataZRange[1] = zMax;
}

void UpdateExtentsForPoint(int32_t i)
{
    if (i < 1 || i > g_RndCount || !g_RndPoints) return;
    const stRndPoint& p = g_RndPoints[i];
    const double h = g_DataSize / EXTENTS_MARGIN * 0.5;
    if (p.X > g_DataCenterX + h || p.X < g_DataCenterX - h || p.Y > g_DataCenterY + h || p.Y < g_DataCenterY - h) {
        g_FitRange = 0;
        g_RedrawFlags = -1;
        CalcDataExtents(1);
    }
    // The range is that of the points in use, as the file read and the
    // dialogs make it: a point out of the TIN may hold Z 0 for no height.
    if (p.flag1 != 0 || p.flag2 != 0) return;
    // 0 and 0 with no other point in use is no range yet: this point's height is it.
    if (g_RndZMin == 0.0 && g_RndZMax == 0.0 && !OtherPointInUse(i)) {
        g_RndZMin = g_RndZMax = p.Z;
        return;
    }
    g_RndZMin = std::min(g_RndZMin, p.Z);
    g_RndZMax = std::max(g_RndZMax, p.Z);
}
