#include "frame/BirdsEye.h"

#include "app/DataStore.h"
#include "app/DocumentFiles.h"
#include "app/EditState.h"
#include "app/StartValues.h"
#include "frame/MainFrm.h"
#include "platform/fs/FileMapping.h"
#include "render/ViewState.h"

#include <cmath>
#include <cstring>

namespace {

constexpr double PLAN_LOOK_DOWN = -1.5707963267948966;
constexpr double PLAN_CAMERA_HEIGHT_RATIO = 1.2;   // camera height over the ground, in view widths
constexpr char BLOCK_VERSION[] = "ver2.2";
constexpr size_t NAME_OFFSET = 128;
constexpr size_t COUNTED_BASE = 16;                  // doubles before the name's part

void PutDouble(uint8_t* block, size_t offset, double value) { std::memcpy(block + offset, &value, sizeof(value)); }

void PutPosition(uint8_t* block, size_t offset, const double (&p)[3])
{
    for (int i = 0; i < 3; ++i) PutDouble(block, offset + 8 * i, p[i]);
}

// Easting, height, northing of a point record.
void PointPosition(const stRndPoint& p, double (&out)[3])
{
    out[0] = p.Y;
    out[1] = p.Z;
    out[2] = p.X;
}

// Elevation of the point nearest to the plan position (an earlier point wins a
// tie); the view centre's elevation when there are no points.
double NearestPointZ(double x, double y)
{
    double best = INFINITY, z = g_ViewCenterZ;
    for (int32_t i = 1; g_RndPoints && i <= g_RndCount && g_RndPoints[i].clipCode != RND_END_MARK; ++i) {
        const double dx = g_RndPoints[i].X - x, dy = g_RndPoints[i].Y - y;
        const double d = dx * dx + dy * dy;
        if (d < best) {
            best = d;
            z = g_RndPoints[i].Z;
        }
    }
    return z;
}

} // namespace

// ---- Block ------------------------------------------------------------------

// Layout (little-endian doubles unless said): 0 azimuth, 8 elevation, 16/24/32
// camera easting, height, northing, 40 picked-points code, 48 and 72 points A
// and B, 112 n, 120 version text, 128 data name; at 8n the count of values
// that follow (12 in 3D, 3 in plan), then plan width, height scale, roll and,
// in 3D, the rotation matrix.
size_t WriteBirdsEyeBlock(uint8_t* block, size_t size, const stBirdsEyeView& view)
{
    const char* name = view.dataName ? view.dataName : "";
    const size_t nameLength = std::strlen(name);
    const size_t n = (nameLength + 15) / 8 + COUNTED_BASE;
    const size_t count = view.view3D ? 12 : 3;
    const size_t end = 8 * n + 8 * (count + 1);
    if (!block || end > size) return 0;

    PutDouble(block, 0, view.view3D ? view.azimuth : 0.0);
    PutDouble(block, 8, view.view3D ? view.elevation : PLAN_LOOK_DOWN);
    PutPosition(block, 16, view.eye);
    PutDouble(block, 40, view.pickCode);
    if (view.hasPointA) PutPosition(block, 48, view.pointA);
    if (view.hasPointB) PutPosition(block, 72, view.pointB);
    PutDouble(block, 112, static_cast<double>(n));
    std::memcpy(block + 120, BLOCK_VERSION, sizeof(BLOCK_VERSION));
    std::memcpy(block + NAME_OFFSET, name, nameLength + 1);
    size_t at = 8 * n;
    PutDouble(block, at, static_cast<double>(count));
    PutDouble(block, at += 8, view.planWidth);
    PutDouble(block, at += 8, view.view3D ? view.heightScale : 1.0);
    PutDouble(block, at += 8, view.view3D ? view.roll : 0.0);
    if (view.view3D) {
        for (double r : view.rotation) PutDouble(block, at += 8, r);
    }
    return end;
}

// ---- Publishing ---------------------------------------------------------------

stBirdsEyePublished g_BirdsEyePublished{};

void PublishBirdsEyeView()
{
    ++g_BirdsEyePublished.calls;
    g_BirdsEyePublished.pickA = g_PickPointA;
    g_BirdsEyePublished.pickB = g_PickPointB;
    g_BirdsEyePublished.pickD = g_PickPointD;
    stBirdsEyeView view;
    view.view3D = g_View3D != 0;
    view.dataName = g_DataName;
    view.planWidth = g_ViewScale > 0.0 ? g_ViewWidth / g_ViewScale : 0.0;
    if (view.view3D) {
        view.azimuth = g_ViewAzimuth;
        view.elevation = g_ViewElevation;
        view.eye[0] = g_PickCamera.eyeY;
        view.eye[1] = g_PickCamera.eyeZ;
        view.eye[2] = g_PickCamera.eyeX;
        view.heightScale = g_HeightScale;
        view.roll = g_ViewRoll;
        std::memcpy(view.rotation, g_PickCamera.rotMatrix, sizeof(view.rotation));
    } else {
        view.eye[0] = g_ViewCenterY;
        view.eye[1] = view.planWidth * PLAN_CAMERA_HEIGHT_RATIO + NearestPointZ(g_ViewCenterX, g_ViewCenterY);
        view.eye[2] = g_ViewCenterX;
    }
    const auto valid = [](int32_t i) { return g_RndPoints && i >= 1 && i <= g_RndCount; };
    view.hasPointA = valid(g_PickPointA);
    view.hasPointB = valid(g_PickPointB);
    if (view.hasPointA) PointPosition(g_RndPoints[g_PickPointA], view.pointA);
    if (view.hasPointB) PointPosition(g_RndPoints[g_PickPointB], view.pointB);
    view.pickCode = view.hasPointB ? (g_PickPointD == -5 ? 5 : 2) : view.hasPointA ? 1 : 0;
    if (g_BirdsEyeMapping) {
        if (void* mapped = MapViewOfFile(g_BirdsEyeMapping, FILE_MAP_ALL_ACCESS, 0, 0, BIRDS_EYE_BLOCK_SIZE)) {
            WriteBirdsEyeBlock(static_cast<uint8_t*>(mapped), BIRDS_EYE_BLOCK_SIZE, view);
            UnmapViewOfFile(mapped);
        }
    }
    // The 3D program's window is never found: nobody is told, and auto-update ends.
    g_Tolv3DWindow = nullptr;
    g_BirdsEyeAutoUpdate = 0;
}
