/*
 * Carries the mesh globals into a node loop and settles its nodes afterwards. The layout counts
 * and the area are read or set once around the loop, and OutsideMeshArea and FillMissingNodes then
 * work on what they are handed.
 */
#include "mesh/MeshRun.h"

#include "app/DataStore.h"
#include "app/PlaneGeometry.h"

#include <algorithm>

void SetMeshLayoutGlobals(const stMeshLayout& layout)
{
    g_MeshRows = layout.rows;
    g_MeshCols = layout.cols;
    g_MeshCellCount = layout.count;
}

stMeshAreaCopy CopyMeshArea()
{
    stMeshAreaCopy a;
    // Clamped to what the copy can hold; the global list starts at index 1, the copy at 0.
    a.count = std::clamp(g_MeshAreaPolyCount, 0, MESH_AREA_MAX_POINTS);
    for (int32_t i = 0; i < a.count; ++i) {
        a.x[i] = g_MeshAreaPoly[i + 1].x;
        a.y[i] = g_MeshAreaPoly[i + 1].y;
    }
    return a;
}

bool OutsideMeshArea(const stMeshAreaCopy& area, double x, double y)
{
    return area.count > 0 && TestPointInPolygon(area.x, area.y, area.count, x, y, 0) == POLY_OUTSIDE;
}

void FillMissingNodes(stMeshCell* cells, int64_t held, int32_t count, int32_t missingRule, double givenElev,
                      const stMeshElevRange& range)
{
    double fill = givenElev;
    if (range.set && missingRule == MESH_MISSING_LOWEST) fill = range.min;
    if (range.set && missingRule == MESH_MISSING_HIGHEST) fill = range.max;
    // Held includes the unused record 0: count 6 with 5 held fills nodes 1 to 4.
    const int64_t last = std::min<int64_t>(count, held - 1);
    for (int64_t i = 1; i <= last; ++i) {
        if (cells[i].ZFlag == 0) cells[i].Z = fill;
        cells[i].PlanZ = cells[i].Z;
    }
}
