/*
 * Puts the global mesh state into known conditions for tests and copies it back out as plain
 * vectors. The arrays behind the handles hold their first record at index 1, so every copy starts
 * one record past the locked pointer. The fixture resets the mesh before and after each test and
 * points the work paths into its own folder first.
 */
#include "tests/mesh/MeshComputeSupport.h"

#include "app/DocFileFormats.h"
#include "app/ShellState.h"
#include "app/StartValues.h"
#include "contour/ContourState.h"
#include "platform/kernel/GlobalMemory.h"

#include <cstdio>
#include <cstring>

void ResetMeshState()
{
    ResizeMeshCellArray(0);
    ResizeMeshOutlineArray(0);
    ResizeMeshPlanLineArray(0);
    // Counts and capacities are cleared by hand along with the arrays; a stale capacity would
    // claim room in an array just emptied.
    g_MeshOutlineCount = g_MeshOutlineCapacity = 0;
    g_MeshPlanOutlineCount = g_MeshPlanOutlineCapacity = 0;
    std::memset(g_MeshPlanList, 0, sizeof(g_MeshPlanList));
    g_MeshPlanListCount = 0;
    g_MeshCellCount = g_MeshCols = g_MeshRows = 0;
    g_MeshValid = g_MeshElevValid = g_MeshPlanValid = g_MeshVolumeValid = 0;
    g_ShowMesh = g_ShowMeshElev = g_ShowMeshVolume = 0;
    g_MeshOriginX = g_MeshOriginY = g_MeshRotation = g_MeshLength = g_MeshWidth = 0.0;
    g_MeshPitchL = g_MeshPitchW = MESH_START_PITCH;
    g_MeshAreaPolyCount = 0;
    g_MeshMissingRule = MESH_MISSING_LOWEST;
    g_MeshMissingElev = 0.0;
    std::strcpy(g_MeshFileName, MESH_DEFAULT_FILE_NAME);
    std::strcpy(g_MeshVolFileName, MESH_DEFAULT_VOL_FILE_NAME);
}

void SetMeshFrame(double originX, double originY, double rotation, double length, double width, double pitchL,
                  double pitchW)
{
    g_MeshOriginX = originX;
    g_MeshOriginY = originY;
    g_MeshRotation = rotation;
    g_MeshLength = length;
    g_MeshWidth = width;
    g_MeshPitchL = pitchL;
    g_MeshPitchW = pitchW;
    g_MeshValid = 1;
}

std::vector<stMeshCell> MeshCells(int64_t count)
{
    // A count given by the caller is used as it stands, so it must lie within the array.
    if (count < 0) count = g_MeshCellCount;
    std::vector<stMeshCell> out;
    if (!g_MeshCellsMem) return out;
    const auto* cells = static_cast<const stMeshCell*>(GlobalLock(g_MeshCellsMem));
    out.assign(cells + 1, cells + 1 + count);
    GlobalUnlock(g_MeshCellsMem);
    return out;
}

std::vector<stMeshOutlinePt> OutlineRecords(HGLOBAL mem, int32_t count)
{
    std::vector<stMeshOutlinePt> out;
    if (!mem || count <= 0) return out;
    const auto* p = static_cast<const stMeshOutlinePt*>(GlobalLock(mem));
    out.assign(p + 1, p + 1 + count);
    GlobalUnlock(mem);
    return out;
}

void SetMeshArea(const std::vector<std::pair<double, double>>& corners)
{
    int32_t n = 0;
    for (const auto& c : corners) g_MeshAreaPoly[++n] = {c.first, c.second, 0.0};
    // The first corner is repeated to close the ring: four corners give g_MeshAreaPolyCount 5.
    g_MeshAreaPoly[++n] = g_MeshAreaPoly[1];
    g_MeshAreaPolyCount = n;
}

bool BruteForceTinZ(double x, double y, double* z)
{
    for (int32_t i = 1; i <= g_TriLineCount; ++i) {
        const stTriLine& l = g_TriLines[i];
        // A line with no valid point on its right has no triangle there.
        if (l.right < 1 || l.right > g_RndCount) continue;
        const stRndPoint &a = g_RndPoints[l.start], &b = g_RndPoints[l.end], &c = g_RndPoints[l.right];
        const double area = (b.X - a.X) * (c.Y - a.Y) - (b.Y - a.Y) * (c.X - a.X);
        if (area == 0.0) continue;
        // Dividing by the signed area makes the weights independent of the winding. For a (0,0), b
        // (10,0), c (0,10) and the point (2,3), area is 100 and the weights are 0.5, 0.2 and 0.3.
        const double wa = ((b.X - x) * (c.Y - y) - (b.Y - y) * (c.X - x)) / area;
        const double wb = ((c.X - x) * (a.Y - y) - (c.Y - y) * (a.X - x)) / area;
        const double wc = 1.0 - wa - wb;
        constexpr double eps = 1e-9;
        if (wa < -eps || wb < -eps || wc < -eps) continue;
        *z = wa * a.Z + wb * b.Z + wc * c.Z;
        return true;
    }
    return false;
}

void MeshComputeTest::SetUp()
{
    std::snprintf(g_ContourTempPath1, MAX_PATH, "%s", dir.File("kez1").c_str());
    std::snprintf(g_ContourTempPath2, MAX_PATH, "%s", dir.File("kez2").c_str());
    std::snprintf(g_TempPath4, MAX_PATH, "%s", dir.File("kez4").c_str());
    ResetMeshState();
}

void MeshComputeTest::TearDown()
{
    ResetMeshState();
    FreeDocumentArrays();
    // The counts must fall with the arrays, since BruteForceTinZ loops up to g_TriLineCount.
    g_RndCount = g_TriLineCount = 0;
    g_TriValid = g_RndValid = 0;
}

void ExpectRndLineReadsBack(const std::string& line, double x, double y, double z)
{
    stRndPoint back;
    ASSERT_TRUE(ParseRndLine(line.data(), line.size(), &back)) << line;
    EXPECT_DOUBLE_EQ(back.X, x);
    EXPECT_DOUBLE_EQ(back.Y, y);
    EXPECT_DOUBLE_EQ(back.Z, z);
}
